#include "media/MediaAsset.h"

#include "media/FormatContext.h"
#include "platform/Dispatch.h"

#include <QThreadPool>

extern "C" {
#include <libavutil/display.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

namespace {

QString fourCharacterCode(uint32_t tag)
{
    if (!tag)
        return {};
    QString code;
    for (int shift = 0; shift < 32; shift += 8) {
        char c = static_cast<char>((tag >> shift) & 0xff);
        if (c < 0x20 || c > 0x7e)
            return {};
        code += QLatin1Char(c);
    }
    return code;
}

int displayRotation(const AVStream* stream)
{
    const uint8_t* matrix = av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
    if (!matrix)
        return 0;
    double counterClockwise = av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
    if (std::isnan(counterClockwise))
        return 0;
    int clockwise = static_cast<int>(std::lround(-counterClockwise / 90.0)) * 90;
    return ((clockwise % 360) + 360) % 360;
}

MediaTime frameDuration(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return MediaTime::invalid();
    return MediaTime(rate.den, rate.num);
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
        if (stream->start_time != AV_NOPTS_VALUE) {
            int64_t origin = format->start_time == AV_NOPTS_VALUE
                ? 0
                : av_rescale_q(format->start_time, AV_TIME_BASE_Q, stream->time_base);
            start = stream->start_time - origin;
        }
        track.timeRange = TimeRange(MediaTime::fromTimeBase(start, stream->time_base.num, stream->time_base.den),
            MediaTime::fromTimeBase(stream->duration, stream->time_base.num, stream->time_base.den));
    }

    if (track.isVideo()) {
        track.naturalSize = QSize(parameters->width, parameters->height);
        track.rotationDegrees = displayRotation(stream);
        if (stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0)
            track.nominalFrameRate = av_q2d(stream->avg_frame_rate);
        track.nominalFrameDuration = frameDuration(stream->avg_frame_rate);
        track.minFrameDuration = frameDuration(stream->r_frame_rate);
    } else if (track.isAudio()) {
        track.sampleRate = parameters->sample_rate;
        track.channelCount = parameters->ch_layout.nb_channels;
        if (const char* name = av_get_sample_fmt_name(static_cast<AVSampleFormat>(parameters->format)))
            track.sampleFormat = QString::fromUtf8(name);
    }
    return track;
}

} // namespace

MediaAsset::Result MediaAsset::load(const QString& path)
{
    auto opened = openFormatContext(path);
    if (!opened)
        return opened.error();
    AVFormatContext* format = opened->get();

    std::shared_ptr<MediaAsset> asset(new MediaAsset);
    asset->m_path = path;
    asset->m_formatName = QString::fromUtf8(format->iformat->name);
    asset->m_startTimeMicroseconds = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        if (stream->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue; // cover art, not a video track
        asset->m_tracks.push_back(describeStream(format, stream));
    }
    asset->m_preferredVideo = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    asset->m_preferredAudio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (asset->m_preferredVideo >= 0 && !asset->track(asset->m_preferredVideo))
        asset->m_preferredVideo = -1;
    if (asset->m_preferredVideo < 0 && asset->m_preferredAudio < 0)
        return MediaError(MediaErrorCode::NoMediaTracks, path);

    MediaTime longest = MediaTime::invalid();
    for (const MediaTrack& track : asset->m_tracks) {
        if ((track.isVideo() || track.isAudio()) && track.timeRange.isValid()
            && (!longest.isValid() || track.timeRange.end() > longest))
            longest = track.timeRange.end();
    }
    if (!longest.isValid() && format->duration != AV_NOPTS_VALUE && format->duration > 0)
        longest = MediaTime(format->duration, AV_TIME_BASE);
    asset->m_duration = longest.isValid() ? longest : MediaTime::indefinite();
    return std::shared_ptr<const MediaAsset>(std::move(asset));
}

void MediaAsset::loadAsync(const QString& path, std::function<void(Result)> completion)
{
    QThreadPool::globalInstance()->start([path, completion = std::move(completion)]() mutable {
        auto result = std::make_shared<Result>(load(path));
        runOnMain([result, completion = std::move(completion)] { completion(std::move(*result)); });
    });
}

std::vector<MediaTrack> MediaAsset::tracks(MediaTrack::Kind kind) const
{
    std::vector<MediaTrack> matching;
    for (const MediaTrack& track : m_tracks)
        if (track.kind == kind)
            matching.push_back(track);
    return matching;
}

const MediaTrack* MediaAsset::track(int trackID) const
{
    for (const MediaTrack& track : m_tracks)
        if (track.trackID == trackID)
            return &track;
    return nullptr;
}

const MediaTrack* MediaAsset::preferredTrack(MediaTrack::Kind kind) const
{
    if (kind == MediaTrack::Kind::Video)
        return m_preferredVideo >= 0 ? track(m_preferredVideo) : nullptr;
    if (kind == MediaTrack::Kind::Audio)
        return m_preferredAudio >= 0 ? track(m_preferredAudio) : nullptr;
    for (const MediaTrack& track : m_tracks)
        if (track.kind == kind)
            return &track;
    return nullptr;
}

QSize MediaAsset::naturalSize() const
{
    const MediaTrack* video = preferredTrack(MediaTrack::Kind::Video);
    return video ? video->naturalSize : QSize();
}

int MediaAsset::rotationDegrees() const
{
    const MediaTrack* video = preferredTrack(MediaTrack::Kind::Video);
    return video ? video->rotationDegrees : 0;
}

double MediaAsset::nominalFrameRate() const
{
    const MediaTrack* video = preferredTrack(MediaTrack::Kind::Video);
    return video ? video->nominalFrameRate : 0;
}
