/*
 * Keeps one process-wide table from a path to the file's identity and its probed asset, under one
 * mutex. A caller takes identify() first and asks find() with it; on a miss it probes the file and
 * passes that same earlier identity to remember(), so a file altered meanwhile no longer matches.
 */
#include "media/MediaProbeMemo.h"

#include <QFile>
#include <QHash>

#include <mutex>
#include <sys/stat.h>

namespace {

struct MediaProbeMemoEntry {
    MediaProbeMemo::FileIdentity identity;
    std::shared_ptr<const MediaAsset> asset;
};

struct MediaProbeMemoStore {
    std::mutex lock;
    QHash<QString, MediaProbeMemoEntry> entries;
};

MediaProbeMemoStore& mediaProbeMemoStore()
{
    static MediaProbeMemoStore store;
    return store;
}

} // namespace

std::optional<MediaProbeMemo::FileIdentity> MediaProbeMemo::identify(const QString& path)
{
    struct stat status {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    // Seconds and nanoseconds become one count: 2 s and 5 ns give 2'000'000'005.
    return FileIdentity { std::uint64_t(status.st_dev), std::uint64_t(status.st_ino), std::int64_t(status.st_size),
        std::int64_t(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec };
}

std::shared_ptr<const MediaAsset> MediaProbeMemo::find(const QString& path, const FileIdentity& identity)
{
    auto& store = mediaProbeMemoStore();
    std::lock_guard guard(store.lock);
    const auto found = store.entries.constFind(path);
    return found != store.entries.cend() && found->identity == identity ? found->asset : nullptr;
}

void MediaProbeMemo::remember(const QString& path, const FileIdentity& identity, std::shared_ptr<const MediaAsset> asset)
{
    if (!asset)
        return;
    auto& store = mediaProbeMemoStore();
    std::lock_guard guard(store.lock);
    // Replacing a path already stored adds no entry, so only a new path empties a full table.
    // Assets still held elsewhere live on through their shared pointers.
    if (store.entries.size() >= capacity && !store.entries.contains(path))
        store.entries.clear();
    store.entries.insert(path, { identity, std::move(asset) });
}

void MediaProbeMemo::clear()
{
    auto& store = mediaProbeMemoStore();
    std::lock_guard guard(store.lock);
    store.entries.clear();
}
