/*
 * Turns an error code, and optionally a path and a detail, into the text a user reads.
 * localizedDescription() gives the sentence for the code, describe() adds the file name and the
 * detail, and the longer MediaError constructor hands the result to CodedError. ffmpegErrorText()
 * stands apart: it makes text from an FFmpeg error number, which a caller can pass as the detail.
 */
#include "media/MediaError.h"

#include "platform/Localized.h"

#include <QFileInfo>

extern "C" {
#include <libavutil/error.h>
}

QString localizedDescription(MediaErrorCode code)
{
    switch (code) {
    case MediaErrorCode::FileNotFound:
        return localized("The video file could not be found.", "media error");
    case MediaErrorCode::EmptyFile:
        return localized("The video file is empty.", "media error");
    case MediaErrorCode::UnreadableFile:
        return localized("The file is not a video or audio file that can be read, or it is damaged.", "media error");
    case MediaErrorCode::NoMediaTracks:
        return localized("The file contains neither video nor audio.", "media error");
    case MediaErrorCode::NoVideoTrack:
        return localized("The file contains no video.", "media error");
    case MediaErrorCode::DecoderNotFound:
        return localized("The video is in a format that cannot be decoded.", "media error");
    case MediaErrorCode::DecodingFailed:
        return localized("The video could not be decoded.", "media error");
    case MediaErrorCode::InvalidTime:
        return localized("The time lies outside the video.", "media error");
    case MediaErrorCode::NoFrame:
        return localized("No picture could be read from the video at this time.", "media error");
    case MediaErrorCode::InvalidTimeRange:
        return localized("The time range lies outside the video.", "media error");
    case MediaErrorCode::FileCutShort:
        return localized("The video file is cut short: it ends before its last frame, perhaps because copying or "
                         "recording it did not finish.",
            "media error");
    case MediaErrorCode::EncoderNotFound:
        return localized("The video cannot be written in this format: its encoder is missing.", "media error");
    case MediaErrorCode::EncodingFailed:
        return localized("The video could not be encoded.", "media error");
    case MediaErrorCode::WritingFailed:
        return localized("The video file could not be written.", "media error");
    }
    // Reached only by a value that is none of the enumerators, since each case above returns. With
    // no default label, a compiler can warn when a new code has no text.
    return localized("The video could not be read.", "media error");
}

namespace {

QString describe(MediaErrorCode code, const QString& path, const QString& detail)
{
    // For "/a/clip.mov" and the detail "x", the untranslated form is the sentence, then
    // (“clip.mov”), then ": x". An empty path or detail leaves its part out.
    QString text = localizedDescription(code);
    if (!path.isEmpty())
        text = localized("%@ (“%@”)", "media error: message and file name", text, QFileInfo(path).fileName());
    if (!detail.isEmpty())
        text += QLatin1String(": ") + detail;
    return text;
}

} // namespace

MediaError::MediaError(MediaErrorCode code)
    : CodedError(code)
{
}

MediaError::MediaError(MediaErrorCode code, const QString& path, const QString& detail)
    : CodedError(code, describe(code, path, detail))
{
}

QString ffmpegErrorText(int errorCode)
{
    // Zeroed, so it holds a terminated string from the start. For a number it does not know,
    // av_strerror() writes a generic text, so its result need not be checked.
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errorCode, buffer, sizeof buffer);
    return QString::fromUtf8(buffer);
}
