/*
 * Hands out one shared steady clock whose delayed work runs on the main event loop.
 */
#include "capture/IPCaptureClock.h"

#include "platform/Dispatch.h"

#include <QTimer>

namespace {

class SteadyIPCaptureClock final : public IPCaptureClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void schedule(std::chrono::milliseconds delay, std::function<void()> work) override
    {
        // A timer needs an event loop, which a reading thread lacks; the delay counts from when
        // the main thread gets here.
        runOnMain([delay, work = std::move(work)]() mutable { QTimer::singleShot(delay, std::move(work)); });
    }
};

} // namespace

std::shared_ptr<IPCaptureClock> IPCaptureClock::steady()
{
    static const auto clock = std::make_shared<SteadyIPCaptureClock>();
    return clock;
}
