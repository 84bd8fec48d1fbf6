/*
 * Blurs and darkens a picture everywhere except inside the visible zoom lenses, whose pixels come
 * through unchanged. There are two ways in: `outputImage` works on a copy of a still image with
 * the stored inputs, while `apply` changes a layer's picture in place with the values presented at
 * a given time. Both turn the lenses into holes in picture pixels and pass them to `process`,
 * which saves the holes, filters the whole picture and puts the holes back. Single lens properties
 * are read and written through text keys, and `apply` looks up animated values under those same
 * keys behind the layer's prefix.
 */
#include "drawing/DrawingToolBackgroundFilter.h"

#include "drawing/DrawingObjectZoom.h"
#include "drawing/ImageMat.h"
#include "drawing/ZoomFilter.h"
#include "platform/Layer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The key has the form UUID|property, with the UUID in upper case. `lens` compares it exactly, so
// a key with a lower-case UUID finds nothing.
QString lensKey(const QUuid& uuid, const char* property)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper() + QLatin1Char('|') + QLatin1String(property);
}

// The sRGB curve, from an encoded level to linear light, both 0 to 1; `toEncoded` is its inverse.
double toLinear(double value)
{
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double toEncoded(double value)
{
    return value <= 0.0031308 ? value * 12.92 : 1.055 * std::pow(value, 1 / 2.4) - 0.055;
}

// Colour channels scaled on linear light; alpha stays.
cv::Mat exposureTable(double exposure)
{
    // One entry per byte value with four channels, so `cv::LUT` needs a picture of four 8-bit
    // channels with alpha last.
    cv::Mat table(1, 256, CV_8UC4);
    // Each unit of exposure doubles or halves the light. At -1, level 255 becomes 0.5 in linear
    // light, which encodes to about 0.735 and gives level 188, not 128.
    const double gain = std::exp2(exposure);
    for (int value = 0; value < 256; ++value) {
        const double scaled = toEncoded(std::clamp(toLinear(value / 255.0) * gain, 0.0, 1.0));
        const auto level = uchar(std::clamp(int(std::lround(scaled * 255)), 0, 255));
        table.at<cv::Vec4b>(0, value) = cv::Vec4b(level, level, level, uchar(value));
    }
    return table;
}

} // namespace

DrawingToolBackgroundFilterObjects::DrawingToolBackgroundFilterObjects(
    const std::vector<std::shared_ptr<DrawingObjectZoom>>& objects)
{
    // Null pointers are skipped. Lenses start out hidden, and both rendering paths ignore them
    // until their `visible` value is set.
    for (const auto& zoom : objects) {
        if (zoom)
            items.push_back({ false, zoom->rect(), zoom->zoomShape(), zoom->uniqueID, zoom->lineWidth() });
    }
}

void DrawingToolBackgroundFilter::setDefaults()
{
    inputZoomObjects = DrawingToolBackgroundFilterObjects();
    // Without a canvas size, `outputImage` falls back to the image's size and `apply` to the
    // layer's bounds.
    inputNewRect.reset();
    inputBlur = 0;
    inputDarken = 0;
}

// Splits the key and finds the lens by UUID; `property` is written only on a match. The pointer
// leads into the vector, so it must not be kept across a change to the list.
DrawingToolBackgroundFilterObject* DrawingToolBackgroundFilter::lens(const QString& key, QString& property)
{
    const QStringList pieces = key.split(QLatin1Char('|'), Qt::SkipEmptyParts);
    if (pieces.size() != 2)
        return nullptr;
    for (auto& item : inputZoomObjects.items) {
        if (item.uuid.toString(QUuid::WithoutBraces).toUpper() == pieces[0]) {
            property = pieces[1];
            return &item;
        }
    }
    return nullptr;
}

std::optional<QVariant> DrawingToolBackgroundFilter::value(const QString& key) const
{
    QString property;
    // The cast only lets the non-const lookup be shared; nothing is modified here.
    auto* item = const_cast<DrawingToolBackgroundFilter*>(this)->lens(key, property);
    if (!item)
        return std::nullopt;
    if (property == QLatin1String("rect"))
        return QVariant(item->rect);
    if (property == QLatin1String("lineWidth"))
        return QVariant(item->lineWidth);
    if (property == QLatin1String("visible"))
        return QVariant(item->visible);
    return std::nullopt;
}

