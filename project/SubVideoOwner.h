#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class HighlightProtocol;
class Playlist;
class ProjectDocument;
class QObject;
class SubVideo;
class SubVideoWindow;

// What a sub-video asks of the document whose highlights it plays (a project, a stand-alone playlist or a
// multi-project report). The
// document keeps its sub-videos in a `SubVideoList` until their windows close; a sub-video holds it weakly, through
// `subVideoOwnerObject`. Main thread.
class SubVideoOwner {
public:
    using Highlights = std::vector<std::shared_ptr<HighlightProtocol>>;
    // The settings key of the tagging panel's scheme, in project.plist and in a stand-alone playlist's settings.
    static constexpr const char* subVideoHighlightschemeKey = "subVideoHighlightscheme";
    // The stored value of that key as a path: none unless it is a string.
    static std::optional<QString> storedHighlightschemePath(const QVariant& stored);

    virtual ~SubVideoOwner();

    // The document that plays the playlist's items: its project, else its stand-alone playlist document.
    static SubVideoOwner* of(const Playlist& playlist);

    // The document as an object: while it exists, the sub-video may call back.
    virtual QObject* subVideoOwnerObject() = 0;
    // A window for `highlights`, kept until it closes; `resizing` opens one highlight for editing its start and
    // end. What cannot be played opens nothing.
    virtual void openSubVideo(Highlights highlights, bool resizing) = 0;
    // Drops every sub-video whose window is `window` (a null window matches those without one).
    virtual void removeSubVideos(const SubVideoWindow* window) = 0;
    // The project of the highlights: its main video pauses when a window opens, the composition waits while it
    // records, and the window's panes work with it. None for a stand-alone playlist.
    virtual ProjectDocument* subVideoProject() { return nullptr; }
    // Without a project of its own the owner plays playlist items, unless it plays the timeline highlights of
    // several projects (a multi-project report), each over its own project's layout.
    virtual bool playsHighlightsOfSeveralProjects() const { return false; }
    // The window's title for `highlights` when the owner names it; empty: named after the highlights, with their
    // count.
    virtual QString subVideoTitle(const Highlights& highlights) const
    {
        (void)highlights;
        return {};
    }
    // Keeps what was drawn in a closing window on highlights that no playlist saves.
    virtual void saveSubVideoEdits() { }
    // The scheme file of the windows' tagging panel ("subVideoHighlightscheme"); none when the owner keeps none.
    virtual std::optional<QString> subVideoHighlightschemeURL() const { return std::nullopt; }
    // Stores the path, or removes the key for none, and saves; an unchanged path changes nothing.
    virtual void setSubVideoHighlightscheme(const std::optional<QString>& path) { (void)path; }
};

// The open sub-videos of one owner.
class SubVideoList {
public:
    SubVideoList();
    ~SubVideoList();
    SubVideoList(const SubVideoList&) = delete;
    SubVideoList& operator=(const SubVideoList&) = delete;

    const std::vector<std::shared_ptr<SubVideo>>& items() const { return m_items; }
    void append(std::shared_ptr<SubVideo> subVideo);
    // Released on a later turn: the window asking is still closing.
    void remove(const SubVideoWindow* window);
    // Closes every window and empties the list.
    void closeAll();

private:
    std::vector<std::shared_ptr<SubVideo>> m_items;
};
