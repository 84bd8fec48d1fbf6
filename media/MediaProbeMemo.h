#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class MediaAsset;

// What the probes of local files found, kept while a file stays as it was (same device, inode, size and
// modification time), so that opening an unchanged file again (a package's items copied or duplicated, a project
// reopened) decodes nothing. A file changed while it was probed is probed again next time. Bounded; any thread.
class MediaProbeMemo {
public:
    struct FileIdentity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNanoseconds = 0;
        bool operator==(const FileIdentity&) const = default;
    };
    // Entries kept at most; the memo starts over when it is full.
    static constexpr int capacity = 4096;

    // Of a regular file; none for anything else (a stream's URL, a device, a missing file).
    static std::optional<FileIdentity> identify(const QString& path);
    // The probe of `path` when it was made of the file as `identity` describes it.
    static std::shared_ptr<const MediaAsset> find(const QString& path, const FileIdentity& identity);
    // `identity` taken before the probe began.
    static void remember(const QString& path, const FileIdentity& identity, std::shared_ptr<const MediaAsset> asset);
    static void clear();
};
