/*
 * Builds a title slide as a layer tree from three sources: the layout's elements, the shared style
 * and the slide's content. makeLayer is the centre: renderImage paints its tree into a picture,
 * and cachedThumbnail calls renderImage when its cache has no match. The cache and the render
 * counter are shared by the whole process, while the scaled background is kept in the style.
 * Layouts read from and write to dictionaries, but the slide's content is not part of them.
 */
#include "playlist/PlaylistTitleSlideLayout.h"

#include "platform/ImageLayer.h"
#include "platform/LayerRenderer.h"
#include "platform/ShapeLayer.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/TitleSlideTextLayer.h"
#include "services/ColorExtensions.h"

#include <QCache>
#include <QColorSpace>
#include <QJsonDocument>
#include <QPainter>

#include <atomic>
#include <cmath>

namespace {

std::atomic<int> titleSlideRenders { 0 };

// Thumbnails of the slides shown lately, by what they show.
QCache<QByteArray, QImage>& thumbnailCache()
{
    // Entries are inserted at the default cost of 1, so 512 counts pictures and not bytes. At 192
    // x 108 with 4 bytes a pixel, a full cache holds about 42 MB. The least recently used go
    // first.
    static QCache<QByteArray, QImage> cache(512);
    return cache;
}

QString contentText(const PlaylistTitleSlideData& data, PlaylistTitleSlideLayoutType type)
{
    switch (type) {
    case PlaylistTitleSlideLayoutType::Title:
        return data.title;
    case PlaylistTitleSlideLayoutType::Subtitle:
        return data.subtitle;
    default:
        return data.text;
    }
}

// The background picture at the size it fills `box` with, scaled once per size.
QImage scaledTitleSlideBackground(
    const PlaylistTitleSlideConfiguration& style, const QImage& picture, const QSizeF& box)
{
    // One scaled copy is kept per style and checked by size alone, so it holds good only while the
    // style's picture stays the same. Two sizes used in turn scale again at each change. An empty
    // fitted size returns the picture unscaled.
    const QSize fitted = ImageLayer::aspectFitted(picture.size(), QRectF(QPointF(0, 0), box)).size().toSize();
    if (fitted.isEmpty() || fitted == picture.size())
        return picture;
    QImage& cached = style.cache.scaledBackground;
    if (cached.size() != fitted)
        cached = picture.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return cached;
}

} // namespace

// A null config becomes a default style, so m_config is never null and the other methods
// dereference it without a test.
PlaylistTitleSlideLayout::PlaylistTitleSlideLayout(QString name, std::vector<PlaylistTitleSlideLayoutItem> items,
    std::shared_ptr<PlaylistTitleSlideConfiguration> config)
    : m_name(std::move(name))
    , m_items(std::move(items))
    , m_config(config ? std::move(config) : std::make_shared<PlaylistTitleSlideConfiguration>())
{
}

QVariantMap PlaylistTitleSlideLayout::dictionary(bool embedImages) const
{
    QVariantList items;
    for (const auto& item : m_items)
        items.append(item.dictionary());
    return { { "name", m_name }, { "config", PlaylistTitleSlideStyle::dictionary(*m_config, embedImages) },
        { "items", items } };
}

std::shared_ptr<PlaylistTitleSlideLayout> PlaylistTitleSlideLayout::initFromDictionary(
    const QVariantMap& dictionary, const QString& titleSlidesFolder)
{
    const QVariant name = dictionary.value("name");
    const QVariant config = dictionary.value("config");
    const QVariant items = dictionary.value("items");
    // The type ids must match exactly, with no conversion: a number as the name refuses the
    // layout.
    if (name.typeId() != QMetaType::QString || config.typeId() != QMetaType::QVariantMap
        || items.typeId() != QMetaType::QVariantList)
        return nullptr;
    const QVariantList entries = items.toList();
    std::vector<PlaylistTitleSlideLayoutItem> elements;
    for (const QVariant& entry : entries) {
        // An entry that is no dictionary refuses the whole layout, whereas a dictionary that does
        // not read as an element is merely left out below.
        if (entry.typeId() != QMetaType::QVariantMap)
            return nullptr;
        if (auto element = PlaylistTitleSlideLayoutItem::initFromDictionary(entry.toMap()))
            elements.push_back(std::move(*element));
    }
    auto style = std::make_shared<PlaylistTitleSlideConfiguration>(
        PlaylistTitleSlideStyle::initFromDictionary(config.toMap(), false, titleSlidesFolder));
    return std::make_shared<PlaylistTitleSlideLayout>(name.toString(), std::move(elements), std::move(style));
}

