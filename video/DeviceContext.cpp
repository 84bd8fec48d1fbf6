/*
 * Offers the basic image operations: averaging, colour cube, compositing, transforming and PNG
 * encoding. Every method is const and works on its arguments and local images, returning a new
 * result, so calls do not depend on each other or on their order. The compositing methods paint
 * into premultiplied ARGB32.
 */
#include "video/DeviceContext.h"

#include "detection/ImageStatistics.h"
#include "drawing/ColorCubeFilter.h"

#include <QBuffer>
#include <QPainter>


namespace {

QImage premultiplied(const QImage& image)
{
    // RGB32 is premultiplied ARGB32 with every alpha at 255: no copy needed.
    if (image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_RGB32)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

const DeviceContext& DeviceContext::shared()
{
    // A function's static is made once even when two threads ask first at the same time.
    static const DeviceContext context;
    return context;
}

std::optional<QColor> DeviceContext::areaAverage(const QImage& image, const QRect& extent) const
{
    // A plain loop over a 1080p band took twice as long as OpenCV's vectorised mean.
    const auto mean = ImageStatistics::meanOfPixelBytes(premultiplied(image), extent);
    if (!mean)
        return std::nullopt;
    const auto component = [](double byteMean) { return float(byteMean / 255.0); };
    // The bytes of a pixel lie in memory as blue, green, red, alpha on little-endian machines,
    // hence red from index 2. The colour stays premultiplied: it is not divided by the mean alpha.
    return QColor::fromRgbF(component((*mean)[2]), component((*mean)[1]), component((*mean)[0]), component((*mean)[3]));
}

std::optional<QColor> DeviceContext::kMeansOfOne(const QImage& image, const QRect& extent) const
{
    // With a single cluster the result is the plain mean, so no iteration is needed.
    return areaAverage(image, extent);
}

std::optional<QImage> DeviceContext::colorCube(
    const QImage& image, int dimension, const QByteArray& cubeData, bool unpremultiply) const
{
    ColorCubeFilter filter;
    filter.setInputImage(image);
    filter.setInputCubeDimension(dimension);
    filter.setInputCubeData(cubeData);
    filter.setInputUnpremultiply(unpremultiply);
    // The filter is local to the call, so its inputs are never shared between threads.
    return filter.outputImage();
}

QImage DeviceContext::sourceOver(const QImage& image, const QImage& background) const
{
    // Painting detaches `result` from the caller's picture even when the conversion had nothing to
    // change, so `background` keeps its pixels.
    QImage result = background.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(0, 0, image);
    return result;
}

QImage DeviceContext::sourceOut(const QImage& image, const QImage& mask) const
{
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    // The mask goes in first because SourceOut weighs the new picture by the inverse of the alpha
    // already there: alpha 255 removes the image, 0 keeps it, and 64 leaves about 75 %. The mask's
    // own colours vanish wherever the image is drawn.
    painter.drawImage(0, 0, mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOut);
    painter.drawImage(0, 0, image);
    return result;
}

QImage DeviceContext::transformed(const QImage& image, const QTransform& transform, const QSize& size) const
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised memory, and the drawn image need not cover all of it.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(0, 0, image);
    return result;
}

std::optional<QByteArray> DeviceContext::pngData(const QImage& image) const
{
    // No data is returned for a null image or a failed encoding, so an empty array never stands
    // for failure.
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return data;
}
