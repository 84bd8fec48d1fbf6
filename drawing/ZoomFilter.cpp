/*
 * Magnifies part of a picture into an oval or rectangular lens and paints a ring around it.
 * outputImage and drawLens work on given images with the stored inputs, while apply reads values
 * at the layer's local time and uses one picture as both source and target. Both routes have
 * geometry turn canvas fractions into picture pixels, gather the result in a Lens and pass it to
 * the static render, which writes the enlargement first and the ring over it.
 */
#include "drawing/ZoomFilter.h"

#include "drawing/DrawingObjectZoom.h"
#include "drawing/ImageMat.h"
#include "platform/Layer.h"

#include <QPainter>
#include <QPainterPath>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The enlargement's resampling: bicubic, sharper than bilinear at a quarter of Lanczos's cost over 8 × 8 pixels.
constexpr int zoomInterpolation = cv::INTER_CUBIC;

cv::Rect pixelRect(double left, double top, double right, double bottom)
{
    const int x0 = int(std::lround(left));
    const int y0 = int(std::lround(top));
    return cv::Rect(x0, y0, std::max(0, int(std::lround(right)) - x0), std::max(0, int(std::lround(bottom)) - y0));
}

QPainterPath lensOutline(const QRectF& box, int shape)
{
    QPainterPath outline;
    if (shape == 0)
        outline.addEllipse(box);
    else
        outline.addRect(box);
    return outline;
}

} // namespace

// The input image, line width and line colour are kept.
void ZoomFilter::setDefaults()
{
    inputOriginalRect.reset();
    inputNewRect.reset();
    inputZoomShape.reset();
    inputZoomLevel.reset();
    inputDrawOnOriginal = false;
    inputLineColorAlpha = 1.0;
}

// For a 1000 × 500 canvas on a 2000 × 1000 picture, the rectangle (0.2, 0.2, 0.4, 0.4) is (200,
// 100, 400, 200) on the canvas and, flipped, (400, 400, 800, 400) in the picture. A line width of
// 0.01 becomes 0.01 × 1000 × 2 = 20 pixels, leaving (420, 420, 760, 360) inside.
ZoomFilter::Geometry ZoomFilter::geometry(
    const QRectF& rect, double lineWidth, const QSizeF& canvas, const QTransform& toPixels)
{
    const QRectF lens = rect.normalized();
    const QRectF outer(lens.x() * canvas.width(), lens.y() * canvas.height(), lens.width() * canvas.width(),
        lens.height() * canvas.height());
    Geometry result;
    result.outer = toPixels.mapRect(outer);
    // A negative, infinite or NaN width counts as no border.
    const double width = std::isfinite(lineWidth) ? std::max(0.0, lineWidth) : 0.0;
    result.lineWidth = width * canvas.width() * std::abs(toPixels.m11());
    // At most half the shorter side is taken off, so a very thick border shrinks the inner
    // rectangle to nothing instead of turning it inside out.
    const double inset = std::min(result.lineWidth, std::min(result.outer.width(), result.outer.height()) / 2);
    result.inner = result.outer.adjusted(inset, inset, -inset, -inset);
    return result;
}

void ZoomFilter::render(const QImage& source, QImage& target, const Lens& lens)
{
    cv::Mat to = imageMat(target);
    const cv::Mat from = constImageMat(source);
    const QRectF inner = lens.geometry.inner;
    const double level = DrawingObjectZoom::usableZoomLevel(lens.level);
    const QPointF centre = inner.center();
    const cv::Rect picture(0, 0, to.cols, to.rows);

    // The lens on the picture, then the source area of that part (clipped too), then the lens part it fills.
    const cv::Rect lensPart = pixelRect(inner.left(), inner.top(), inner.right(), inner.bottom()) & picture;
    if (lensPart.area() > 0) {
        // The lens centre is the fixed point of the zoom. With the centre at 200 and level 2, the
        // lens edges 100 and 300 read from 150 and 250.
        const auto toSource = [&](double value, double middle) { return middle + (value - middle) / level; };
        const double sl = std::max(0.0, toSource(lensPart.x, centre.x()));
        const double st = std::max(0.0, toSource(lensPart.y, centre.y()));
        const double sr = std::min(double(from.cols), toSource(lensPart.br().x, centre.x()));
        const double sb = std::min(double(from.rows), toSource(lensPart.br().y, centre.y()));
        const cv::Rect sourcePart = pixelRect(sl, st, sr, sb) & picture;
        // Mapping the rounded, clipped source back shows which part of the lens it can fill. With
        // the centre at -10, level 2 and a visible lens part of 0 to 90, the source would start at
        // -5 and is cut to 0 to 40; that fills 10 to 90, and columns 0 to 9 keep their pixels.
        const auto toLens = [&](double value, double middle) { return middle + (value - middle) * level; };
        const cv::Rect filled = pixelRect(toLens(sourcePart.x, centre.x()), toLens(sourcePart.y, centre.y()),
                                    toLens(sourcePart.br().x, centre.x()), toLens(sourcePart.br().y, centre.y()))
            & lensPart;
        if (sourcePart.area() > 0 && filled.area() > 0) {
            cv::Mat enlarged;
            // The result goes into a separate matrix, which lets source and target be the same
            // picture.
            cv::resize(from(sourcePart), enlarged, filled.size(), 0, 0, zoomInterpolation);
            if (lens.shape == 0) {
                cv::Mat mask = cv::Mat::zeros(filled.size(), CV_8UC1);
                // The ellipse is given in sixteenths of a pixel, so a centre at 50.5 is passed as
                // 808 and is not rounded to a whole pixel.
                constexpr int shift = 4;
                constexpr double unit = 1 << shift;
                // The mask covers just the filled part, so the centre is taken relative to its
                // corner and may lie outside the mask when the lens is clipped.
                const cv::Point middle(
                    int(std::lround((centre.x() - filled.x) * unit)), int(std::lround((centre.y() - filled.y) * unit)));
                const cv::Size axes(
                    int(std::lround(inner.width() / 2 * unit)), int(std::lround(inner.height() / 2 * unit)));
                cv::ellipse(mask, middle, axes, 0, 0, 360, cv::Scalar(255), cv::FILLED, cv::LINE_8, shift);
                enlarged.copyTo(to(filled), mask);
            } else {
                enlarged.copyTo(to(filled));
            }
        }
    }

    if (lens.geometry.lineWidth <= 0 || !lens.lineColor.isValid())
        return;
    QColor ring = lens.lineColor;
    if (lens.shape == 0)
        ring.setAlphaF(float(std::clamp(std::max(lens.lineAlpha, 0.001), 0.0, 1.0)));
    QPainter painter(&target);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath border = lensOutline(lens.geometry.outer, lens.shape);
    border.addPath(lensOutline(inner, lens.shape));
    // Both outlines run the same way round, so the non-zero rule would fill the whole lens and
    // hide the enlargement; odd-even leaves the inner one open.
    border.setFillRule(Qt::OddEvenFill);
    painter.fillPath(border, ring);
}

