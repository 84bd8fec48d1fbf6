#pragma once

#include "media/MediaTime.h"

#include <cstdint>
#include <optional>

// A network camera's sound as its reader hands it on: laid end to end from where the source clock placed the first
// of it, while the clock's times stay within `slack` of that. Sound the clock places later starts there (a gap);
// sound it places before the end of what was handed on (the clock moved back to follow the pictures, a stream that
// repeated itself) is left out up to that end, in one piece however many sounds it spans, so that nothing starts
// before the sound before it has ended.
class IPCaptureSoundLayout {
public:
    explicit IPCaptureSoundLayout(int sampleRate, std::int64_t slackFrames)
        : m_rate(sampleRate)
        , m_slack(slackFrames)
    {
    }

    struct Placement {
        MediaTime start; // of the first frame kept
        std::int64_t leftOut = 0; // frames left out from the sound's start
        // A piece left out ended with this sound: its length, across the sounds it spans.
        std::optional<double> pieceSeconds;
    };
    // A sound of `frames` the clock placed at `placed`.
    Placement place(const MediaTime& placed, std::int64_t frames);
    // A new connection or stream: the next sound starts where it is placed.
    void startAnew()
    {
        m_next.reset();
        m_pieceFrames = 0;
    }

private:
    int m_rate;
    std::int64_t m_slack;
    std::optional<MediaTime> m_next; // where the next sound continues
    std::int64_t m_pieceFrames = 0; // left out of the sounds so far since the last one kept
};
