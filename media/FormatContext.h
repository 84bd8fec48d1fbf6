#pragma once

#include "media/FFmpegPointers.h"
#include "media/MediaError.h"
#include "media/MediaTrack.h"
#include "platform/Expected.h"

#include <QString>

// Opens a local file with libavformat and reads its stream information. A missing, empty or
// unreadable file is an error value.
Expected<FormatContextPointer, MediaError> openFormatContext(const QString& path);

// The file's time zero, in microseconds of its own clock: where its first picture shows, or for a file without
// pictures its earliest presentation. Sound that starts before the first picture is the encoder's priming (an AAC
// encoder puts 1,024 samples before the recording's start) and is never shown: counted from there, a recording's
// times would miss its pictures' grid by a fraction of a frame, the last picture would fall past the video's end
// and a copy would start late.
int64_t mediaOrigin(const AVFormatContext* format);

// The track description of one stream, with times relative to the file's time zero.
MediaTrack describeStream(const AVFormatContext* format, const AVStream* stream);

// Whether FFmpeg has a decoder for that codec name.
bool hasDecoderNamed(const QString& codecName);
