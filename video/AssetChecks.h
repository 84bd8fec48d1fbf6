#pragma once

#include "video/AssetError.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class MediaAsset;
class SerialQueue;

// The health check of a video file, one step after another, each adding at most one issue: the first failing
// of plays, reads, composes, exports and precise timing; then a frame rate below 24, a video codec other tools
// may not take, an audio format other than AAC or linear PCM, a container other than mp4/mov/m4v, and, for
// videos longer than 10.5 s, at most 8 key frames in the first 10.5 s of packets.
//
// "Not checked" (nothing) when the asset or its file is gone: nothing may be stored then, so the video is
// checked next time.
class AssetChecks {
public:
    using Completion = std::function<void(std::optional<std::vector<AssetError>>)>;

    // On the serial queue "com.Quorlane.AVAsset.checkIssues", holding the asset weakly; `completion` runs on
    // that queue.
    static void checkIssues(std::weak_ptr<const MediaAsset> asset, Completion completion);
    // On the calling thread.
    static std::optional<std::vector<AssetError>> issues(const MediaAsset& asset);
    // The same for a file, opened here.
    static std::optional<std::vector<AssetError>> issues(const QString& path);
    static SerialQueue& checkQueue();

    // The formats the check accepts.
    static const QStringList& acceptedExtensions();
    static const QStringList& acceptedVideoCodecs();
    static const QStringList& acceptedAudioFormats();
};
