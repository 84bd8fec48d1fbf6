#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class Playlist;
class PlaylistDocument;
class PlaylistHighlight;

// The videos of stand-alone items copied into another package's "videos": every copy is written under a hidden
// name first and renamed once complete, so no torn copy ever carries a video's name; a taken name gets "-1" and on.
// The copies themselves run on any thread; the items are re-pointed on the main thread.
class StandaloneVideoCopies {
public:
    using ItemList = std::vector<std::shared_ptr<PlaylistHighlight>>;
    // Each video copied: its source path and its copy's path.
    using Moves = std::vector<std::pair<QString, QString>>;

    // Whether a copy flushes its folder's entries at once, or leaves that to its caller (flushed once for a run of
    // many: each flush waits for the disk).
    enum class FolderFlush { now, byCaller };

    // `source` to a free name in `folder`; the copy's path, or none.
    static std::optional<QString> copyFile(
        const QString& source, const QString& folder, FolderFlush flush = FolderFlush::now);
    // Every clip's videos (groups through their children) are there; false after the alert that names the first
    // clip or file missing. Any thread.
    static bool videosPresent(const ItemList& items);
    // Checks every clip first, then copies their videos into `package` (its "videos" flushed once at the end);
    // false, after its alert, at the first that cannot be copied or once `proceed` is cleared. `advanced` runs once
    // per row. Any thread.
    static bool copyItemVideos(const ItemList& items, const QString& package, Moves& moved,
        const std::atomic<bool>& proceed, const std::function<void()>& advanced = {});
    // One clip's videos; false when it has none to copy.
    static bool copyHighlightVideos(const PlaylistHighlight& item, const QString& package, Moves& moved,
        FolderFlush flush = FolderFlush::now);
    // Main thread: the item (and what it holds) belongs to `document`'s playlist, its videos point at their copies
    // and its pictures are written into the package.
    static void adopt(const std::shared_ptr<PlaylistHighlight>& item, const Moves& moved, PlaylistDocument& document,
        const std::shared_ptr<Playlist>& playlist);

private:
    static bool copyEachItemsVideos(const ItemList& items, const QString& package, Moves& moved,
        const std::atomic<bool>& proceed, const std::function<void()>& advanced);
};