bool ZoomFilter::drawLens(const QImage& source, QImage& target) const
{
    // Equal sizes are required because render uses one set of pixel coordinates for both images.
    if (source.isNull() || target.size() != source.size() || !inputOriginalRect || !inputZoomLevel || !inputZoomShape
        || !inputLineColor || !inputLineWidth || (*inputZoomShape != 0 && *inputZoomShape != 1))
        return false;
    const QSizeF canvas = inputNewRect ? *inputNewRect : QSizeF(source.size());
    // Canvas fractions are y up; the picture's rows run down. The canvas only scales the fractions.
    const QTransform flip(
        source.width() / canvas.width(), 0, 0, -source.height() / canvas.height(), 0, source.height());
    Lens lens { geometry(*inputOriginalRect, *inputLineWidth, canvas, flip), *inputZoomLevel, *inputZoomShape,
        *inputLineColor, inputLineColorAlpha };
    imageWithMatPixels(target);
    // Opaque pixels read alike in the 32-bit formats.
    const auto opaque32 = [](QImage::Format format) {
        return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    };
    // The enlarged pixels are copied into the target without format conversion, so differing
    // layouts must be matched first.
    if (source.format() != target.format() && !(opaque32(source.format()) && opaque32(target.format()))) {
        const QImage converted = source.convertToFormat(target.format());
        render(converted, target, lens);
    } else {
        render(source, target, lens);
    }
    return true;
}

std::optional<QImage> ZoomFilter::outputImage() const
{
    if (inputImage.isNull())
        return std::nullopt;
    QImage source = inputImage;
    imageWithMatPixels(source);
    QImage target(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (inputDrawOnOriginal)
        target = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    else
        target.fill(Qt::transparent);
    if (!drawLens(source, target))
        return inputImage;
    return target;
}

void ZoomFilter::apply(QImage& picture, const Context& context) const
{
    // The stored inputs must be present even when the layer animates them, as they are
    // dereferenced for the lookups below.
    if (!inputOriginalRect || !inputZoomLevel || !inputZoomShape || !inputLineColor || !inputLineWidth
        || (*inputZoomShape != 0 && *inputZoomShape != 1))
        return;
    const Layer& layer = context.layer;
    const QString prefix = keyPrefix(layer);
    const double time = context.localTime;
    const QRectF rect
        = layer.presentationVariant(prefix + QStringLiteral("inputOriginalRect"), *inputOriginalRect, time).toRectF();
    const double level = layer.presentationValue(prefix + QStringLiteral("inputZoomLevel"), *inputZoomLevel, time);
    const double width = layer.presentationValue(prefix + QStringLiteral("inputLineWidth"), *inputLineWidth, time);
    const QColor color
        = layer.presentationVariant(prefix + QStringLiteral("inputLineColor"), *inputLineColor, time).value<QColor>();
    const double alpha
        = layer.presentationValue(prefix + QStringLiteral("inputLineColorAlpha"), inputLineColorAlpha, time);
    // Shape and canvas size are not looked up on the layer by key. Without a given canvas the
    // fractions refer to the layer's bounds, where drawLens takes the source's size.
    const QSizeF canvas = inputNewRect ? *inputNewRect : layer.bounds().size();
    Lens lens { geometry(rect, width, canvas, context.toPicture), level, *inputZoomShape, color, alpha };
    imageWithMatPixels(picture);
    // The enlargement reads its source before it writes the lens, so the picture is its own source.
    render(picture, picture, lens);
}
