/*
 * Examines a media file through FFmpeg without decoding it: what can be done with it, how its
 * tracks' formats are written, and how many key frames a stream starts with. The two functions
 * that take a path each open the file anew and share no state, so they can be called in any order;
 * formatDescriptionText() works from a track already read.
 */
#include "media/AssetInspection.h"

#include "media/FFmpegPointers.h"
#include "media/FormatContext.h"

#include <QFileInfo>
#include <QHash>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

// Compares by short name: one name of the demuxer that a muxer also answers to is enough, so
// "mov,mp4,m4a" passes at "mov".
bool hasMuxerFor(const AVInputFormat* input)
{
    if (!input || !input->name)
        return false;
    // Demuxers name several containers at once: "mov,mp4,m4a,3gp,3g2,mj2".
    for (const QString& name : QString::fromUtf8(input->name).split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (av_guess_format(name.toUtf8().constData(), nullptr, nullptr))
            return true;
    return false;
}

} // namespace

// Tells a missing file (no value) from one that exists but does not open or has neither picture
// nor sound (a value with every property false).
std::optional<AssetCapabilities> inspectCapabilities(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    AssetCapabilities capabilities;
    auto opened = openFormatContext(path);
    if (!opened)
        return capabilities;
    AVFormatContext* format = opened->get();
    int main = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (main < 0)
        main = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (main < 0)
        return capabilities;
    capabilities.playable = true;
    const AVStream* stream = format->streams[main];
    // Asks only whether this FFmpeg build has a decoder for the codec; none is opened.
    capabilities.readable = avcodec_find_decoder(stream->codecpar->codec_id) != nullptr;
    // A track duration of zero still counts as known here, while preciseTiming below needs a
    // container duration above zero.
    capabilities.composable = stream->duration != AV_NOPTS_VALUE && stream->duration >= 0;
    capabilities.exportable = hasMuxerFor(format->iformat);
    capabilities.preciseTiming = format->duration != AV_NOPTS_VALUE && format->duration > 0
        && avformat_index_get_entries_count(stream) > 0;
    return capabilities;
}

QString formatDescriptionText(const MediaTrack& track)
{
    if (track.isVideo()) {
        static const QHash<QString, QString> videoCodes {
            { QStringLiteral("h264"), QStringLiteral("avc1") },
            { QStringLiteral("hevc"), QStringLiteral("hvc1") },
            { QStringLiteral("mpeg4"), QStringLiteral("mp4v") },
            { QStringLiteral("mpeg2video"), QStringLiteral("mp2v") },
            { QStringLiteral("mjpeg"), QStringLiteral("jpeg") },
            { QStringLiteral("vp8"), QStringLiteral("vp08") },
            { QStringLiteral("vp9"), QStringLiteral("vp09") },
            { QStringLiteral("av1"), QStringLiteral("av01") },
            { QStringLiteral("prores"), QStringLiteral("apcn") },
        };
        // The container's own tag comes first. Without one, h264 becomes "vide/avc1", and a codec
        // missing from the table keeps its FFmpeg name.
        const QString subtype = !track.codecTag.isEmpty() ? track.codecTag : videoCodes.value(track.codecName, track.codecName);
        return subtype.isEmpty() ? QString() : QStringLiteral("vide/") + subtype;
    }
    if (track.isAudio()) {
        QString subtype;
        // For these two families the codec decides before the tag: pcm_s16le gives "soun/lpcm"
        // whatever its tag.
        if (track.codecName == QLatin1String("aac"))
            subtype = QStringLiteral("aac");
        else if (track.codecName.startsWith(QLatin1String("pcm_")))
            subtype = QStringLiteral("lpcm");
        else
            subtype = !track.codecTag.isEmpty() ? track.codecTag : track.codecName;
        return subtype.isEmpty() ? QString() : QStringLiteral("soun/") + subtype;
    }
    return {};
}

std::optional<LeadingKeyFrames> countLeadingKeyFrames(const QString& path, int streamIndex, long long maximumSamples)
{
    auto opened = openFormatContext(path);
    if (!opened)
        return std::nullopt;
    AVFormatContext* format = opened->get();
    if (streamIndex < 0 || unsigned(streamIndex) >= format->nb_streams)
        return std::nullopt;
    // Lets the demuxer drop the packets of other streams early; the loop still compares the index.
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    PacketPointer packet(av_packet_alloc());
    LeadingKeyFrames counted;
    // The limit is tested before reading, so a maximum of 0 reads nothing. End of file and a read
    // error both end the loop, and what was counted so far is returned.
    while (counted.samples < maximumSamples && av_read_frame(format, packet.get()) >= 0) {
        // A packet without data carries no sample.
        if (packet->stream_index == streamIndex && packet->size > 0) {
            ++counted.samples;
            if (packet->flags & AV_PKT_FLAG_KEY)
                ++counted.keyFrames;
        }
        // Each read hands over a new reference to the data, which has to be released before the
        // packet is used again.
        av_packet_unref(packet.get());
    }
    return counted;
}
