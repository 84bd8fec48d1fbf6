#pragma once

#include "platform/Error.h"

#include <QString>

enum class MediaErrorCode {
    FileNotFound, // no file at the path
    EmptyFile, // the file holds no bytes
    UnreadableFile, // not a container FFmpeg reads, or damaged
    NoMediaTracks, // no video or audio stream
    NoVideoTrack, // a frame was asked of a file without video
    DecoderNotFound, // no decoder for the stream's codec
    DecodingFailed, // the decoder refused the data
    InvalidTime, // a time that is not numeric or lies before the start
    NoFrame, // no frame could be decoded at the time asked
    InvalidTimeRange, // a range that is not valid or lies outside its media
    FileCutShort, // the container's index names data past the end of the file
    EncoderNotFound, // no encoder for the output's codec
    EncodingFailed, // the encoder refused the pictures or sound
    WritingFailed, // the output file could not be created or written
};

QString localizedDescription(MediaErrorCode code);

// The message names the file and, when FFmpeg gave one, its reason.
class MediaError : public CodedError<MediaErrorCode> {
public:
    explicit MediaError(MediaErrorCode code);
    MediaError(MediaErrorCode code, const QString& path, const QString& detail = {});
};

// FFmpeg's text for an AVERROR code.
QString ffmpegErrorText(int errorCode);
