/*
 * Converts a title-slide style to and from its dictionary form and derives colours, pictures,
 * previews and digests from it. Picture bytes from outside pass through decodePicture, which
 * enforces the size bounds, and are stored again as PNG. The getters take a const style yet fill
 * its cache: bytes become a decoded picture, and from this come the preview and the digest. The
 * cache does not notice a change of the bytes, so pictures have to be replaced through the
 * setters, which reset the entries derived from the old one.
 */
#include "playlist/PlaylistTitleSlideStyle.h"

#include "platform/ImageLayer.h"
#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlideFontSize.h"
#include "services/ColorExtensions.h"
#include "services/ImageExtensions.h"
#include "services/PackageFiles.h"
#include "services/VariantExtensions.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPainter>

namespace {

// An unset colour becomes a null string, so its key still stands in the dictionary.
QString styleHex(const std::optional<QColor>& color)
{
    return color ? hexString(*color) : QString();
}

// The stored bytes are decoded and encoded again instead of being passed on, so what gets embedded
// is PNG whatever the bytes were. Bytes that do not decode give nothing, and the key is then left
// out.
std::optional<QString> embeddedPicture(const QByteArray& data)
{
    const auto picture = PlaylistTitleSlideStyle::decodePicture(data);
    return picture ? base64PNG(*picture) : std::nullopt;
}

// The PNG data of a picture read from outside, or empty when it does not decode (a picture without PNG data clears
// the attribute likewise).
std::optional<QByteArray> storedPicture(const QByteArray& encoded)
{
    const auto picture = PlaylistTitleSlideStyle::decodePicture(encoded);
    if (!picture)
        return std::nullopt;
    return pngData(*picture).value_or(QByteArray());
}

std::optional<QByteArray> pictureFile(const QString& folder, const QString& digest)
{
    // The digest becomes a file name, so its form is checked before the path is built; a text with
    // path separators gets no further. For the folder "Show/slides" the file is
    // "Show/slides/<digest>.png" and the read is bound to "Show".
    if (folder.isEmpty() || !isPictureDigest(digest))
        return std::nullopt;
    // The folder lies in its package, which the picture may not leave.
    return PackageFiles::readBytes(QDir(folder).filePath(digest + ".png"), QFileInfo(folder).absolutePath(),
        PlaylistTitleSlideStyle::maximumPictureBytes);
}

// The cache has three states: unset means not tried yet, a null image means tried and failed, and
// anything else is the picture. The null image keeps broken bytes from being decoded again on each
// call. Empty data returns before the cache is touched.
std::optional<QImage> cachedPicture(const QByteArray& data, std::optional<QImage>& cache)
{
    if (data.isEmpty())
        return std::nullopt;
    if (!cache)
        cache = PlaylistTitleSlideStyle::decodePicture(data).value_or(QImage());
    if (cache->isNull())
        return std::nullopt;
    return cache;
}

// A digest already in the cache wins, even when there is no picture: initFromDictionary puts one
// there for a file it could not read. Without either, nothing is cached, so a picture set later
// still gets its digest.
std::optional<QString> cachedDigest(const std::optional<QImage>& picture, std::optional<QString>& cache)
{
    if (cache)
        return cache;
    if (!picture)
        return std::nullopt;
    cache = pictureDigest(*picture);
    return cache;
}

} // namespace

// Also the starting point of duplicate and initFromDictionary, so a value changed here changes
// what they fall back to.
PlaylistTitleSlideConfiguration PlaylistTitleSlideStyle::makeDefault()
{
    PlaylistTitleSlideConfiguration style;
    style.backgroundColor = QColor(Qt::black);
    style.titleColor = QColor(Qt::white);
    style.subtitleColor = QColor(Qt::white);
    style.textColor = QColor(Qt::white);
    style.font = QString::fromLatin1(defaultFont);
    style.marginLeft = 5;
    style.marginRight = 5;
    style.marginTop = 5;
    style.marginBottom = 5;
    style.textFontSize = QStringLiteral("medium");
    style.logoPosition = QStringLiteral("topRight");
    return style;
}

