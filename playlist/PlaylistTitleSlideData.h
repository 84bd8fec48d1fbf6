#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

#include <optional>

// The content of a title slide: its texts and picture. The picture's file in the package's "titleSlides" folder is
// named by the MD5 digest of its PNG data; `importImageMD5` keeps that name when the file was not there to load.
struct PlaylistTitleSlideData {
    bool isPreview = false;
    QString title;
    QString subtitle;
    QString text;
    std::optional<QImage> image;
    std::optional<QString> importImageMD5;

    // {"title", "subtitle", "text"} plus "image", the picture's digest, when there is a picture.
    QVariantMap dictionary() const;
    // The "image" digest names `titleSlidesFolder`/digest.png; when that loads it is the picture, otherwise the
    // digest is kept. A digest that is not 32 hexadecimal digits names no file.
    static PlaylistTitleSlideData fromDictionary(const QVariantMap& dictionary, const QString& titleSlidesFolder);

    // The same texts and picture, not a preview, no digest kept.
    PlaylistTitleSlideData copy() const;
    // The content shown while a layout is designed: "Title", "Subtitle", a sample paragraph and a framed picture.
    // Made once and shared; editors copy it before they change anything.
    static const PlaylistTitleSlideData& makePlaceholder();
};

// The digest that names a picture's file: the MD5 of its PNG data; nothing when it gives no PNG data.
std::optional<QString> pictureDigest(const QImage& image);
// True for 32 hexadecimal digits: the only texts from which a file path is built.
bool isPictureDigest(const QString& text);
