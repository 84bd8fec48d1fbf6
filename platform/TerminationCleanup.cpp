#include "platform/TerminationCleanup.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#include <unistd.h>

namespace {

constexpr std::size_t maximumPathBytes = 4096;

// Read by the signal handler: a slot's path is complete whenever `used` says so.
struct Slot {
    std::atomic<bool> used { false };
    char path[maximumPathBytes] = {};
};

Slot registered[TerminationCleanup::capacity];
std::mutex writers;
int nextSlot = 0;

void removeAndEnd(int signal)
{
    for (Slot& slot : registered) {
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    }
    std::signal(signal, SIG_DFL);
    ::raise(signal);
}

} // namespace

void TerminationCleanup::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
            struct sigaction action { };
            action.sa_handler = removeAndEnd;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESETHAND;
            ::sigaction(signal, &action, nullptr);
        }
    });
}

void TerminationCleanup::add(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= maximumPathBytes)
        return;
    const std::lock_guard lock(writers);
    Slot& slot = registered[nextSlot];
    nextSlot = (nextSlot + 1) % capacity;
    slot.used.store(false, std::memory_order_release);
    std::memcpy(slot.path, bytes.constData(), std::size_t(bytes.size()) + 1);
    slot.used.store(true, std::memory_order_release);
}

void TerminationCleanup::remove(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const std::lock_guard lock(writers);
    for (Slot& slot : registered) {
        if (slot.used.load(std::memory_order_acquire) && bytes == slot.path)
            slot.used.store(false, std::memory_order_release);
    }
}
