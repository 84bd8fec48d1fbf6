#include "media/CompositionSegment.h"

#include <limits>
#include <numeric>

namespace {

using Wide = __int128;

Wide greatestCommonDivisor(Wide a, Wide b)
{
    a = a < 0 ? -a : a;
    b = b < 0 ? -b : b;
    while (b != 0) {
        Wide r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// offset * part / whole, exact when the reduced timescale fits, else rounded to offset's timescale.
MediaTime scaled(const MediaTime& offset, const MediaTime& part, const MediaTime& whole)
{
    // (o / so) * (p / sp) / (w / sw) = o * p * sw / (so * sp * w)
    Wide numerator = Wide(offset.value()) * part.value() * whole.timescale();
    Wide denominator = Wide(offset.timescale()) * part.timescale() * whole.value();
    if (denominator < 0) {
        numerator = -numerator;
        denominator = -denominator;
    }
    Wide divisor = greatestCommonDivisor(numerator, denominator);
    if (divisor > 1) {
        numerator /= divisor;
        denominator /= divisor;
    }
    if (denominator <= std::numeric_limits<int32_t>::max() && numerator <= std::numeric_limits<int64_t>::max()
        && numerator >= std::numeric_limits<int64_t>::min())
        return MediaTime(int64_t(numerator), int32_t(denominator));
    // Timescales too fine to combine exactly: the nearest tick of the offset's timescale.
    return MediaTime::fromSeconds(double(numerator) / double(denominator), offset.timescale());
}

} // namespace

MediaTime CompositionSegment::sourceTime(const MediaTime& compositionTime) const
{
    if (isEmpty() || !sourceRange.isValid() || !targetRange.isValid() || !compositionTime.isNumeric())
        return MediaTime::invalid();
    MediaTime offset = compositionTime - targetRange.start();
    MediaTime targetDuration = targetRange.duration();
    MediaTime sourceDuration = sourceRange.duration();
    if (targetDuration == sourceDuration || !targetDuration.isNumeric() || !sourceDuration.isNumeric()
        || targetDuration == MediaTime::zero())
        return sourceRange.start() + offset;
    return sourceRange.start() + scaled(offset, sourceDuration, targetDuration);
}
