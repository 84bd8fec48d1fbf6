/*
 * Turns a video's data into display texts, drawing on two sources: the composition from
 * trimmedAsset() for codecs, rates and audio, and the file's asset for the picture size.
 * playedSourceTracks() links the two levels by resolving a composition track's segments to the
 * source tracks behind them, which both the format text and of() then read. Where a composition,
 * track or asset is absent, fixed texts stand in.
 */
#include "video/VideoInformation.h"

#include "media/AssetInspection.h"
#include "media/Composition.h"
#include "media/CompositionTrack.h"
#include "media/MediaAsset.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "services/SystemInformation.h"
#include "video/AngleVideo.h"

#include <QStringList>

#include <algorithm>

#include <utility>
#include <vector>

namespace {

// Each source track a composition track plays, once, in the order it first plays.
std::vector<const MediaTrack*> playedSourceTracks(const CompositionTrack& track)
{
    // Keyed by asset and track ID together, because an ID is unique only within its file: track 1
    // of two files counts as two tracks.
    std::vector<std::pair<const MediaAsset*, int>> seen;
    std::vector<const MediaTrack*> tracks;
    for (const CompositionSegment& segment : track.segments()) {
        // Gaps are passed over before the asset is dereferenced below.
        if (segment.isEmpty())
            continue;
        const std::pair<const MediaAsset*, int> key(segment.asset.get(), segment.sourceTrackID);
        if (std::find(seen.begin(), seen.end(), key) != seen.end())
            continue;
        // Noted before the lookup, so an ID the asset does not know is looked up once and left
        // out.
        seen.push_back(key);
        if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
            tracks.push_back(source);
    }
    return tracks;
}

QString unknownItemName()
{
    return localized("Unknown", "Unknown name for item");
}

// "6 (5.1)": the count, and FFmpeg's name of the layout when it says more than the count.
QString audioChannelsText(const MediaTrack& track)
{
    const QString count = QString::number(track.channelCount);
    const QString layout = track.channelLayout;
    // A count of 6 with layout "5.1" gives "6 (5.1)"; a count of 3 with "3 channels" or no layout
    // gives "3".
    if (layout.isEmpty() || layout == count + QStringLiteral(" channels"))
        return count;
    return count + QStringLiteral(" (") + layout + QLatin1Char(')');
}

} // namespace

QString formatDescriptionText(const CompositionTrack& track)
{
    QStringList texts;
    for (const MediaTrack* source : playedSourceTracks(track)) {
        const QString text = formatDescriptionText(*source);
        // Different source tracks can share a format, so the texts are compared again: avc1, hvc1,
        // avc1 yields two entries.
        if (!text.isEmpty() && !texts.contains(text))
            texts << text;
    }
    return texts.join(QLatin1Char(','));
}

VideoInformation VideoInformation::of(const AngleVideo& video)
{
    VideoInformation shown;
    shown.fileSize = byteCountDescription(video.filesize);
    shown.fileDuration = Functions::timeString(video.originalDuration);

    // Held until the function returns, since the source tracks read below are plain pointers into
    // what it plays.
    const std::shared_ptr<Composition> playback = video.trimmedAsset();
    std::shared_ptr<CompositionTrack> videoTrack;
    std::shared_ptr<CompositionTrack> audioTrack;
    if (playback) {
        const auto videos = playback->tracks(MediaTrack::Kind::Video);
        const auto audios = playback->tracks(MediaTrack::Kind::Audio);
        // Only the first track of each kind is described.
        videoTrack = videos.empty() ? nullptr : videos.front();
        audioTrack = audios.empty() ? nullptr : audios.front();
    }

    const std::vector<const MediaTrack*> videoSources = videoTrack ? playedSourceTracks(*videoTrack) : std::vector<const MediaTrack*> {};
    // A track made of gaps alone has no sources and is shown like a missing one.
    if (!videoSources.empty()) {
        shown.videoCodec = formatDescriptionText(*videoTrack);
        // The codec text covers all sources, but frame rate and bit rate are those of the first
        // one played. A bit rate of 4500000 reads "4.50".
        shown.videoFPS = QString::asprintf("%.2f", videoSources.front()->nominalFrameRate);
        shown.videoBitRate = QString::asprintf("%.2f", double(videoSources.front()->bitRate) / 1000000.0)
            + QLatin1Char(' ') + localized("Mbit/s", "Bit rate in Megabit per second");
    } else {
        shown.videoCodec = unknownItemName();
        shown.videoFPS = QStringLiteral("0.00");
        shown.videoBitRate = unknownItemName();
    }

    const MediaTrack* fileVideo = video.asset ? video.asset->preferredTrack(MediaTrack::Kind::Video) : nullptr;
    // Without an asset or a video track in it the size reads "0x0".
    const QSize size = fileVideo ? fileVideo->naturalSize : QSize(0, 0);
    shown.videoDisplaySize = QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());

    const std::vector<const MediaTrack*> audioSources = audioTrack ? playedSourceTracks(*audioTrack) : std::vector<const MediaTrack*> {};
    if (!audioSources.empty()) {
        shown.audioCodec = formatDescriptionText(*audioTrack);
        // Of several formats the last one's values stand, as each is read in turn.
        const MediaTrack& last = *audioSources.back();
        shown.audioChannels = audioChannelsText(last);
        // A rate that is not positive is shown as 44100.
        shown.audioSampleRate = QString::number(last.sampleRate > 0 ? last.sampleRate : 44100);
    } else {
        const QString none = localized("No audio", "No audio in video information window");
        shown.audioCodec = shown.audioChannels = shown.audioSampleRate = none;
    }
    return shown;
}
