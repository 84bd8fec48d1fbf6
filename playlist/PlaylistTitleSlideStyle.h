#pragma once

#include "playlist/PlaylistTitleSlideLayoutType.h"
#include "services/PlaylistTitleSlideConfiguration.h"

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// The dictionary form, the colours and the pictures of a title-slide style (`PlaylistTitleSlideConfiguration`).
// The style's pictures are decoded once and kept in its cache; replacing a picture goes through the setters here,
// which clear what was worked out of the old one. Main thread only.
class PlaylistTitleSlideStyle {
public:
    PlaylistTitleSlideStyle() = delete;

    static constexpr const char* defaultFont = "SFPro-Thin";
    // Bounds on a picture read from a style, a file or a package.
    static constexpr qint64 maximumPictureBytes = 64LL * 1024 * 1024;
    static constexpr int maximumPictureSide = 16384;
    static constexpr int previewWidth = 192;
    static constexpr int previewHeight = 108;
    static constexpr int previewLogoSide = 25;

    // A new style as a new stored one starts: black, white texts, the default font, 5 % margins, medium body text,
    // the logo top right.
    static PlaylistTitleSlideConfiguration makeDefault();
    // A stored copy of the style's values and pictures, not of its logo corner (which a new style starts with).
    static PlaylistTitleSlideConfiguration duplicate(const PlaylistTitleSlideConfiguration& style);

    // The ten fixed keys, the optional "logoPosition", and the pictures: embedded as base64 PNG under
    // "backgroundImage" and "logo", or named by their digests under "backgroundImageMD5" and "logoMD5".
    static QVariantMap dictionary(const PlaylistTitleSlideConfiguration& style, bool embedImages);
    // Values that are missing or of the wrong kind keep the defaults. Without embedded pictures the digests name
    // files in `titleSlidesFolder`; a digest that is not 32 hexadecimal digits names nothing.
    static PlaylistTitleSlideConfiguration initFromDictionary(
        const QVariantMap& dictionary, bool embedImages, const QString& titleSlidesFolder);

    // The colour of a text element (white when unset); yellow for the other kinds.
    static QColor textColors(const PlaylistTitleSlideConfiguration& style, PlaylistTitleSlideLayoutType type);
    // Black when unset.
    static QColor backgroundColor(const PlaylistTitleSlideConfiguration& style);
    // "topLeft", "topRight", "bottomLeft" or "bottomRight"; anything else is "topRight".
    static QString logoCorner(const PlaylistTitleSlideConfiguration& style);
    static bool isLogoCorner(const QString& text);

    // Pictures within the bounds above; nothing for bytes that do not decode.
    static std::optional<QImage> decodePicture(const QByteArray& data);
    static std::optional<QImage> backgroundPicture(const PlaylistTitleSlideConfiguration& style);
    static std::optional<QImage> logoPicture(const PlaylistTitleSlideConfiguration& style);
    // The background fitted into 192 x 108, the logo into 25 x 25, made on first use.
    static std::optional<QImage> previewBackgroundImage(const PlaylistTitleSlideConfiguration& style);
    static std::optional<QImage> previewLogo(const PlaylistTitleSlideConfiguration& style);
    static std::optional<QString> backgroundImageMD5(const PlaylistTitleSlideConfiguration& style);
    static std::optional<QString> logoMD5(const PlaylistTitleSlideConfiguration& style);

    // Store the picture's PNG data (none clears it) and drop what was worked out of the old picture.
    static void setBackgroundImage(PlaylistTitleSlideConfiguration& style, const std::optional<QImage>& picture);
    static void setLogo(PlaylistTitleSlideConfiguration& style, const std::optional<QImage>& picture);
};
