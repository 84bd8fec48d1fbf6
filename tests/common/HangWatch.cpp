/*
 * Times each test from a second thread and aborts the program when one passes the limit. The
 * listener's callbacks set the name, deadline and running flag under the mutex and wake the
 * watcher, which sleeps until the state changes or the deadline comes.
 */
#include "tests/common/HangWatch.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::chrono::seconds hangLimit()
{
    const char* value = std::getenv("QUORLANE_TEST_HANG_SECONDS");
    const long seconds = value ? std::strtol(value, nullptr, 10) : 0;
    // Unset, non-numeric, zero and negative values all end up as 600 seconds.
    return std::chrono::seconds(seconds > 0 ? seconds : 600);
}

// gdb attached from a child: the system's ptrace scope lets a process be traced by its ancestors only, unless it
// names a tracer.
void printEveryStack()
{
    prctl(PR_SET_PTRACER, PR_SET_PTRACER_ANY, 0, 0, 0);
    const std::string pid = std::to_string(getpid());
    const pid_t child = fork();
    if (child == 0) {
        dup2(STDERR_FILENO, STDOUT_FILENO);
        execlp("gdb", "gdb", "-p", pid.c_str(), "-batch", "-nx", "-ex", "thread apply all bt", static_cast<char*>(nullptr));
        // Reached only when gdb can't be started; _exit skips the exit handlers and stdio buffers
        // copied from the parent.
        _exit(127);
    }
    // The caller aborts next, so gdb must finish reading the threads first.
    if (child > 0)
        waitpid(child, nullptr, 0);
}

class HangWatch final : public ::testing::EmptyTestEventListener {
public:
    HangWatch()
        : watcher([this] { watch(); })
    {
    }
    ~HangWatch() override
    {
        {
            const std::lock_guard lock(mutex);
            ended = true;
        }
        changed.notify_all();
        // The thread uses the members, so it has to end before they are destroyed.
        watcher.join();
    }

    void OnTestStart(const ::testing::TestInfo& info) override
    {
        {
            const std::lock_guard lock(mutex);
            name = std::string(info.test_suite_name()) + '.' + info.name();
            deadline = std::chrono::steady_clock::now() + limit;
            running = true;
        }
        changed.notify_all();
    }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        {
            const std::lock_guard lock(mutex);
            running = false;
        }
        changed.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock lock(mutex);
        while (!ended) {
            if (!running) {
                changed.wait(lock);
                continue;
            }
            // The mutex is released during the wait, so the test may have ended, or another begun
            // with a later deadline, by the time the timeout is reported. Both are checked again
            // under the lock.
            if (changed.wait_until(lock, deadline) == std::cv_status::timeout && running
                && std::chrono::steady_clock::now() >= deadline) {
                std::fprintf(stderr, "\n*** %s still runs after %lld s: its threads follow\n", name.c_str(),
                    static_cast<long long>(limit.count()));
                std::fflush(stderr);
                printEveryStack();
                std::abort();
            }
        }
    }

    const std::chrono::seconds limit = hangLimit();
    std::mutex mutex;
    std::condition_variable changed;
    std::string name;
    std::chrono::steady_clock::time_point deadline;
    bool running = false;
    bool ended = false;
    // Declared last because its thread starts during construction and uses the members above,
    // which must be initialised by then.
    std::thread watcher;
};

} // namespace

void installHangWatch()
{
    // GoogleTest owns and deletes its listeners at exit.
    ::testing::UnitTest::GetInstance()->listeners().Append(new HangWatch);
}
