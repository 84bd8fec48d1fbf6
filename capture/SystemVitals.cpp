/*
 * Two timers on the main thread drive this code: the constructor makes the one for memory, and the
 * one for disks exists only while capture files are listed. A change to the list is made under the
 * lock, then startStop goes to the main thread and reads the list afresh there. Disk looks repeat
 * their notification while space stays low, whereas memory is reported only when its level differs
 * from the last one stored.
 */
#include "capture/SystemVitals.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "services/Logging.h"
#include "services/SystemInformation.h"
#include "services/UserNotifications.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

SystemVitals& SystemVitals::shared()
{
    static SystemVitals vitals;
    return vitals;
}

SystemVitals::SystemVitals()
{
    // The memory watch lives on the main thread, as long as the application.
    runOnMain([this] {
        // A QTimer fires through the event loop of the thread that made it, so it is made inside
        // this call and not in the constructor's own thread.
        m_memoryTimer = std::make_unique<QTimer>();
        m_memoryTimer->setInterval(memoryCheckInterval);
        m_memoryTimer->callOnTimeout([this] { checkMemory(); });
        m_memoryTimer->start();
    });
}

SystemVitals::~SystemVitals() = default;

QStringList SystemVitals::captureFiles() const
{
    std::lock_guard lock(m_mutex);
    return m_captureFiles;
}

void SystemVitals::appendCaptureFile(const QString& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_captureFiles.append(path);
    }
    // Called with the lock released: startStop takes the same mutex, which is not recursive, and
    // would deadlock on the main thread.
    startStop();
}

void SystemVitals::removeCaptureFile(const QString& path)
{
    {
        std::lock_guard lock(m_mutex);
        m_captureFiles.removeAll(path);
    }
    startStop();
}

// Decides from the list as it is when this runs, not when it was asked for, so several calls
// waiting for the main thread still end in the right state.
void SystemVitals::startStop()
{
    if (!isMainThread()) {
        runOnMain([this] { startStop(); });
        return;
    }
    bool watch = false;
    std::chrono::milliseconds interval;
    {
        std::lock_guard lock(m_mutex);
        watch = !m_captureFiles.isEmpty();
        interval = m_diskCheckInterval;
    }
    if (!watch) {
        m_timer.reset();
        return;
    }
    // A running watch is left alone: a second recording neither puts off the next look nor brings
    // in a changed interval.
    if (m_timer)
        return;
    // The first look comes one interval after the start.
    m_timer = std::make_unique<QTimer>();
    m_timer->setInterval(interval);
    m_timer->callOnTimeout([this] { checkDiskSpace(); });
    m_timer->start();
}

bool SystemVitals::isWatchingDisk() const
{
    return m_timer && m_timer->isActive();
}

void SystemVitals::setDiskCheckInterval(std::chrono::milliseconds interval)
{
    std::lock_guard lock(m_mutex);
    m_diskCheckInterval = interval;
}

void SystemVitals::checkDiskSpace()
{
    // Goes through a copy of the list, so the lock is not held while disks are queried and
    // notifications posted.
    for (const QString& path : captureFiles()) {
        // The file may not exist yet: its folder is on the same disk.
        const QString at = QFileInfo::exists(path) ? path : QFileInfo(path).absolutePath();
        const std::optional<qint64> free = freeDiskSpace(at);
        // A disk whose free space cannot be read is passed over, and exactly minFreeBytes free is
        // still enough.
        if (!free || *free >= minFreeBytes)
            continue;
        UserNotifications::post(localized("Capture warning, low diskspace", "capture issue notification"),
            localized("There is only %@ left on the disk.", "capture issue notification. arg = byes left on disk",
                byteCountDescription(*free)));
        const QString title = QStringLiteral("Capture warning, low diskspace");
        logInternal(QStringLiteral("startStop()"), title);
    }
}

SystemVitals::MemoryPressure SystemVitals::memoryPressure(std::int64_t availableBytes, std::int64_t totalBytes)
{
    // No share can be told from a total of zero or a negative amount.
    if (totalBytes <= 0 || availableBytes < 0)
        return MemoryPressure::unknown;
    // Critical is tested first because its values pass the warning test too. Of 1000 bytes, 49
    // available give 980 and are critical, 50 give 1000 and are only a warning, and 100 are
    // normal.
    if (availableBytes * 20 < totalBytes)
        return MemoryPressure::critical;
    if (availableBytes * 10 < totalBytes)
        return MemoryPressure::warning;
    return MemoryPressure::normal;
}

SystemVitals::MemoryPressure SystemVitals::currentMemoryPressure()
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return MemoryPressure::unknown;
    // -1 means not read yet, as 0 is a valid amount; the loop ends early once both are found.
    std::int64_t total = -1;
    std::int64_t available = -1;
    // Lines of "Name:   12345 kB"; the two needed come first.
    for (int line = 0; line < 16 && (total < 0 || available < 0); ++line) {
        const QByteArray text = file.readLine(256);
        if (text.isEmpty())
            break;
        // "MemTotal:   16000 kB" becomes "MemTotal:", "16000" and "kB", which gives 16000 * 1024 =
        // 16384000 bytes.
        const QList<QByteArray> fields = text.simplified().split(' ');
        if (fields.size() < 2)
            continue;
        bool ok = false;
        const std::int64_t kilobytes = fields[1].toLongLong(&ok);
        if (!ok)
            continue;
        if (fields[0] == "MemTotal:")
            total = kilobytes * 1024;
        else if (fields[0] == "MemAvailable:")
            available = kilobytes * 1024;
    }
    if (total < 0 || available < 0)
        return MemoryPressure::unknown;
    return memoryPressure(available, total);
}

void SystemVitals::checkMemory()
{
    const MemoryPressure level = currentMemoryPressure();
    // A failed reading keeps the stored level, so the same level read after it is not told again.
    // The stored level starts as normal, so a start with enough memory posts nothing.
    if (level == MemoryPressure::unknown || level == m_memoryLevel)
        return;
    m_memoryLevel = level;
    handleMemoryPressureEvent(level);
}

void SystemVitals::handleMemoryPressureEvent(MemoryPressure event)
{
    QString title;
    QString body;
    switch (event) {
    case MemoryPressure::normal:
        title = localized("Low memory (solved)", "Memory issue notification");
        body = localized("The system has restored memory usage to normal.", "Memory issue notification");
        break;
    case MemoryPressure::critical:
        title = localized("Low memory (critical)", "Memory issue notification");
        body = localized("The system indicated that the memory usage is critical, try closing non essentatial "
                         "applications!",
            "Memory issue notification");
        break;
    case MemoryPressure::warning:
        title = localized("Low memory (warning)", "Memory issue notification");
        body = localized("The system indicated a problem with the memory usage, try closing non essentatial "
                         "applications!",
            "Memory issue notification");
        break;
    // Leaves before the post, and before the title lookup below, which has no entry for this
    // level.
    case MemoryPressure::unknown:
        return;
    }
    UserNotifications::post(title, body);
    // The log keeps the untranslated title.
    static const char* const logTitles[] = { "Low memory (solved)", "Low memory (warning)", "Low memory (critical)" };
    // The titles stand in the order of the enumerators: normal 0, warning 1, critical 2.
    logInternal(QStringLiteral("handleMemoryPressureEvent()"), QString::fromLatin1(logTitles[int(event)]));
}