// Returns false and leaves the lens as it was when the key is unknown or the value's type doesn't
// fit the property.
bool DrawingToolBackgroundFilter::setValue(const QString& key, const QVariant& value)
{
    QString property;
    auto* item = lens(key, property);
    if (!item)
        return false;
    const int type = value.metaType().id();
    if (property == QLatin1String("rect") && type == QMetaType::QRectF) {
        item->rect = value.toRectF();
        return true;
    }
    // `visible` takes numbers as well as booleans, with 0 meaning hidden; a boolean is refused as
    // a line width.
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int
        || type == QMetaType::LongLong || type == QMetaType::Bool;
    if (property == QLatin1String("lineWidth") && number && type != QMetaType::Bool) {
        item->lineWidth = value.toDouble();
        return true;
    }
    if (property == QLatin1String("visible") && number) {
        item->visible = value.toBool();
        return true;
    }
    return false;
}

void DrawingToolBackgroundFilter::blurAndDarken(cv::Mat& picture, double radius, double exposure)
{
    blurAndDarken(picture, picture, radius, exposure);
}

void DrawingToolBackgroundFilter::blurAndDarken(const cv::Mat& from, cv::Mat& to, double radius, double exposure)
{
    // A radius that rounds to 0, or isn't finite, means no blur.
    const int reach = std::isfinite(radius) ? int(std::lround(radius)) : 0;
    const bool darkens = std::isfinite(exposure) && exposure != 0;
    if (reach > 0) {
        // The box is odd so that it centres on its pixel: radius 5 gives 11 × 11. The reach is
        // capped at the picture's longer side.
        const int size = 2 * std::min(reach, std::max(from.cols, from.rows)) + 1;
        // Repeating the border pixels keeps the picture's edges from fading towards black.
        cv::boxFilter(from, to, -1, cv::Size(size, size), cv::Point(-1, -1), true, cv::BORDER_REPLICATE);
        if (darkens)
            cv::LUT(to, exposureTable(exposure), to);
    } else if (darkens) {
        // With no blur to fill `to`, the table reads straight from the source; with neither
        // effect, the pixels are copied unless both matrices already share them.
        cv::LUT(from, exposureTable(exposure), to);
    } else if (from.data != to.data) {
        from.copyTo(to);
    }
}

void DrawingToolBackgroundFilter::process(
    QImage& picture, const std::vector<Hole>& holes, double radius, double exposure)
{
    // Results are written only through this matrix, so it has to share the picture's memory.
    cv::Mat pixels = imageMat(picture);
    const cv::Rect whole(0, 0, pixels.cols, pixels.rows);
    // The holes keep the picture as it was: kept aside, then put back through their shapes.
    struct Kept {
        cv::Rect area;
        cv::Mat pixels;
        cv::Mat mask;
    };
    std::vector<Kept> kept;
    for (const Hole& hole : holes) {
        const int x0 = int(std::lround(hole.box.left()));
        const int y0 = int(std::lround(hole.box.top()));
        // Each edge is rounded by itself, so 10.4 to 20.6 covers pixels 10 up to but excluding 21.
        // Clipping to the picture keeps the sub-matrix valid for a lens that is partly outside;
        // one wholly outside is dropped.
        const cv::Rect area
            = cv::Rect(x0, y0, int(std::lround(hole.box.right())) - x0, int(std::lround(hole.box.bottom())) - y0)
            & whole;
        if (area.area() <= 0)
            continue;
        // The clone is needed because the filter overwrites these pixels. An empty mask stands for
        // a rectangular hole, restored whole.
        Kept entry { area, pixels(area).clone(), cv::Mat() };
        if (hole.shape == DrawingObjectZoomShape::oval) {
            // Four fractional bits place the ellipse to a sixteenth of a pixel. Its centre is
            // relative to the clipped area but its size comes from the full box, so an oval cut by
            // the picture's edge keeps its shape.
            constexpr int shift = 4;
            constexpr double unit = 1 << shift;
            entry.mask = cv::Mat::zeros(area.size(), CV_8UC1);
            const QPointF centre = hole.box.center();
            cv::ellipse(entry.mask,
                cv::Point(
                    int(std::lround((centre.x() - area.x) * unit)), int(std::lround((centre.y() - area.y) * unit))),
                cv::Size(int(std::lround(hole.box.width() / 2 * unit)), int(std::lround(hole.box.height() / 2 * unit))),
                0, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_8, shift);
        }
        kept.push_back(std::move(entry));
    }
    blurAndDarken(pixels, radius, exposure);
    // Every hole was saved before the filter ran, so overlapping lenses restore the same original
    // pixels in any order.
    for (const Kept& entry : kept) {
        if (entry.mask.empty())
            entry.pixels.copyTo(pixels(entry.area));
        else
            entry.pixels.copyTo(pixels(entry.area), entry.mask);
    }
}