// Neither the id nor the cache is taken over. The copy decodes its pictures anew, and a digest
// that stands only in the cache, without picture bytes, is not carried along. A style with its
// logo at "bottomLeft" gives a copy with "topRight".
PlaylistTitleSlideConfiguration PlaylistTitleSlideStyle::duplicate(const PlaylistTitleSlideConfiguration& style)
{
    PlaylistTitleSlideConfiguration copy = makeDefault();
    copy.font = style.font;
    copy.textColor = style.textColor;
    copy.titleColor = style.titleColor;
    copy.subtitleColor = style.subtitleColor;
    copy.backgroundColor = style.backgroundColor;
    copy.backgroundImage = style.backgroundImage;
    copy.logo = style.logo;
    copy.marginLeft = style.marginLeft;
    copy.marginRight = style.marginRight;
    copy.marginTop = style.marginTop;
    copy.marginBottom = style.marginBottom;
    copy.textFontSize = style.textFontSize;
    return copy;
}

// With digests the pictures are merely named; putting the files in place is left to the caller. A
// cached digest is written even if its picture could not be read, whereas embedding leaves such a
// picture out.
QVariantMap PlaylistTitleSlideStyle::dictionary(const PlaylistTitleSlideConfiguration& style, bool embedImages)
{
    // Null strings are replaced by empty ones, so the font and the size are present as real
    // strings.
    QVariantMap result { { "font", style.font.isNull() ? QString("") : style.font },
        { "textColor", styleHex(style.textColor) }, { "titleColor", styleHex(style.titleColor) },
        { "subtitleColor", styleHex(style.subtitleColor) }, { "backgroundColor", styleHex(style.backgroundColor) },
        { "marginLeft", double(style.marginLeft) }, { "marginRight", double(style.marginRight) },
        { "marginTop", double(style.marginTop) }, { "marginBottom", double(style.marginBottom) },
        { "textFontSize", style.textFontSize.isNull() ? QString("") : style.textFontSize } };
    // Without it a copy of the slide in another package would lose its corner.
    if (isLogoCorner(style.logoPosition))
        result.insert("logoPosition", style.logoPosition);
    if (embedImages) {
        if (const auto picture = embeddedPicture(style.backgroundImage))
            result.insert("backgroundImage", *picture);
        if (const auto picture = embeddedPicture(style.logo))
            result.insert("logo", *picture);
    } else {
        if (const auto digest = backgroundImageMD5(style))
            result.insert("backgroundImageMD5", *digest);
        if (const auto digest = logoMD5(style))
            result.insert("logoMD5", *digest);
    }
    return result;
}

