#include "capture/IPCaptureTiming.h"

#include <cmath>
#include <limits>

namespace {

std::int32_t wholeRate(double rate)
{
    return std::int32_t(rate);
}

bool canTime(double rate)
{
    return std::isfinite(rate) && rate >= 1 && rate <= double(std::numeric_limits<std::int32_t>::max());
}

} // namespace

IPCaptureTiming::RateChoice IPCaptureTiming::chooseFrameRate(double detected, std::optional<double> manual)
{
    RateChoice choice;
    if (manual) {
        choice.askUser = !std::isnan(detected) && *manual > detected;
        choice.rate = *manual;
    } else {
        choice.rate = std::isnan(detected) ? fallbackFrameRate : detected;
    }
    if (!canTime(choice.rate))
        choice.rate = fallbackFrameRate;
    return choice;
}

IPCaptureTiming::Verdict IPCaptureTiming::check(std::int64_t pts)
{
    // The distance in unsigned arithmetic: any two 64-bit times, none overflowing.
    if (pts < m_previousPts && std::uint64_t(m_previousPts) - std::uint64_t(pts) > std::uint64_t(resetDistance)) {
        m_previousPts = pts;
        return Verdict::acceptAsNewStart;
    }
    if (pts < 0 || pts < m_previousPts)
        return Verdict::drop;
    m_previousPts = pts;
    return Verdict::accept;
}

MediaTime IPCaptureTiming::pictureTime(std::int64_t frameNumber, double rate)
{
    return MediaTime(frameNumber, wholeRate(rate));
}

MediaTime IPCaptureTiming::pictureDuration(double rate)
{
    return MediaTime(1, wholeRate(rate));
}

bool IPCaptureTiming::forcesKeyFrame(std::int64_t pictureIndex, double rate)
{
    return pictureIndex % wholeRate(rate) == 0;
}
