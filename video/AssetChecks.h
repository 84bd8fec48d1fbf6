#pragma once

#include "video/AssetError.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class MediaAsset;
struct MediaTrack;
class SerialQueue;

// The health check of a video file: whether it plays, reads and has precise timing (at most the first of
// these that fails), then a low frame rate, a codec, sound format or container that other tools may not take,
// and, for videos longer than 10.5 s, too few key frames in their first 10.5 s (at least one a second
// is expected), read from the start of the file only.
class AssetChecks {
public:
    // On the serial queue "com.Quorlane.AVAsset.checkIssues"; `completion` runs on that queue.
    static void checkIssues(const QString& path, std::function<void(std::vector<AssetError>)> completion);
    // On the calling thread. `asset` may be null (the file is opened then).
    static std::vector<AssetError> issues(const QString& path, std::shared_ptr<const MediaAsset> asset = nullptr);
    static SerialQueue& checkQueue();
    // Samples of `video` read from the start for the key-frame check: about 10.5 s of them.
    static long long keyFrameSampleCount(const MediaTrack& video);
};
