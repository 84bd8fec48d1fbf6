#pragma once

#include "media/MediaTime.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

struct AVFrame;

// One captured picture, converted for display and recording, stamped with the steady clock at its arrival.
struct CaptureVideoSample {
    QImage image; // QImage::Format_ARGB32
    MediaTime time; // seconds of the steady clock (see currentMediaTime); a network camera's stream clock instead
    MediaTime duration; // the source's frame duration, invalid when unknown
    std::int64_t sequence = 0; // counts the frames the source delivered, dropped ones included
    // Seconds of the steady clock when the capture engine received it; unset: when the recording writer does.
    std::optional<double> arrival;
    // The picture as its decoder made it (planar YUV of the stream's size), where the source decodes one: what the
    // recording encodes, so that `image` is only the display's copy.
    std::shared_ptr<const AVFrame> decoded;
    // Handed over in one burst with others its source held back on purpose (a network camera's first pictures
    // while the timing of its new connection was judged): placed by its time, so not late however it queues.
    bool heldBack = false;
};

// One block of captured sound as the device delivered it: interleaved samples of every channel.
struct CaptureAudioSample {
    enum class SampleFormat { int16, float32 };

    MediaTime time; // of the first frame, seconds of the steady clock
    int sampleRate = 0;
    int channels = 0;
    SampleFormat format = SampleFormat::int16;
    QByteArray data;

    int bytesPerSample() const { return format == SampleFormat::int16 ? 2 : 4; }
    int frameCount() const { return channels > 0 ? int(data.size() / (bytesPerSample() * channels)) : 0; }
};
