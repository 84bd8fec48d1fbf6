/*
 * Examines one media file and collects the issues found as AssetError values. checkIssues queues
 * the work on one serial queue and calls issues there, while issues can also run directly on the
 * caller's thread. It loads the asset if none is given, picks the preferred tracks, and runs the
 * cheap metadata tests before the key-frame count, which has to read samples from the file.
 */
#include "video/AssetChecks.h"

#include "media/FormatContext.h"
#include "media/MediaAsset.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

long long AssetChecks::keyFrameSampleCount(const MediaTrack& video)
{
    // Rounds down to whole samples: 30 fps gives 315, and 23.976 fps gives 251 (from 251.748).
    return static_cast<long long>(std::floor(video.nominalFrameRate * 10.5));
}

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
    // The playability tests judge the video track, or the audio track of a file that has no video.
    const MediaTrack* main = video ? video : audio;

    // The else-if chain reports one basic failure at most; the tests after it are independent and
    // can each add another issue.
    if (!main || !knowsCodecNamed(main->codecName))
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
        // Compares the container's codec tag, not the decoder's name, so the same codec under
        // another tag is reported.
        if (!codecs.contains(video->codecTag))
            found.push_back(AssetError::unknownCodec);
    }
    if (audio && audio->codecName != QLatin1String("aac") && !audio->codecName.startsWith(QLatin1String("pcm_")))
        found.push_back(AssetError::audioIssue);
    static const QStringList containers { "mp4", "mov", "m4v" };
    if (!containers.contains(QFileInfo(path).suffix().toLower()))
        found.push_back(AssetError::unknownContainer);
    // `video` is set only when `asset` is, so the asset can be used here without another null
    // test.
    if (video && asset->duration().isNumeric() && asset->duration().seconds() > 10.5) {
        // The first 10.5 s of samples tell: at least one key frame a second is expected there.
        const auto counted = countKeyFrames(path, video->trackID, keyFrameSampleCount(*video));
        // Eight key frames are reported and nine pass. A count that could not be made adds no
        // issue.
        if (counted && counted->keyFrames <= 8)
            found.push_back(AssetError::videoKeyFrameIssue);
    }
    return found;
}
