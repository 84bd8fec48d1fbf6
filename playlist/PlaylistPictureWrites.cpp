/*
 * Queues pictures per path, then encodes and writes them on the thread pool. The first picture for
 * a path creates its map entry and starts a drain task; later ones join the queue, and the task
 * removes the entry once the queue is empty. An entry's presence therefore means pending work,
 * which is what the waiting and asking methods test.
 */
#include "playlist/PlaylistPictureWrites.h"

#include "platform/ThreadPoolWork.h"
#include "services/ImageExtensions.h"
#include "services/Logging.h"
#include "services/PackageFiles.h"

#include <QDir>

#include <chrono>

PlaylistPictureWrites& PlaylistPictureWrites::shared()
{
    static PlaylistPictureWrites writes;
    return writes;
}

void PlaylistPictureWrites::writePNG(const QImage& image, const QString& path, const QString& package)
{
    std::lock_guard lock(m_mutex);
    // Has to be read before the next line, where operator[] creates the entry.
    const bool running = m_files.count(path) != 0;
    m_files[path].pictures.push_back(image);
    m_files[path].package = package;
    if (running)
        return; // the task already writing this file takes it next
    startOnThreadPool([this, path] { drain(path); });
}

void PlaylistPictureWrites::drain(const QString& path)
{
    for (;;) {
        QImage picture;
        QString package;
        {
            std::lock_guard lock(m_mutex);
            package = m_files[path].package;
            auto& pictures = m_files[path].pictures;
            // The test for empty and the erase happen under one lock, so a new picture is either
            // queued before the test or finds no entry and starts a new task.
            if (pictures.empty()) {
                m_files.erase(path);
                m_finished.notify_all();
                return;
            }
            picture = std::move(pictures.front());
            pictures.pop_front();
        }
        // Encoding and writing run without the lock, so callers can queue meanwhile; the entry
        // remains, so the path still counts as pending.
        const auto data = pngData(picture);
        const auto error = data ? PackageFiles::write(path, package, *data) : std::nullopt;
        if (error)
            logInternal(QStringLiteral("PlaylistHighlight"), error->localizedDescription());
        else if (!data)
            logInternal(QStringLiteral("PlaylistHighlight"), QStringLiteral("Could not write the picture ") + path);
    }
}

// Takes no lock itself: the caller must hold m_mutex, as the wait predicate does.
bool PlaylistPictureWrites::anyPendingUnder(const QString& folder) const
{
    if (folder.isEmpty())
        return !m_files.empty();
    // The slash keeps "/p/ab/x.png" from counting as a file under "/p/a".
    const QString prefix = QDir::cleanPath(folder) + QLatin1Char('/');
    for (const auto& [path, file] : m_files) {
        if (QDir::cleanPath(path).startsWith(prefix))
            return true;
    }
    return false;
}

bool PlaylistPictureWrites::waitForPending(const QString& folder, int timeoutMs)
{
    std::unique_lock lock(m_mutex);
    return m_finished.wait_for(
        lock, std::chrono::milliseconds(timeoutMs), [&] { return !anyPendingUnder(folder); });
}

bool PlaylistPictureWrites::isPending(const QString& path) const
{
    std::lock_guard lock(m_mutex);
    return m_files.count(path) != 0;
}
