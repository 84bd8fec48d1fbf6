#include "video/DeviceContext.h"

#include "drawing/ColorCubeFilter.h"

#include <QBuffer>
#include <QPainter>

#include <cstdint>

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
    const QRect area = extent.intersected(image.rect());
    if (area.isEmpty())
        return std::nullopt;
    const QImage pixels = premultiplied(image);
    uint64_t sums[4] = { 0, 0, 0, 0 };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const uchar* p = pixels.constScanLine(y) + size_t(area.left()) * 4;
        // A row of 8-bit values sums without overflow in 32 bits up to 16 million pixels.
        uint32_t b = 0, g = 0, r = 0, a = 0;
        for (int x = 0; x < area.width(); ++x, p += 4) {
            b += p[0];
            g += p[1];
            r += p[2];
            a += p[3];
        }
        sums[0] += r;
        sums[1] += g;
        sums[2] += b;
        sums[3] += a;
    }
    const double count = double(area.width()) * double(area.height()) * 255.0;
    return QColor::fromRgbF(float(sums[0] / count), float(sums[1] / count), float(sums[2] / count),
        float(sums[3] / count));
}

std::optional<QColor> DeviceContext::kMeansOfOne(const QImage& image, const QRect& extent) const
{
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
    return filter.outputImage();
}

QImage DeviceContext::sourceOver(const QImage& image, const QImage& background) const
{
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
    painter.drawImage(0, 0, mask);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOut);
    painter.drawImage(0, 0, image);
    return result;
}

QImage DeviceContext::transformed(const QImage& image, const QTransform& transform, const QSize& size) const
{
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    painter.drawImage(0, 0, image);
    return result;
}

std::optional<QByteArray> DeviceContext::pngData(const QImage& image) const
{
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return std::nullopt;
    return data;
}
