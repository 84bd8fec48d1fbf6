/*
 * Unlinks registered files when a signal ends the process, then lets that signal take its default
 * effect. Paths sit in a fixed array, so the handler needs neither allocation nor the writers'
 * mutex; the atomic flag of each slot tells it which to read. Once deferEnding has made its pipe,
 * the first signal is stored, an alarm started and a byte written to wake the reader.
 */
#include "platform/TerminationCleanup.h"

#include <QFile>

#include <atomic>
#include <csignal>
#include <cstring>
#include <mutex>

#include <fcntl.h>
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
// The slots form a ring: after 64 additions it is back at 0, and the next path replaces the one
// there.
int nextSlot = 0;

// Set once by deferEnding, read by the handler.
std::atomic<int> wakeWriter { -1 };
std::atomic<int> deadline { 0 };
std::atomic<int> pending { 0 };

void removeRegistered()
{
    for (Slot& slot : registered) {
        if (slot.used.load(std::memory_order_acquire))
            ::unlink(slot.path);
    }
}

[[noreturn]] void removeAndEnd(int signal)
{
    removeRegistered();
    // A signal is blocked while its handler runs, so it has to be unblocked for raise to end the
    // process here.
    std::signal(signal, SIG_DFL);
    sigset_t unblocked;
    sigemptyset(&unblocked);
    sigaddset(&unblocked, signal);
    ::sigprocmask(SIG_UNBLOCK, &unblocked, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void handle(int signal)
{
    const int writer = wakeWriter.load();
    int expected = 0;
    // A second signal, or one while nobody waits for it: the end comes now.
    if (writer < 0 || !pending.compare_exchange_strong(expected, signal))
        removeAndEnd(pending.load() != 0 ? pending.load() : signal);
    ::alarm(unsigned(deadline.load()));
    const char byte = 1;
    (void)!::write(writer, &byte, 1);
}

// The main thread did not end the process in time.
void deadlinePassed(int)
{
    removeAndEnd(pending.load() != 0 ? pending.load() : SIGTERM);
}

} // namespace

void TerminationCleanup::install()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        for (int signal : { SIGTERM, SIGINT, SIGHUP }) {
            struct sigaction action { };
            action.sa_handler = handle;
            sigemptyset(&action.sa_mask);
            ::sigaction(signal, &action, nullptr);
        }
        struct sigaction alarmAction { };
        alarmAction.sa_handler = deadlinePassed;
        sigemptyset(&alarmAction.sa_mask);
        ::sigaction(SIGALRM, &alarmAction, nullptr);
    });
}

int TerminationCleanup::deferEnding(int deadlineSeconds)
{
    static int reader = -1;
    static std::once_flag made;
    std::call_once(made, [] {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        reader = ends[0];
        wakeWriter.store(ends[1]);
    });
    // At least one second, as alarm(0) would set no alarm at all.
    deadline.store(deadlineSeconds > 0 ? deadlineSeconds : 1);
    return reader;
}

int TerminationCleanup::pendingSignal()
{
    return pending.load();
}

void TerminationCleanup::endNow()
{
    removeAndEnd(pending.load() != 0 ? pending.load() : SIGTERM);
}

void TerminationCleanup::add(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    // A path of 4095 bytes is the longest taken, leaving room for its terminating zero.
    if (bytes.isEmpty() || std::size_t(bytes.size()) >= maximumPathBytes)
        return;
    const std::lock_guard lock(writers);
    Slot& slot = registered[nextSlot];
    nextSlot = (nextSlot + 1) % capacity;
    // Cleared before the copy, so that a signal arriving in the middle of it skips the slot
    // instead of unlinking a half-written path.
    slot.used.store(false, std::memory_order_release);
    std::memcpy(slot.path, bytes.constData(), std::size_t(bytes.size()) + 1);
    slot.used.store(true, std::memory_order_release);
}

void TerminationCleanup::remove(const QString& path)
{
    const QByteArray bytes = QFile::encodeName(path);
    const std::lock_guard lock(writers);
    // Goes through every slot, so a path added twice is let go by one call.
    for (Slot& slot : registered) {
        if (slot.used.load(std::memory_order_acquire) && bytes == slot.path)
            slot.used.store(false, std::memory_order_release);
    }
}
