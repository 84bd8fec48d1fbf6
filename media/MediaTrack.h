#pragma once

#include "media/MediaTime.h"
#include "media/TimeRange.h"

#include <QSize>
#include <QString>

// What a file says about one of its streams. Times are relative to the asset's start (the file's time zero,
// `mediaOrigin`: a sound track may begin before it), in the stream's own time base.
struct MediaTrack {
    // Timecode: a composition's time-code track, which carries no media of its own (written as a QuickTime "tmcd").
    enum class Kind { Video, Audio, Subtitle, Timecode, Other };

    int trackID = -1; // the stream's index in the file
    Kind kind = Kind::Other;
    QString codecName; // FFmpeg's short name: "h264", "aac"
    QString codecTag; // the container's four-character code when it has one: "avc1"
    int timeBaseNumerator = 0;
    int timeBaseDenominator = 0;
    TimeRange timeRange; // invalid when the file does not say
    int64_t bitRate = 0; // bits per second, 0 when unknown

    // Video
    QSize naturalSize; // coded picture size, before rotation
    int rotationDegrees = 0; // clockwise turn for display: 0, 90, 180 or 270
    double nominalFrameRate = 0; // the rate recorded at (the stream's base rate), else the average
    MediaTime nominalFrameDuration; // 1 / nominalFrameRate
    MediaTime minFrameDuration; // 1 / the stream's real (base) frame rate

    // Audio
    int sampleRate = 0;
    int channelCount = 0;
    QString channelLayout; // FFmpeg's description: "stereo", "5.1(side)", "6 channels"
    QString sampleFormat; // "fltp", "s16"

    bool isVideo() const { return kind == Kind::Video; }
    bool isAudio() const { return kind == Kind::Audio; }
    // The natural size turned as it is shown.
    QSize displaySize() const { return rotationDegrees % 180 ? naturalSize.transposed() : naturalSize; }
};
