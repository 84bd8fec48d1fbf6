#pragma once

#include "media/MediaTime.h"

#include <QImage>

#include <optional>

class MediaAsset;

// Single frames of an asset as pictures, for previews, drag images and the field colours.
class AssetImages {
public:
    // The exact frame shown at `time` (asset time, zero tolerance); nothing when the file gives none.
    static std::optional<QImage> cgImage(const MediaAsset& asset, const MediaTime& time);
    // The frame at `time`, else the "emptyMOV" picture; never a null image.
    static QImage previewImage(const MediaAsset& asset, const MediaTime& time);
    // The picture that stands for a video without a frame to show: a dark 16:9 screen with a film frame.
    static const QImage& emptyMOV();
};
