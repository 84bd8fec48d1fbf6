#pragma once

#include <QString>

#include <optional>

// The issues that the check of a video file can find. The values are stored with the project ("foundIssues")
// and must not change.
enum class AssetError : int {
    notPlayable = 0,
    notReadable = 1,
    notComposable = 2,
    notExportable = 3,
    noPreciseDurationAndTiming = 4,
    unknownContainer = 5,
    unknownCodec = 6,
    videoKeyFrameIssue = 7,
    audioIssue = 8,
    videoIssue = 9,
    videoLowFrameRate = 10,
};

// The issue of a stored code; nothing outside 0 ... 10.
std::optional<AssetError> assetErrorFromCode(long long code);
QString localizedDescription(AssetError error);
