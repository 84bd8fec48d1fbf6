#pragma once

#include <functional>
#include <memory>

// A one-shot timer whose handler runs on the main thread. Its owner may start and
// cancel it from any thread; a cancelled or restarted timer never fires its old handler.
class MainThreadTimer {
public:
    MainThreadTimer() = default;
    ~MainThreadTimer(); // cancels
    MainThreadTimer(const MainThreadTimer&) = delete;
    MainThreadTimer& operator=(const MainThreadTimer&) = delete;

    void start(int delayMs, std::function<void()> handler);
    void cancel();
    bool isActive() const;

private:
    struct Shot;
    std::shared_ptr<Shot> m_shot;
};