// The root holds the background, the margins layer and the logo; texts and the slide's picture are
// children of the margins layer. Each call points item.layer at its own tree, even though the
// method is const. That pointer is weak, so whoever hit-tests must keep the returned root alive.
std::shared_ptr<Layer> PlaylistTitleSlideLayout::makeLayer(
    const PlaylistTitleSlideData& data, bool showMargins, bool thumbnail, const QSizeF& size) const
{
    const PlaylistTitleSlideConfiguration& style = *m_config;
    const double width = size.width();
    const double height = size.height();
    auto root = ImageLayer::make();
    root->setFrame(QRectF(0, 0, width, height));
    root->backgroundColor = PlaylistTitleSlideStyle::backgroundColor(style);
    const auto background = thumbnail ? PlaylistTitleSlideStyle::previewBackgroundImage(style)
                                      : PlaylistTitleSlideStyle::backgroundPicture(style);
    if (background) {
        // Thumbnails bypass the scaled copy, so drawing rows does not displace the one made for a
        // full-size slide.
        root->contents = thumbnail ? *background : scaledTitleSlideBackground(style, *background, size);
        root->contentsGravity = ImageLayer::Gravity::resizeAspect;
    }

    // Margins are stored in percent as 32-bit floats: divided there, then widened.
    const double left = double(style.marginLeft / 100.0f);
    const double right = double(style.marginRight / 100.0f);
    const double top = double(style.marginTop / 100.0f);
    const double bottom = double(style.marginBottom / 100.0f);
    auto margins = ShapeLayer::make();
    // The origin is bottom left, so y starts at the bottom margin. With all margins at 12.5, a
    // 1920 x 1080 slide gives (240, 135, 1440, 810). Opposite margins must add up to less than 100
    // or no area is left.
    margins->setFrame(QRectF(width * left, height * bottom, width * (1 - left - right), height * (1 - top - bottom)));
    margins->fillColor = QColor();
    margins->zPosition = 101;
    const QRectF marginBox = margins->bounds();
    if (showMargins) {
        margins->strokeColor = QColor::fromRgbF(0.5, 0.5, 0.5, 0.5);
        margins->lineDashPattern = { 2, 2 };
        margins->lineJoin = Qt::RoundJoin;
        QPainterPath outline;
        outline.addRect(QRectF(0, 0, marginBox.width(), marginBox.height()));
        margins->path = outline;
    }
    // Added even when no outline is shown, as it is the parent that places the texts and the
    // picture.
    root->addSublayer(margins);
    // Elements scale by whole units: a thumbnail with side margins of 5 has an area 172.8 wide,
    // and its elements use 172.
    const double scaleX = std::trunc(marginBox.width());
    const double scaleY = std::trunc(marginBox.height());
    auto elementFrame = [&](const QRectF& rect) {
        return QRectF(rect.x() * scaleX, rect.y() * scaleY, rect.width() * scaleX, rect.height() * scaleY);
    };

    for (const auto& item : m_items) {
        switch (item.type) {
        case PlaylistTitleSlideLayoutType::Title:
        case PlaylistTitleSlideLayoutType::Subtitle:
        case PlaylistTitleSlideLayoutType::Text: {
            const QString text = contentText(data, item.type);
            // An empty text gets no layer at all.
            if (text.isEmpty())
                break;
            auto layer = TitleSlideTextLayer::make();
            if (item.vertical)
                layer->transform = QTransform().rotateRadians(M_PI / 2);
            layer->alignment = TitleSlideTextLayer::alignmentFlags(item.alignment);
            layer->setOuterFrame(elementFrame(item.rect));
            layer->string = text;
            layer->foregroundColor = PlaylistTitleSlideStyle::textColors(style, item.type);
            layer->fontFamilyName
                = style.font.isNull() ? QString::fromLatin1(PlaylistTitleSlideStyle::defaultFont) : style.font;
            // Titles and subtitles keep the layer's own default; the size class applies to body
            // text alone.
            if (item.type == PlaylistTitleSlideLayoutType::Text)
                layer->textFontSize = titleSlideFontSize(style.textFontSize);
            layer->type = item.type;
            // Within the margins layer, texts rank at 101 over the picture at 100. The logo, at
            // 99, ranks below the margins layer itself.
            layer->zPosition = 101;
            item.layer = layer;
            margins->addSublayer(layer);
            // Comes last, once the text, font, size class and frame it has to fit are set.
            layer->fitText();
            break;
        }
        case PlaylistTitleSlideLayoutType::Logo: {
            const auto picture
                = thumbnail ? PlaylistTitleSlideStyle::previewLogo(style) : PlaylistTitleSlideStyle::logoPicture(style);
            // The height is the divisor below, so an empty picture must stop here.
            if (!picture || picture->height() <= 0)
                break;
            const double aspect = double(picture->width()) / picture->height();
            // The height is a fraction of the slide's: 0.15 for a nearly square logo, 0.2 for a
            // tall one and 0.1 for a wide one. Dividing by 16/9 turns it into a fraction of the
            // width, which is exact on a 16:9 slide. A 400 x 200 logo gives h 0.1 and w 0.1125, or
            // 216 x 108 on 1920 x 1080. At the cap of 0.3, resizeAspect keeps the proportions.
            const double h = aspect > 0.9 && aspect < 1.1 ? 0.15 : (aspect <= 0.9 ? 0.2 : 0.1);
            const double w = std::min(0.3, h * aspect / (16.0 / 9.0));
            const QString corner = PlaylistTitleSlideStyle::logoCorner(style);
            // A corner that does not end in "Left" goes right, and one that does not start with
            // "top" goes to the bottom. The logo above would sit at (1646.4, 918) for "topRight".
            const double x = corner.endsWith(QLatin1String("Left")) ? 0.03 : 0.97 - w;
            const double y = corner.startsWith(QLatin1String("top")) ? 0.95 - h : 0.05;
            const double slideWidth = std::trunc(width);
            const double slideHeight = std::trunc(height);
            auto layer = ImageLayer::make();
            layer->setFrame(QRectF(x * slideWidth, y * slideHeight, w * slideWidth, h * slideHeight));
            layer->contents = *picture;
            layer->contentsGravity = ImageLayer::Gravity::resizeAspect;
            layer->zPosition = 99;
            item.layer = layer;
            root->addSublayer(layer);
            break;
        }
        // This element draws nothing, since the margins come from the style.
        case PlaylistTitleSlideLayoutType::Margins:
            break;
        case PlaylistTitleSlideLayoutType::Image: {
            if (!data.image || data.image->isNull())
                break;
            auto layer = ImageLayer::make();
            layer->setFrame(elementFrame(item.rect));
            layer->contents = *data.image;
            layer->contentsGravity = ImageLayer::Gravity::resizeAspect;
            layer->zPosition = 100;
            if (data.isPreview) {
                // The placeholder's frame shows on dark and light backgrounds alike.
                const bool dark = brightness(PlaylistTitleSlideStyle::backgroundColor(style)) < 0.5;
                layer->backgroundColor = dark ? QColor::fromRgbF(1, 1, 1, 0.1) : QColor::fromRgbF(0, 0, 0, 0.1);
            }
            item.layer = layer;
            margins->addSublayer(layer);
            break;
        }
        }
    }
    return root;
}

