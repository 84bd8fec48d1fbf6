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

    // The composition time now heard; invalid until the first samples have reached the device.
    MediaTime playedTime() const;

    void setVolume(float volume);
    void setMuted(bool muted);

private:
    struct State;
    explicit AudioOutput(std::shared_ptr<State> state);
    std::shared_ptr<State> d;
};
