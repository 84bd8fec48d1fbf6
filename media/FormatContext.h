#pragma once

#include "media/FFmpegPointers.h"
#include "media/MediaError.h"
#include "media/MediaTrack.h"
#include "platform/Expected.h"

#include <QString>

// Opens a local file with libavformat and reads its stream information. A missing, empty or
// unreadable file is an error value.
Expected<FormatContextPointer, MediaError> openFormatContext(const QString& path);

// The track description of one stream, with times relative to the file's start.
MediaTrack describeStream(const AVFormatContext* format, const AVStream* stream);

// Whether FFmpeg has a decoder for that codec name.
bool hasDecoderNamed(const QString& codecName);
// Whether FFmpeg knows the codec at all: a decoder, or at least its description.
bool knowsCodecNamed(const QString& codecName);

// Key frames among the first `maximumPackets` packets of one stream, counted without decoding.
struct KeyFrameCount {
    long long packets = 0;
    long long keyFrames = 0;
    int64_t bytesRead = 0; // of the file, opening included
};
Expected<KeyFrameCount, MediaError> countKeyFrames(const QString& path, int streamIndex, long long maximumPackets);
