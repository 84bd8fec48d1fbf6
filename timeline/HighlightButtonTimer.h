#pragma once

#include <functional>
#include <memory>

// Finishes a tagging press after a delay: fires once on the main thread, then stops. Firing by hand, cancelling
// or destroying it stops it as well, and a stopped timer never runs its work. Main thread only.
class HighlightButtonTimer {
public:
    // Started on return; a delay of 0 or less fires at the next turn of the main event loop. The delay is kept
    // to the millisecond, also for long ones.
    HighlightButtonTimer(double intervalSeconds, std::function<void()> handler);
    virtual ~HighlightButtonTimer();
    HighlightButtonTimer(const HighlightButtonTimer&) = delete;
    HighlightButtonTimer& operator=(const HighlightButtonTimer&) = delete;

    // Runs the work now (when it is still there) and stops the timer.
    virtual void fire();
    void cancel();
    bool started() const { return m_started; }

private:
    void stop();

    std::function<void()> m_finishTimerCallback;
    // Shared with the scheduled shot; true once the timer stopped, so the shot does nothing.
    std::shared_ptr<bool> m_stopped = std::make_shared<bool>(false);
    bool m_started = false;
};
