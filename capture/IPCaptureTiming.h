#pragma once

#include "media/MediaTime.h"

#include <cstdint>
#include <optional>

// How a network camera's pictures are timed: by their number at the stream's whole frame rate, not by the
// stream's own clock, guarded against pictures that come back in time.
class IPCaptureTiming {
public:
    static constexpr double fallbackFrameRate = 25.0;
    // A picture this far behind the last one is taken as a new start of the stream's clock.
    static constexpr std::int64_t resetDistance = 100;

    struct RateChoice {
        double rate = fallbackFrameRate;
        bool askUser = false; // a manual rate above the detected one
    };
    // `detected` is NaN when the stream announces none. The answer can always time pictures: a rate that is not
    // finite, below 1 or beyond 32 bits becomes the fallback.
    static RateChoice chooseFrameRate(double detected, std::optional<double> manual);

    enum class Verdict { accept, acceptAsNewStart, drop };
    // Pictures at or after the last accepted time are accepted; see `resetDistance`.
    Verdict check(std::int64_t pts);
    void resetPts() { m_previousPts = 0; }

    // A picture's time and duration at the whole part of `rate` (29.97 gives 1/29).
    static MediaTime pictureTime(std::int64_t frameNumber, double rate);
    static MediaTime pictureDuration(double rate);
    // Every whole second of pictures made, from the first, asks the encoder for a key frame.
    static bool forcesKeyFrame(std::int64_t pictureIndex, double rate);

private:
    std::int64_t m_previousPts = 0;
};
