#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaError.h"

#include <QByteArray>

#include <memory>
#include <optional>
#include <vector>

// The sound of one composition audio track as interleaved 32-bit float samples at a fixed output rate and
// channel count, from a composition time on, played at a rate: the tempo changes, the pitch does not.
// Gaps, and segments whose file cannot be read, give silence of their length. One thread at a time.
class AudioDecoder {
public:
    struct Format {
        int sampleRate = 48000;
        int channelCount = 2;
        int bytesPerFrame() const { return channelCount * int(sizeof(float)); }
    };
    // Rates outside this span are played silent.
    static constexpr double minimumRate = 0.25;
    static constexpr double maximumRate = 4.0;

    AudioDecoder(std::vector<CompositionSegment> segments, Format format);
    ~AudioDecoder();
    AudioDecoder(const AudioDecoder&) = delete;
    AudioDecoder& operator=(const AudioDecoder&) = delete;

    const Format& format() const { return m_format; }
    // Restarts at `time`, playing at `rate` (> 0).
    void start(const MediaTime& time, double rate);
    // The next samples (about 20 ms of output, whole frames); empty once the track has ended.
    QByteArray read();

private:
    struct Source;
    bool openSegment(size_t index);
    QByteArray silence(const MediaTime& compositionDuration);
    QByteArray tempo(const QByteArray& samples, bool flush);
    void resetTempo();

    std::vector<CompositionSegment> m_segments;
    Format m_format;
    double m_rate = 1;
    size_t m_segment = 0;
    MediaTime m_position = MediaTime::zero(); // composition time of the next sample in
    std::unique_ptr<Source> m_source;
    struct Tempo;
    std::unique_ptr<Tempo> m_tempo;
    bool m_ended = true;
};
