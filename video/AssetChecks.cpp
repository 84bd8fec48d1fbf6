#include "video/AssetChecks.h"

#include "media/FormatContext.h"
#include "media/MediaAsset.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

bool hasDecoder(const MediaTrack& track)
{
    return avcodec_find_decoder_by_name(track.codecName.toUtf8().constData()) != nullptr
        || avcodec_descriptor_get_by_name(track.codecName.toUtf8().constData()) != nullptr;
}

// Key frames of the stream, read from the packets (no decoding).
long long keyFrameCount(const QString& path, int streamIndex)
{
    auto opened = openFormatContext(path);
    if (!opened)
        return -1;
    AVFormatContext* format = opened->get();
    for (unsigned i = 0; i < format->nb_streams; ++i)
        format->streams[i]->discard = int(i) == streamIndex ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    PacketPointer packet(av_packet_alloc());
    long long count = 0;
    while (av_read_frame(format, packet.get()) >= 0) {
        if (packet->stream_index == streamIndex && (packet->flags & AV_PKT_FLAG_KEY))
            ++count;
        av_packet_unref(packet.get());
    }
    return count;
}

} // namespace

SerialQueue& AssetChecks::checkQueue()
{
    static SerialQueue queue("com.Quorlane.AVAsset.checkIssues");
    return queue;
}

void AssetChecks::checkIssues(const QString& path, std::function<void(std::vector<AssetError>)> completion)
{
    checkQueue().async([path, completion = std::move(completion)] {
        // Checks still queued when the application ends are dropped.
        if (QCoreApplication::instance())
            completion(issues(path));
    });
}

std::vector<AssetError> AssetChecks::issues(const QString& path, std::shared_ptr<const MediaAsset> asset)
{
    std::vector<AssetError> found;
    if (!asset) {
        auto loaded = MediaAsset::load(path);
        if (loaded)
            asset = *loaded;
    }
    const MediaTrack* video = asset ? asset->preferredTrack(MediaTrack::Kind::Video) : nullptr;
    const MediaTrack* audio = asset ? asset->preferredTrack(MediaTrack::Kind::Audio) : nullptr;
    const MediaTrack* main = video ? video : audio;

    if (!main || !hasDecoder(*main))
        found.push_back(AssetError::notPlayable);
    else if (!asset)
        found.push_back(AssetError::notReadable);
    else if (!main->timeRange.isValid())
        found.push_back(AssetError::notComposable);
    else if (!asset->duration().isNumeric())
        found.push_back(AssetError::noPreciseDurationAndTiming);

    if (video && video->nominalFrameRate < 24)
        found.push_back(AssetError::videoLowFrameRate);
    if (video) {
        static const QStringList codecs { "avc1", "hvc1", "mp4v" };
        if (!codecs.contains(video->codecTag))
            found.push_back(AssetError::unknownCodec);
    }
    if (audio && audio->codecName != QLatin1String("aac") && !audio->codecName.startsWith(QLatin1String("pcm_")))
        found.push_back(AssetError::audioIssue);
    static const QStringList containers { "mp4", "mov", "m4v" };
    if (!containers.contains(QFileInfo(path).suffix().toLower()))
        found.push_back(AssetError::unknownContainer);
    if (video && asset->duration().isNumeric() && asset->duration().seconds() > 10.5) {
        const long long keyFrames = keyFrameCount(path, video->trackID);
        if (keyFrames >= 0 && keyFrames < static_cast<long long>(std::floor(asset->duration().seconds())))
            found.push_back(AssetError::videoKeyFrameIssue);
    }
    return found;
}
