#include "video/AssetChecks.h"

#include "media/AssetInspection.h"
#include "media/FourCharCode.h"
#include "media/MediaAsset.h"
#include "platform/SerialQueue.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cmath>

SerialQueue& AssetChecks::checkQueue()
{
    // Made once, whichever thread asks first.
    static SerialQueue queue("com.Quorlane.AVAsset.checkIssues");
    return queue;
}

const QStringList& AssetChecks::acceptedExtensions()
{
    static const QStringList extensions { "mp4", "mov", "m4v" };
    return extensions;
}

const QStringList& AssetChecks::acceptedVideoCodecs()
{
    static const QStringList codecs { "avc1", "hvc1", "mp4v" };
    return codecs;
}

const QStringList& AssetChecks::acceptedAudioFormats()
{
    // Linear PCM names itself "soun/lpcm", which is not among them: it may not survive an export.
    static const QStringList formats { "soun/aac", "soun/pcm" };
    return formats;
}

void AssetChecks::checkIssues(std::weak_ptr<const MediaAsset> asset, Completion completion)
{
    checkQueue().async([asset = std::move(asset), completion = std::move(completion)] {
        // Checks still queued when the application ends are dropped.
        if (!QCoreApplication::instance())
            return;
        auto strong = asset.lock();
        completion(strong ? issues(*strong) : std::nullopt);
    });
}

std::optional<std::vector<AssetError>> AssetChecks::issues(const QString& path)
{
    auto loaded = MediaAsset::load(path);
    if (loaded)
        return issues(**loaded);
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return std::vector<AssetError> { AssetError::notPlayable };
}

std::optional<std::vector<AssetError>> AssetChecks::issues(const MediaAsset& asset)
{
    const QString& path = asset.path();
    const auto capabilities = inspectCapabilities(path);
    if (!capabilities)
        return std::nullopt;
    std::vector<AssetError> found;

    // 1. Only the first failing property counts.
    if (!capabilities->playable)
        found.push_back(AssetError::notPlayable);
    else if (!capabilities->readable)
        found.push_back(AssetError::notReadable);
    else if (!capabilities->composable)
        found.push_back(AssetError::notComposable);
    else if (!capabilities->exportable)
        found.push_back(AssetError::notExportable);
    else if (!capabilities->preciseTiming)
        found.push_back(AssetError::noPreciseDurationAndTiming);

    // 2. The first video track.
    const std::vector<MediaTrack> videos = asset.tracks(MediaTrack::Kind::Video);
    const MediaTrack* video = videos.empty() ? nullptr : &videos.front();
    if (video) {
        if (video->nominalFrameRate < 24)
            found.push_back(AssetError::videoLowFrameRate);
        QString format = formatDescriptionText(*video);
        format.remove(QStringLiteral("vide/"));
        // A text that is not one four-character code says nothing either way.
        if (fourCharCode(format) && !acceptedVideoCodecs().contains(format))
            found.push_back(AssetError::unknownCodec);
    }

    // 3. The first audio track.
    const std::vector<MediaTrack> audios = asset.tracks(MediaTrack::Kind::Audio);
    if (!audios.empty() && !acceptedAudioFormats().contains(formatDescriptionText(audios.front())))
        found.push_back(AssetError::audioIssue);

    // 4. The container, by the file's extension.
    if (!acceptedExtensions().contains(QFileInfo(path).suffix().toLower()))
        found.push_back(AssetError::unknownContainer);

    // 5. Key frames in the first 10.5 s of packets, never the whole file.
    if (video && asset.duration().isNumeric() && asset.duration().seconds() > 10.5) {
        const auto limit = static_cast<long long>(std::floor(video->nominalFrameRate * 10.5));
        if (const auto counted = countLeadingKeyFrames(path, video->trackID, limit)) {
            if (counted->keyFrames <= 8)
                found.push_back(AssetError::videoKeyFrameIssue);
        }
    }
    return found;
}
