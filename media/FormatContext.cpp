/*
 * Opens a media file with libavformat, turns one it cannot use whole into an error value, and
 * translates FFmpeg's stream fields into a MediaTrack. openFormatContext also reads the stream
 * information, which mediaOrigin and describeStream rely on for start times, durations and rates.
 * Both just read the context, and describeStream subtracts mediaOrigin from a stream's start so
 * that the tracks share one time zero.
 */
#include "media/FormatContext.h"

#include "media/FourCharCode.h"
#include "platform/Localized.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/display.h>
}

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// A container whose index was written first (an MP4 made for streaming) keeps its full duration when the data
// after it is lost: the first sample the index places past the end of the file tells where the video stops.
std::optional<double> cutShortAt(AVFormatContext* format)
{
    // Without an I/O context or a known size (avio_size is negative then) there is nothing to
    // compare with, so no cut is reported.
    const int64_t fileSize = format->pb ? avio_size(format->pb) : -1;
    if (fileSize <= 0)
        return std::nullopt;
    std::optional<double> earliest;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVStream* stream = format->streams[i];
        const int count = avformat_index_get_entries_count(stream);
        for (int entry = 0; entry < count; ++entry) {
            const AVIndexEntry* sample = avformat_index_get_entry(stream, entry);
            // An entry at byte 900 of 200 bytes ends at 1,100, past the end of a 1,000-byte file:
            // its sample is incomplete even though it starts inside.
            if (!sample || sample->pos + sample->size <= fileSize)
                continue;
            const double at = std::max(0.0, double(sample->timestamp) * av_q2d(stream->time_base));
            if (!earliest || at < *earliest)
                earliest = at;
            // Index entries run in time order, so later ones of this stream cannot be earlier; the
            // other streams are still searched.
            break;
        }
    }
    return earliest;
}

} // namespace

Expected<FormatContextPointer, MediaError> openFormatContext(const QString& path)
{
    QFileInfo info(path);
    if (!info.exists())
        return MediaError(MediaErrorCode::FileNotFound, path);
    if (info.isFile() && info.size() == 0)
        return MediaError(MediaErrorCode::EmptyFile, path);

    AVFormatContext* raw = nullptr;
    int result = avformat_open_input(&raw, QFile::encodeName(path).constData(), nullptr, nullptr);
    if (result < 0)
        return MediaError(MediaErrorCode::UnreadableFile, path, ffmpegErrorText(result));
    // Owned only from here: when opening fails, avformat_open_input has freed the context itself.
    // The error returns below close it.
    FormatContextPointer context(raw);
    result = avformat_find_stream_info(context.get(), nullptr);
    if (result < 0)
        return MediaError(MediaErrorCode::UnreadableFile, path, ffmpegErrorText(result));
    if (auto cut = cutShortAt(context.get()))
        return MediaError(MediaErrorCode::FileCutShort, path,
            localized("its data ends at %@ s of %@ s", "media error: where a cut-short video ends",
                QString::number(*cut, 'f', 1), QString::number(double(context->duration) / AV_TIME_BASE, 'f', 1)));
    return context;
}

namespace {

// FFmpeg keeps a container's tag with its first letter in the lowest byte; only printable tags are names.
QString fourCharacterCode(uint32_t tag)
{
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = static_cast<char>((tag >> shift) & 0xff);
        // A byte of 0x80 or more fails either way: it is negative where char is signed and above
        // 0x7e where it is not. Tag 0 fails at its first byte and gives the empty text.
        if (c < 0x20 || c > 0x7e)
            return {};
    }
    // "avc1" arrives as 0x31637661; swapped it is 0x61766331, the order fourCharCodeString reads.
    return fourCharCodeString(qbswap(tag));
}

int displayRotation(const AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    // Snaps to a quarter turn and changes direction: 90 counter-clockwise becomes -90 and then 270
    // clockwise. The 360 is added because % keeps a negative sign in C++.
    int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    return ((clockwise % 360) + 360) % 360;
}

MediaTime frameDuration(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return MediaTime::invalid();
    // A duration is the rate turned over: 30000/1001 pictures a second gives 1001/30000 s.
    return MediaTime(rate.den, rate.num);
}

