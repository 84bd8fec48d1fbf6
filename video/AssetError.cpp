/*
 * Translates between stored issue codes, AssetError values and the sentences shown for them. Codes
 * from a project go through assetErrorFromCode, which refuses unknown ones, and
 * localizedDescription then gives the text.
 */
#include "video/AssetError.h"

#include "platform/Localized.h"

std::optional<AssetError> assetErrorFromCode(long long code)
{
    // Tested on the full long long, before the cast can narrow it: 4294967296 would otherwise
    // typically turn into 0, which is notPlayable. The upper bound is the last enumerator, so it
    // must move when a value is appended.
    if (code < 0 || code > static_cast<int>(AssetError::videoLowFrameRate))
        return std::nullopt;
    return static_cast<AssetError>(code);
}

QString localizedDescription(AssetError error)
{
    // The English text is its own key and translator comment.
    const auto text = [](const char* english) { return localized(english, english); };
    // Without a default case, compilers can warn when a new enumerator has no text here.
    switch (error) {
    case AssetError::notPlayable:
        return text("The video is marked as not playable.");
    case AssetError::notReadable:
        return text("The video is marked as not readable.");
    case AssetError::notComposable:
        return text("The video is marked as not composable.");
    case AssetError::notExportable:
        return text("The video is marked as not exportable.");
    case AssetError::noPreciseDurationAndTiming:
        return text("The video is missing precise duration and timing.");
    case AssetError::unknownContainer:
        return text("The video container may cause issues during playback.");
    case AssetError::unknownCodec:
        return text("The video codec may cause issues during playback.");
    case AssetError::videoKeyFrameIssue:
        return text("The video is missing at least 1 keyframe per second, this will influence playback and video "
                    "accuracy.");
    case AssetError::audioIssue:
        return text("The audio track may cause issues during playback/export.");
    case AssetError::videoIssue:
        return text("The video track may cause issues during playback/export.");
    case AssetError::videoLowFrameRate:
        return text("The video frame rate is lower than 24fps.");
    }
    // Reached only by a value that matches no enumerator; it gets the same text as videoIssue.
    return text("The video track may cause issues during playback/export.");
}
