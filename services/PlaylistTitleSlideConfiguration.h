#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QString>

#include <optional>

// What is worked out of a style's pictures and kept in memory only. Records compare equal whatever their caches
// hold; whoever replaces a picture clears its part.
struct PlaylistTitleSlidePictureCache {
    std::optional<QString> backgroundImageMD5;
    std::optional<QString> logoMD5;
    std::optional<QImage> previewBackgroundImage; // 192 x 108
    std::optional<QImage> previewLogo; // within 25 x 25
    // Decoded once: a slide is drawn many times.
    std::optional<QImage> backgroundPicture;
    std::optional<QImage> logoPicture;
    // The background picture scaled for the last size it was drawn at.
    QImage scaledBackground;

    bool operator==(const PlaylistTitleSlidePictureCache&) const { return true; }
};

// The stored style of a title slide. Pictures are kept as their encoded bytes.
struct PlaylistTitleSlideConfiguration {
    qint64 id = 0; // row of the store; 0 until inserted
    std::optional<QColor> backgroundColor;
    std::optional<QColor> titleColor;
    std::optional<QColor> subtitleColor;
    std::optional<QColor> textColor;
    QByteArray backgroundImage;
    QByteArray logo;
    QString font;
    float marginLeft = 0;
    float marginRight = 0;
    float marginTop = 0;
    float marginBottom = 0;
    QString textFontSize;
    QString logoPosition;
    mutable PlaylistTitleSlidePictureCache cache;

    bool operator==(const PlaylistTitleSlideConfiguration&) const = default;
};