std::optional<QImage> PlaylistTitleSlideLayout::renderImage(const PlaylistTitleSlideData& data, bool thumbnail) const
{
    const QSize size = thumbnail ? QSize(thumbnailWidth, thumbnailHeight) : QSize(imageWidth, imageHeight);
    const auto root = makeLayer(data, false, thumbnail, size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation as a null image, which cannot be painted on.
    if (image.isNull())
        return std::nullopt;
    image.setColorSpace(QColorSpace::SRgb);
    // A new QImage holds undefined pixels, so it is cleared before painting.
    image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is handed out.
        QPainter painter(&image);
        LayerRenderer::render(painter, *root, 0, size.height());
    }
    ++titleSlideRenders;
    return image;
}

std::optional<QImage> PlaylistTitleSlideLayout::cachedThumbnail(const PlaylistTitleSlideData& data) const
{
    QVariantMap what = dictionary(false);
    // Put in separately so that moving the logo always changes the key.
    what.insert("logoPosition", m_config->logoPosition);
    // isPreview belongs to the key because it adds a tint behind the picture. cacheKey changes
    // when the pixels are modified, which spares hashing them; equal pictures loaded separately
    // still count as different.
    what.insert("content",
        QVariantMap { { "title", data.title }, { "subtitle", data.subtitle }, { "text", data.text },
            { "image", data.image ? QString::number(data.image->cacheKey()) : QString() },
            { "isPreview", data.isPreview } });
    // QVariantMap keeps its keys sorted, so equal content gives equal bytes.
    const QByteArray key = QJsonDocument::fromVariant(what).toJson(QJsonDocument::Compact);
    auto& cache = thumbnailCache();
    // The cache owns the object and may delete it at a later insert, so a copy is returned and not
    // the pointer.
    if (const QImage* found = cache.object(key))
        return *found;
    auto image = renderImage(data, true);
    // A failed rendering is not stored, so the next call tries again. The cache takes ownership of
    // the new image.
    if (image)
        cache.insert(key, new QImage(*image));
    return image;
}

int PlaylistTitleSlideLayout::renderCount()
{
    return titleSlideRenders.load();
}
