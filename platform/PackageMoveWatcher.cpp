/*
 * Follows one folder through two descriptors: an inotify watch that reports a move, and an O_PATH
 * descriptor that stays with the folder whatever its name becomes. watch() opens both and has a
 * socket notifier call readEvents(), which empties the queue and then asks /proc where the open
 * folder is now. Both stay with the folder after a move, so later moves are reported without
 * watching again.
 */
#include "platform/PackageMoveWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#include <fcntl.h>
#include <limits.h>
#include <sys/inotify.h>
#include <unistd.h>

PackageMoveWatcher::PackageMoveWatcher(QObject* parent)
    : QObject(parent)
{
}

PackageMoveWatcher::~PackageMoveWatcher()
{
    stop();
}

void PackageMoveWatcher::stop()
{
    // Later: a move heard of through the notifier may make the document watch its new place from within the
    // notifier's own signal.
    if (m_notifier) {
        // Disabled before its descriptor is closed below, so that it does not go on polling a
        // closed or reused number.
        m_notifier->setEnabled(false);
        m_notifier->setParent(nullptr);
        m_notifier->deleteLater();
    }
    m_notifier = nullptr;
    if (m_notifications >= 0)
        ::close(m_notifications);
    if (m_folder >= 0)
        ::close(m_folder);
    m_notifications = -1;
    m_folder = -1;
    m_path.clear();
}

void PackageMoveWatcher::watch(const QString& path)
{
    // Cleaned so that spellings of one path compare equal: "/a/b/../c/" becomes "/a/c", and asking
    // for it again keeps the running watch.
    const QString absolute = path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (absolute == m_path && (absolute.isEmpty() || m_notifications >= 0))
        return;
    stop();
    if (absolute.isEmpty() || !QFileInfo(absolute).isDir())
        return;
    const QByteArray encoded = QFile::encodeName(absolute);
    // Non-blocking, because readEvents() reads until nothing is left; a blocking read would hang
    // there.
    m_notifications = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_folder = ::open(encoded.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // If one step fails, stop() closes what was opened and leaves m_path empty, so a later call
    // with the same path tries again.
    if (m_notifications < 0 || m_folder < 0
        || ::inotify_add_watch(m_notifications, encoded.constData(), IN_MOVE_SELF | IN_DELETE_SELF) < 0) {
        stop();
        return;
    }
    m_path = absolute;
    m_notifier = new QSocketNotifier(m_notifications, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
}

void PackageMoveWatcher::readEvents()
{
    if (m_notifications < 0)
        return;
    // Room for one event with the longest possible name; read() fails if the next event does not
    // fit.
    alignas(inotify_event) char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    bool movedSelf = false;
    for (;;) {
        const ssize_t length = ::read(m_notifications, buffer, sizeof buffer);
        if (length <= 0)
            break;
        for (ssize_t offset = 0; offset + ssize_t(sizeof(inotify_event)) <= length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            if (event->mask & IN_MOVE_SELF)
                movedSelf = true;
            // Events vary in length: the name's `len` bytes follow the fixed part.
            offset += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    // The queue is emptied first, so several waiting moves lead to one signal with the latest
    // place.
    if (!movedSelf || m_folder < 0)
        return;
    char target[PATH_MAX];
    const QByteArray handle = "/proc/self/fd/" + QByteArray::number(m_folder);
    // readlink() adds no terminating zero, so the length it returns marks the end of the path.
    const ssize_t length = ::readlink(handle.constData(), target, sizeof target - 1);
    if (length <= 0)
        return;
    const QString now = QFile::decodeName(QByteArray(target, int(length)));
    // A folder that is gone has no new place.
    if (now == m_path || now.endsWith(QLatin1String(" (deleted)")) || !QFileInfo(now).isDir())
        return;
    // Set before the signal, so a slot that calls watch() with the new path finds it already
    // watched and returns at once.
    m_path = now;
    emit moved(now);
}
