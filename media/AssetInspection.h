#pragma once

#include "media/MediaTrack.h"

#include <QString>

#include <optional>

// What the health check of a video file asks of the file itself, beyond its tracks.

// The five properties a check tests first, in the order it tests them.
struct AssetCapabilities {
    bool playable = false; // the file opens as media
    bool readable = false; // a decoder exists for its main track (video, else audio)
    bool composable = false; // that track knows its time range
    bool exportable = false; // FFmpeg can write that container again
    bool preciseTiming = false; // a known duration and a seek index of the main track
};
// Nothing when the file is gone.
std::optional<AssetCapabilities> inspectCapabilities(const QString& path);

// The track's format as media type and subtype, "vide/avc1", "soun/aac": the container's tag for video (hvc1 or
// hev1 as tagged), else by codec (avc1, hvc1, mp4v ...); "aac" and "lpcm" for audio, else its tag. Empty for
// other tracks and codecs without a name.
QString formatDescriptionText(const MediaTrack& track);

struct LeadingKeyFrames {
    long long samples = 0;
    long long keyFrames = 0;
};
// Key frames among the first `maximumSamples` packets of one stream, read without decoding; nothing when the
// file cannot be opened or has no such stream.
std::optional<LeadingKeyFrames> countLeadingKeyFrames(const QString& path, int streamIndex, long long maximumSamples);