PlaylistTitleSlideConfiguration PlaylistTitleSlideStyle::initFromDictionary(
    const QVariantMap& dictionary, bool embedImages, const QString& titleSlidesFolder)
{
    // Starting from the defaults lets each step below simply skip a value it cannot use.
    PlaylistTitleSlideConfiguration style = makeDefault();
    // The corner is taken only from the key: a record without one is written back without one.
    style.logoPosition.clear();
    // The type is compared exactly, without conversion: a number under "font" is ignored and not
    // turned into text.
    if (const QVariant font = dictionary.value("font"); font.typeId() == QMetaType::QString)
        style.font = font.toString().isNull() ? QString("") : font.toString();
    const std::pair<const char*, std::optional<QColor>*> colors[]
        = { { "textColor", &style.textColor }, { "titleColor", &style.titleColor },
              { "subtitleColor", &style.subtitleColor }, { "backgroundColor", &style.backgroundColor } };
    for (const auto& [key, field] : colors) {
        const QVariant value = dictionary.value(key);
        if (value.typeId() != QMetaType::QString)
            continue;
        // A string that is no colour leaves the default standing, for instance white for
        // "titleColor".
        if (const auto color = fromHex(value.toString()))
            *field = *color;
    }
    if (const QVariant size = dictionary.value("textFontSize");
        size.typeId() == QMetaType::QString && isTitleSlideFontSize(size.toString()))
        style.textFontSize = size.toString();
    const QVariant top = dictionary.value("marginTop");
    const QVariant bottom = dictionary.value("marginBottom");
    const QVariant right = dictionary.value("marginRight");
    const QVariant left = dictionary.value("marginLeft");
    // The margins are taken together or not at all: with "marginTop" 10 and no "marginLeft", the
    // four of them stay at 5.
    if (isNumberValue(top) && isNumberValue(bottom) && isNumberValue(right) && isNumberValue(left)) {
        style.marginTop = top.toFloat();
        style.marginBottom = bottom.toFloat();
        style.marginRight = right.toFloat();
        style.marginLeft = left.toFloat();
    }
    if (const QVariant corner = dictionary.value("logoPosition");
        corner.typeId() == QMetaType::QString && isLogoCorner(corner.toString()))
        style.logoPosition = corner.toString();
    const std::pair<const char*, QByteArray*> pictures[]
        = { { "backgroundImage", &style.backgroundImage }, { "logo", &style.logo } };
    if (embedImages) {
        for (const auto& [key, field] : pictures) {
            const QVariant value = dictionary.value(key);
            if (value.typeId() != QMetaType::QString)
                continue;
            // Decoding stops at the first bad character, so damaged base64 skips the picture
            // instead of yielding a part of it.
            const auto decoded
                = QByteArray::fromBase64Encoding(value.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
            if (!decoded)
                continue;
            if (const auto png = storedPicture(*decoded))
                *field = *png;
        }
        return style;
    }
    // Without a folder the digest keys are not looked at, so the style has neither pictures nor
    // remembered digests.
    if (titleSlidesFolder.isEmpty())
        return style;
    const std::tuple<const char*, QByteArray*, std::optional<QString>*> named[]
        = { { "backgroundImageMD5", &style.backgroundImage, &style.cache.backgroundImageMD5 },
              { "logoMD5", &style.logo, &style.cache.logoMD5 } };
    // The digest goes straight into the cache and is not worked out from the picture. An
    // unreadable file leaves the bytes empty but still keeps its name, and backgroundImageMD5 or
    // logoMD5 then returns that name.
    for (const auto& [key, field, digest] : named) {
        const QVariant value = dictionary.value(key);
        if (value.typeId() != QMetaType::QString || !isPictureDigest(value.toString()))
            continue;
        if (const auto file = pictureFile(titleSlidesFolder, value.toString())) {
            if (const auto png = storedPicture(*file))
                *field = *png;
        }
        // The name stays, so that writing the style again names the same file.
        *digest = value.toString();
    }
    return style;
}

// Points at the colour for the element first, so that the fallback to white for an unset or
// invalid one is written once for the three text kinds.
QColor PlaylistTitleSlideStyle::textColors(
    const PlaylistTitleSlideConfiguration& style, PlaylistTitleSlideLayoutType type)
{
    const std::optional<QColor>* color = nullptr;
    switch (type) {
    case PlaylistTitleSlideLayoutType::Title:
        color = &style.titleColor;
        break;
    case PlaylistTitleSlideLayoutType::Subtitle:
        color = &style.subtitleColor;
        break;
    case PlaylistTitleSlideLayoutType::Text:
        color = &style.textColor;
        break;
    default:
        return QColor(Qt::yellow);
    }
    return *color && (*color)->isValid() ? **color : QColor(Qt::white);
}

QColor PlaylistTitleSlideStyle::backgroundColor(const PlaylistTitleSlideConfiguration& style)
{
    return style.backgroundColor && style.backgroundColor->isValid() ? *style.backgroundColor : QColor(Qt::black);
}

// The comparison is exact and case-sensitive: "TopRight" is no corner.
bool PlaylistTitleSlideStyle::isLogoCorner(const QString& text)
{
    return text == QLatin1String("topLeft") || text == QLatin1String("topRight") || text == QLatin1String("bottomLeft")
        || text == QLatin1String("bottomRight");
}

QString PlaylistTitleSlideStyle::logoCorner(const PlaylistTitleSlideConfiguration& style)
{
    return isLogoCorner(style.logoPosition) ? style.logoPosition : QStringLiteral("topRight");
}

// The single way from bytes to a picture here, for stored styles, embedded data and files alike,
// so the bounds apply to each of them.
std::optional<QImage> PlaylistTitleSlideStyle::decodePicture(const QByteArray& data)
{
    if (data.isEmpty() || data.size() > maximumPictureBytes)
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked for before the pixels are read, so a small file that declares huge
    // dimensions is refused without allocating them. A side of 16384 still passes, 16385 does not.
    // A format whose reader reports no size is refused too.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > maximumPictureSide || size.height() > maximumPictureSide)
        return std::nullopt;
    QImage picture;
    if (!reader.read(&picture) || picture.isNull())
        return std::nullopt;
    return picture;
}

std::optional<QImage> PlaylistTitleSlideStyle::backgroundPicture(const PlaylistTitleSlideConfiguration& style)
{
    return cachedPicture(style.backgroundImage, style.cache.backgroundPicture);
}

std::optional<QImage> PlaylistTitleSlideStyle::logoPicture(const PlaylistTitleSlideConfiguration& style)
{
    return cachedPicture(style.logo, style.cache.logoPicture);
}

std::optional<QImage> PlaylistTitleSlideStyle::previewBackgroundImage(const PlaylistTitleSlideConfiguration& style)
{
    if (style.cache.previewBackgroundImage)
        return style.cache.previewBackgroundImage;
    const auto picture = backgroundPicture(style);
    if (!picture)
        return std::nullopt;
    QImage preview(previewWidth, previewHeight, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory; the fill clears it, so the area the fitted picture
    // does not cover stays transparent.
    preview.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is copied into the cache and returned;
        // QImage copies share their pixels, so painting must be over by then.
        QPainter painter(&preview);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(
            ImageLayer::aspectFitted(picture->size(), QRectF(0, 0, previewWidth, previewHeight)), *picture);
    }
    style.cache.previewBackgroundImage = preview;
    return preview;
}

// A logo that cannot be decoded leaves the preview unset, but asking again costs little, as
// logoPicture remembers the failure.
std::optional<QImage> PlaylistTitleSlideStyle::previewLogo(const PlaylistTitleSlideConfiguration& style)
{
    if (style.cache.previewLogo)
        return style.cache.previewLogo;
    const auto picture = logoPicture(style);
    if (!picture)
        return std::nullopt;
    style.cache.previewLogo = resizedToFit(*picture, QSizeF(previewLogoSide, previewLogoSide));
    return style.cache.previewLogo;
}

std::optional<QString> PlaylistTitleSlideStyle::backgroundImageMD5(const PlaylistTitleSlideConfiguration& style)
{
    return cachedDigest(backgroundPicture(style), style.cache.backgroundImageMD5);
}

std::optional<QString> PlaylistTitleSlideStyle::logoMD5(const PlaylistTitleSlideConfiguration& style)
{
    return cachedDigest(logoPicture(style), style.cache.logoMD5);
}

// No picture and a picture that cannot be encoded both leave empty bytes. The cache entries must
// go along with them: an old digest left behind would win in cachedDigest and name the new picture
// wrongly.
void PlaylistTitleSlideStyle::setBackgroundImage(
    PlaylistTitleSlideConfiguration& style, const std::optional<QImage>& picture)
{
    style.backgroundImage = picture ? pngData(*picture).value_or(QByteArray()) : QByteArray();
    style.cache.backgroundPicture.reset();
    style.cache.previewBackgroundImage.reset();
    style.cache.scaledBackground = QImage();
    // Named by the picture as it reads back, as every reader names it.
    style.cache.backgroundImageMD5.reset();
}

// Follows setBackgroundImage, with the three cache entries that belong to the logo.
void PlaylistTitleSlideStyle::setLogo(PlaylistTitleSlideConfiguration& style, const std::optional<QImage>& picture)
{
    style.logo = picture ? pngData(*picture).value_or(QByteArray()) : QByteArray();
    style.cache.logoPicture.reset();
    style.cache.previewLogo.reset();
    style.cache.logoMD5.reset();
}