std::optional<QImage> DrawingToolBackgroundFilter::outputImage() const
{
    if (inputImage.isNull())
        return std::nullopt;
    const float blur = float(inputBlur);
    const float darken = float(inputDarken);
    if (blur == 0 && darken == 0)
        return inputImage;
    const QSizeF canvas = inputNewRect ? *inputNewRect : QSizeF(inputImage.size());
    // Canvas y runs upwards and picture rows downwards. For a 1920 × 1080 canvas on a 960 × 540
    // image, y = 0 maps to row 540 and y = 1080 to row 0.
    const QTransform flip(
        inputImage.width() / canvas.width(), 0, 0, -inputImage.height() / canvas.height(), 0, inputImage.height());
    std::vector<Hole> holes;
    for (const auto& item : inputZoomObjects.items) {
        if (item.visible)
            holes.push_back({ ZoomFilter::geometry(item.rect, item.lineWidth, canvas, flip).inner, item.zoomShape });
    }
    // With no lens visible the picture stays wholly unfiltered, whatever the blur and darkening.
    if (holes.empty())
        return inputImage;
    QImage picture = inputImage.copy();
    const double scale = inputImage.width() / canvas.width();
    // Blur is scaled from canvas to picture: 0.1 at half scale gives 0.1 × 100 × 0.5 = 5 pixels.
    // Darkening 0.5 becomes exposure -1, half the light. Negative inputs count as 0.
    process(picture, holes, blur > 0 ? blur * 100 * scale : 0, darken > 0 ? darken * -2 : 0);
    return picture;
}

void DrawingToolBackgroundFilter::apply(QImage& picture, const Context& context) const
{
    const Layer& layer = context.layer;
    const QString prefix = keyPrefix(layer);
    const double time = context.localTime;
    const QSizeF canvas = inputNewRect ? *inputNewRect : layer.bounds().size();
    std::vector<Hole> holes;
    for (const auto& item : inputZoomObjects.items) {
        // The stored value is handed over along with the key, as are those of the other properties
        // below.
        const bool visible
            = layer.presentationVariant(prefix + lensKey(item.uuid, "visible"), item.visible, time).toBool();
        if (!visible)
            continue;
        const QRectF rect = layer.presentationVariant(prefix + lensKey(item.uuid, "rect"), item.rect, time).toRectF();
        const double lineWidth
            = layer.presentationValue(prefix + lensKey(item.uuid, "lineWidth"), item.lineWidth, time);
        holes.push_back({ ZoomFilter::geometry(rect, lineWidth, canvas, context.toPicture).inner, item.zoomShape });
    }
    if (holes.empty())
        return;
    const float blur = float(layer.presentationValue(prefix + QStringLiteral("inputBlur"), inputBlur, time));
    const float darken = float(layer.presentationValue(prefix + QStringLiteral("inputDarken"), inputDarken, time));
    if (blur == 0 && darken == 0)
        return;
    // The absolute value keeps the blur radius positive when the transform mirrors horizontally.
    const double scale = std::abs(context.toPicture.m11());
    process(picture, holes, blur > 0 ? blur * 100 * scale : 0, darken > 0 ? darken * -2 : 0);
}
