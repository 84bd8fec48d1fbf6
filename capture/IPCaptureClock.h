#pragma once

#include <chrono>
#include <functional>
#include <memory>

// The time a network camera reader measures silence and its reconnection waits by. `now` is read on the reading
// thread too; `schedule` runs its work once on the main thread after the delay.
class IPCaptureClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~IPCaptureClock() = default;
    virtual TimePoint now() const = 0;
    virtual void schedule(std::chrono::milliseconds delay, std::function<void()> work) = 0;

    // The steady clock with the main event loop's timers.
    static std::shared_ptr<IPCaptureClock> steady();
};