// The rate the stream was recorded at: its base rate, unless that is implausible, when the average stands in. A
// recording with refused pictures averages less than it was recorded at; exports at the average would drop pictures
// from the stretches it holds whole.
AVRational nominalRate(const AVStream& stream)
{
    constexpr double highestRecordedRate = 240;
    const AVRational base = stream.r_frame_rate;
    const AVRational average = stream.avg_frame_rate;
    const bool hasAverage = average.num > 0 && average.den > 0;
    if (base.num <= 0 || base.den <= 0)
        return average;
    // A base of 30 with an average of 24 stays 30. The 1% margin keeps a base of 29.97 beside an
    // average of 30, while 25 beside 30 gives way to the average.
    const double rate = av_q2d(base);
    // A base rate below the average (a guess from few packets) or far above any camera's is no recording rate.
    if (rate > highestRecordedRate || (hasAverage && rate < av_q2d(average) * 0.99))
        return average;
    return base;
}

} // namespace

int64_t mediaOrigin(const AVFormatContext* format)
{
    std::optional<int64_t> picture;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        // Cover art is a video stream to FFmpeg but has no place on the time line, so it must not
        // set the origin.
        if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO || (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            || stream->start_time == AV_NOPTS_VALUE)
            continue;
        const int64_t start = av_rescale_q(stream->start_time, stream->time_base, AV_TIME_BASE_Q);
        picture = picture ? std::min(*picture, start) : start;
    }
    if (picture)
        return *picture;
    return format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
}

MediaTrack describeStream(const AVFormatContext* format, const AVStream* stream)
{
    const AVCodecParameters* parameters = stream->codecpar;
    MediaTrack track;
    track.trackID = stream->index;
    switch (parameters->codec_type) {
    case AVMEDIA_TYPE_VIDEO:
        track.kind = MediaTrack::Kind::Video;
        break;
    case AVMEDIA_TYPE_AUDIO:
        track.kind = MediaTrack::Kind::Audio;
        break;
    case AVMEDIA_TYPE_SUBTITLE:
        track.kind = MediaTrack::Kind::Subtitle;
        break;
    default:
        track.kind = MediaTrack::Kind::Other;
        break;
    }
    track.codecName = QString::fromUtf8(avcodec_get_name(parameters->codec_id));
    track.codecTag = fourCharacterCode(parameters->codec_tag);
    track.timeBaseNumerator = stream->time_base.num;
    track.timeBaseDenominator = stream->time_base.den;
    track.bitRate = parameters->bit_rate;

    if (stream->duration != AV_NOPTS_VALUE && stream->duration >= 0) {
        int64_t start = 0;
        // Sound that leads the first picture gets a negative start: -1,024 ticks at 1/48000 with
        // the origin at 0 stays -1,024.
        if (stream->start_time != AV_NOPTS_VALUE)
            start = stream->start_time - av_rescale_q(mediaOrigin(format), AV_TIME_BASE_Q, stream->time_base);
        track.timeRange = TimeRange(MediaTime::fromTimeBase(start, stream->time_base.num, stream->time_base.den),
            MediaTime::fromTimeBase(stream->duration, stream->time_base.num, stream->time_base.den));
    }

    if (track.isVideo()) {
        track.naturalSize = QSize(parameters->width, parameters->height);
        track.rotationDegrees = displayRotation(stream);
        const AVRational nominal = nominalRate(*stream);
        if (nominal.num > 0 && nominal.den > 0)
            track.nominalFrameRate = av_q2d(nominal);
        track.nominalFrameDuration = frameDuration(nominal);
        // The base rate goes in as it is, even where nominalRate chose the average, so the two
        // durations can differ.
        track.minFrameDuration = frameDuration(stream->r_frame_rate);
    } else if (track.isAudio()) {
        track.sampleRate = parameters->sample_rate;
        track.channelCount = parameters->ch_layout.nb_channels;
        char layout[64] = {};
        if (av_channel_layout_describe(&parameters->ch_layout, layout, sizeof layout) > 0)
            track.channelLayout = QString::fromUtf8(layout);
        if (const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(parameters->format)))
            track.sampleFormat = QString::fromUtf8(name);
    }
    return track;
}

bool hasDecoderNamed(const QString& codecName)
{
    // Matches a decoder's own name, among those built into the linked FFmpeg; no decoder is
    // opened.
    return avcodec_find_decoder_by_name(codecName.toUtf8().constData()) != nullptr;
}
