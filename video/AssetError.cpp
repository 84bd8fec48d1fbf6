#include "video/AssetError.h"

#include "platform/Localized.h"

std::optional<AssetError> assetErrorFromCode(long long code)
{
    if (code < 0 || code > static_cast<int>(AssetError::videoLowFrameRate))
        return std::nullopt;
    return static_cast<AssetError>(code);
}

QString localizedDescription(AssetError error)
{
    switch (error) {
    case AssetError::notPlayable:
        return localized("The video cannot be played.", "video issue");
    case AssetError::notReadable:
        return localized("The video cannot be read.", "video issue");
    case AssetError::notComposable:
        return localized("The video cannot be combined with other videos.", "video issue");
    case AssetError::notExportable:
        return localized("The video cannot be exported.", "video issue");
    case AssetError::noPreciseDurationAndTiming:
        return localized("The video has no precise duration and timing.", "video issue");
    case AssetError::unknownContainer:
        return localized("The file type of the video is not supported.", "video issue");
    case AssetError::unknownCodec:
        return localized("The video is encoded in a format that is not supported.", "video issue");
    case AssetError::videoKeyFrameIssue:
        return localized("The video has too few key frames.", "video issue");
    case AssetError::audioIssue:
        return localized("The sound of the video is in a format that is not supported.", "video issue");
    case AssetError::videoIssue:
        return localized("The video has an issue.", "video issue");
    case AssetError::videoLowFrameRate:
        return localized("The frame rate of the video is below 24 frames per second.", "video issue");
    }
    return localized("The video has an issue.", "video issue");
}
