#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

class QTimer;

// The machine's vitals while the application runs: a notification when memory runs short (and when it is back to
// normal), and while recordings run, a look every ten minutes at the free space of the disks that hold their files,
// with a notification per file on a disk below one billion bytes. The capture engine lists the file of each
// recording it starts and takes it off when the recording ends. The watches run on the main thread; the list may be
// changed from any thread.
class SystemVitals {
public:
    static constexpr std::int64_t minFreeBytes = 1000000000;
    static constexpr std::chrono::seconds checkInterval { 600 };
    // How often the memory is looked at.
    static constexpr std::chrono::seconds memoryCheckInterval { 5 };

    // The kernel's view of memory, as levels: below 10 % available a warning, below 5 % critical.
    enum class MemoryPressure { normal, warning, critical, unknown };

    // Made on first use, which starts the memory watch.
    static SystemVitals& shared();
    ~SystemVitals();

    QStringList captureFiles() const;
    void appendCaptureFile(const QString& path);
    // Removes every entry equal to `path`.
    void removeCaptureFile(const QString& path);

    // Starts the disk watch while files are listed, stops it when none is; on the main thread (a call from another
    // thread is done there later).
    void startStop();
    bool isWatchingDisk() const;
    // Tools and tests may look more often than every ten minutes; it applies to the next start of the watch.
    void setDiskCheckInterval(std::chrono::milliseconds interval);
    // One look at the listed files' disks; what a firing of the watch does.
    void checkDiskSpace();

    static MemoryPressure memoryPressure(std::int64_t availableBytes, std::int64_t totalBytes);
    // The level read from /proc/meminfo; unknown when it cannot be read.
    static MemoryPressure currentMemoryPressure();
    // Tells the user of a new memory level; nothing for an unknown one.
    void handleMemoryPressureEvent(MemoryPressure event);

private:
    SystemVitals();
    void checkMemory();

    mutable std::mutex m_mutex;
    QStringList m_captureFiles;
    std::chrono::milliseconds m_diskCheckInterval = checkInterval;
    // Of the main thread.
    std::unique_ptr<QTimer> m_timer;
    std::unique_ptr<QTimer> m_memoryTimer;
    MemoryPressure m_memoryLevel = MemoryPressure::normal;
};
