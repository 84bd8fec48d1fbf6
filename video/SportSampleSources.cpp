/*
 * Flattens the angles' videos into pairs of url and used duration in the order of allVideos(),
 * passing over null entries, placeholders and videos without a url.
 */
#include "video/SportSampleSources.h"

#include "video/AngleVideo.h"
#include "video/Angles.h"

std::vector<SportSampleSource> sportSampleSources(const Angles& angles)
{
    std::vector<SportSampleSource> sources;
    for (const auto& video : angles.allVideos()) {
        if (!video || video->fakeVideo || video->url.isEmpty())
            continue;
        sources.push_back({ video->url, video->usedDuration() });
    }
    return sources;
}
