#pragma once

#include "media/AudioDecoder.h"

#include <memory>

// Plays a composition audio track on the default output device through QAudioSink and tells which
// composition time is being heard, so that a player can follow it as its master clock. Decoding runs on a
// worker thread a few hundred milliseconds ahead. Main thread only.
class AudioOutput {
public:
    // Whether the system has an output device at all (CI machines have none).
    static bool deviceAvailable();

    // Null when there is no device or the device takes no usable format.
    static std::unique_ptr<AudioOutput> create(std::vector<CompositionSegment> segments);
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Starts playing from `time` at `rate`; a rate outside the decoder's span plays nothing.
    void start(const MediaTime& time, double rate);
    void stop();
    bool isActive() const;

    // The composition time now heard; invalid until the device has taken its first samples, and after a resync
    // until the device has played what it held before it.
    MediaTime playedTime() const;
    // Sound that fell behind (the device stalled or ran dry) comes back in step: the samples not yet given to the
    // device are dropped, and those that follow what it holds are those of `clockTime` plus the time it takes to
    // play what it holds. The device goes on as it is (a new start would wait for it again).
    void resync(const MediaTime& clockTime);

    // Tests: while stalled, no samples go to the device, which plays what it holds and then runs dry.
    void setStalledForTesting(bool stalled);

    void setVolume(float volume);
    void setMuted(bool muted);

private:
    struct State;
    explicit AudioOutput(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};
