#pragma once

#include "scheme/PressClock.h"

// The main player as a press sees it, playing at the time the benchmark sets.
class PlayingPressClock : public PressClock {
public:
    double time = 0;
    double currentTime() const override { return time; }
    bool playing() const override { return true; }
    bool recording() const override { return false; }
    void pausePlayback() override { }
    void resumePlayback() override { }
};
