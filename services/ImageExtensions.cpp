/*
 * Encodes, decodes, draws and reshapes pictures through free functions. Encoding runs from the
 * public functions through encoded into a byte buffer, which the file writers pass on to
 * writeData. Decoding goes the other way: Base64 text, pasted data and dropped files end in
 * imageFromData, where the size bounds are applied. Raw pixel buffers take a separate path through
 * imageFromBytes. The picture cache in bundledSymbolImage is the state kept between calls, and a
 * mutex guards it.
 */
#include "services/ImageExtensions.h"

#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"
#include "services/Bundle.h"
#include "services/LocalizedString.h"
#include "services/Logging.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace {

std::optional<QByteArray> encoded(const QImage& image, const char* format, int quality)
{
    if (image.isNull())
        return std::nullopt;
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    // A negative quality leaves the writer's own default in place; pngData passes -1 for that.
    if (quality >= 0)
        writer.setQuality(quality);
    if (!writer.write(image))
        return std::nullopt;
    return data;
}

bool writeData(const std::optional<QByteArray>& data, const QString& path)
{
    if (!data)
        return true;
    // AtomicFile::write gives back a reason when it fails, so an empty result is the success case.
    return !AtomicFile::write(path, *data);
}

QImage argbCopy(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The image whose pixels hold `bytes` (deep copy), or nothing when the buffer is too small.
std::optional<QImage> imageFromBytes(
    const QByteArray& bytes, int width, int height, int bytesPerPixel, QImage::Format format)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    // Computed in 64 bits so that the checks see the true size: a width of 600,000,000 at 4 bytes
    // is 2,400,000,000, which would overflow an int and is refused below.
    const qint64 bytesPerLine = qint64(width) * bytesPerPixel;
    if (bytesPerLine > std::numeric_limits<int>::max() || qint64(bytes.size()) < bytesPerLine * height)
        return std::nullopt;
    // The view only borrows the caller's buffer, so the copy is what may outlive it. The explicit
    // line length says that rows are packed: a grey row of 5 pixels takes 5 bytes, not the 8 of
    // QImage's usual 4-byte alignment.
    const QImage view(reinterpret_cast<const uchar*>(bytes.constData()), width, height, int(bytesPerLine), format);
    QImage copy = view.copy();
    if (copy.isNull())
        return std::nullopt;
    return copy;
}

} // namespace

std::optional<QString> base64PNG(const QImage& image)
{
    const char* comment = "error creating base64 from image";
    if (image.isNull()) {
        logInternal(localizedString("Couldn't read data to create PNG", comment), QStringLiteral("base64PNG"));
        return std::nullopt;
    }
    const auto data = pngData(image);
    if (!data) {
        logInternal(localizedString("Couldn't create PNG", comment), QStringLiteral("base64PNG"));
        return std::nullopt;
    }
    return QString::fromLatin1(data->toBase64());
}

std::optional<QByteArray> pngData(const QImage& image)
{
    return encoded(image, "png", -1);
}

std::optional<QByteArray> jpeg2000Data(const QImage& image)
{
    if (!QImageWriter::supportedImageFormats().contains("jp2"))
        return std::nullopt;
    return encoded(image, "jp2", 100);
}

bool writePNG(const QImage& image, const QString& path)
{
    return writeData(pngData(image), path);
}

bool writeJPEG2000(const QImage& image, const QString& path)
{
    return writeData(jpeg2000Data(image), path);
}

std::optional<QImage> imageFromBase64(const QString& text)
{
    // With this option a single stray character, even a line break, fails the whole text instead
    // of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return imageFromData(*decoded);
}

std::optional<QImage> imageFromData(const QByteArray& data)
{
    QBuffer buffer;
    buffer.setData(data);
    if (!buffer.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The text comes from files: its header is checked before anything is decoded, and the decoder may not
    // allocate more than the limit whatever the header claims.
    QImageReader reader(&buffer);
    // This bound is the tighter one for large squares: 16384 × 16384 pixels at 4 bytes would need
    // 1 GiB, while 64 MiB is reached at 4096 × 4096.
    reader.setAllocationLimit(maximumDecodedImageMiB);
    // Not every format can tell its size before decoding. An invalid size passes here, and the
    // check after the read then applies the side limit to the real picture.
    const QSize declared = reader.size();
    if (declared.isValid()
        && (declared.width() > maximumDecodedImageSide || declared.height() > maximumDecodedImageSide))
        return std::nullopt;
    QImage image = reader.read();
    if (image.isNull() || image.width() > maximumDecodedImageSide || image.height() > maximumDecodedImageSide)
        return std::nullopt;
    return image;
}

QImage bundledSymbolImage(const QString& name, int pixels)
{
    // Drawn once per name and size: status buttons and table rows ask again on every refresh.
    static std::mutex lock;
    static std::map<std::pair<QString, int>, QImage> drawn;
    // Held while drawing too, so two threads asking for the same new symbol do not both render it.
    const std::lock_guard<std::mutex> held(lock);
    const auto key = std::make_pair(name, pixels);
    if (const auto found = drawn.find(key); found != drawn.end())
        return found->second;
    QImage image;
    if (const std::optional<QString> path = Bundle::pathForResource(name, QStringLiteral("svg"))) {
        QSvgRenderer renderer(*path);
        if (renderer.isValid()) {
            image = QImage(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            // The painter ends with this inner scope, before the finished image is copied into the
            // cache.
            QPainter painter(&image);
            renderer.render(&painter);
        }
    }
    // A symbol that is missing or invalid is stored as a null image, so later calls do not look
    // for it again. Entries stay for the life of the process.
    drawn.emplace(key, image);
    return image;
}

QImage tinted(const QImage& image, const QColor& color)
{
    if (image.isNull())
        return image;
    QImage copy = argbCopy(image);
    QPainter painter(&copy);
    // Source-atop keeps the alpha already there: transparent pixels stay transparent, opaque ones
    // take the colour, and a translucent colour lets the picture show through. This needs the
    // alpha channel that argbCopy provides.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(copy.rect(), color);
    painter.end();
    return copy;
}

QImage resizedToFit(const QImage& image, const QSizeF& target)
{
    if (image.isNull() || target.width() <= 0 || target.height() <= 0)
        return image;
    // The smaller ratio makes both sides fit: 200 × 100 into 50 × 50 gives 0.25 and 0.5, so the
    // result is 50 × 25.
    const double scale = std::min(target.width() / image.width(), target.height() / image.height());
    // A very thin picture could round to a side of 0, which scales to a null image: 1000 × 2 into
    // 100 × 100 gives a height of 0.2, kept at 1.
    const QSize size(
        std::max(1, int(std::lround(image.width() * scale))), std::max(1, int(std::lround(image.height() * scale))));
    return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage flipped(const QImage& image, bool horizontally, bool vertically)
{
    if (image.isNull())
        return image;
    return image.mirrored(horizontally, vertically);
}

QImage rotated(const QImage& image, double radians)
{
    if (image.isNull())
        return image;
    QImage result(image.size(), QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    const double w = image.width();
    const double h = image.height();
    QPainter painter(&result);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painter transforms act on a point in reverse order of these calls: the centre moves to the
    // origin, the turn happens there, and the centre moves back. Since y grows downwards, positive
    // angles turn clockwise.
    painter.translate(w / 2, h / 2);
    painter.rotate(radians * 180.0 / M_PI);
    painter.translate(-w / 2, -h / 2);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(0, 0, w, h), image);
    painter.end();
    return result;
}

std::vector<QImage> multiResolution(const QImage& image)
{
    std::vector<QImage> representations;
    if (image.isNull())
        return representations;
    for (int factor = 1; factor <= 3; ++factor) {
        QImage scaled = factor == 1
            ? image.copy()
            : image.scaled(image.size() * factor, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // A size that cannot be allocated is left out, so callers may get fewer than three copies.
        if (scaled.isNull())
            continue;
        // Gives the copies one logical size: from a 10 × 10 source, factor 3 holds 30 × 30 pixels
        // but still lays out as 10 × 10.
        scaled.setDevicePixelRatio(factor);
        representations.push_back(scaled);
    }
    return representations;
}

QImage greyscale(const QImage& image)
{
    if (image.isNull())
        return image;
    // Alpha is not premultiplied in this format. With premultiplied values a translucent pixel
    // would count as darker than its colour, and the curve would darken it further.
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            const QRgb pixel = line[x];
            const double luminance = (0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)) / 255.0;
            // A smooth S-curve gives the hard blacks and whites of a noir look.
            const double contrasted = luminance * luminance * (3.0 - 2.0 * luminance);
            // The curve pushes values away from the middle: a luminance of 0.25 becomes 0.156
            // (grey 40) and 0.75 becomes 0.844 (grey 215), while 0, 0.5 and 1 stay put.
            const int grey = std::clamp(int(std::lround(contrasted * 255.0)), 0, 255);
            line[x] = qRgba(grey, grey, grey, qAlpha(pixel));
        }
    }
    return result;
}

std::optional<QImage> cropped(const QImage& image, const QRectF& rect)
{
    if (image.isNull())
        return std::nullopt;
    // Accepts negative sizes, then rounds outwards to whole pixels, so a partly covered pixel is
    // included; the intersection keeps the copy from running past the image.
    const QRect area = rect.normalized().toAlignedRect().intersected(image.rect());
    if (area.isEmpty())
        return std::nullopt;
    return image.copy(area);
}

std::vector<std::optional<QImage>> tiles(const QImage& image, int columns, int rows)
{
    std::vector<std::optional<QImage>> result;
    if (columns <= 0 || rows <= 0)
        return result;
    // Kept fractional so that the tiles span the whole image. 100 pixels in 3 columns give 33.33
    // each, which cropped widens to 0–34, 33–67 and 66–100, so neighbours can share a pixel
    // column.
    const double tileWidth = double(image.width()) / columns;
    const double tileHeight = double(image.height()) / rows;
    // Row 0 is the top of the image, so counting down puts the bottom row first: of 2 × 2 tiles,
    // entry 0 is bottom left and entry 3 top right.
    for (int row = rows - 1; row >= 0; --row) {
        for (int column = 0; column < columns; ++column)
            result.push_back(cropped(image, QRectF(column * tileWidth, row * tileHeight, tileWidth, tileHeight)));
    }
    return result;
}

std::optional<QList<QImage>> readImage(const QMimeData* mimeData)
{
    if (!mimeData)
        return std::nullopt;
    QList<QImage> images;
    // The image data counts as one item, each URL as one more.
    for (const char* format : { "image/png", "image/tiff" }) {
        if (!mimeData->hasFormat(QLatin1String(format)))
            continue;
        if (auto image = imageFromData(mimeData->data(QLatin1String(format)))) {
            images.append(std::move(*image));
            // PNG and TIFF are taken as two forms of one picture; TIFF is tried only when PNG is
            // absent or does not decode.
            break;
        }
    }
    for (const QUrl& url : mimeData->urls()) {
        if (!url.isLocalFile())
            continue;
        // A file that cannot be read or decoded is passed over, and the remaining URLs still
        // count.
        const auto bytes = RegularFile::read(url.toLocalFile(), maximumEncodedImageBytes);
        if (!bytes)
            continue;
        if (auto image = imageFromData(*bytes))
            images.append(std::move(*image));
    }
    if (images.isEmpty())
        return std::nullopt;
    return images;
}

QByteArray pixelData(const QImage& image)
{
    if (image.isNull())
        return {};
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    QByteArray bytes;
    // Widened before multiplying, so the byte count is not computed in int. A 2 × 3 image gives 24
    // bytes, which imageFromRGBA accepts again with the same width and height.
    const qsizetype lineBytes = qsizetype(rgba.width()) * 4;
    bytes.reserve(lineBytes * rgba.height());
    for (int y = 0; y < rgba.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(rgba.constScanLine(y)), lineBytes);
    return bytes;
}

std::optional<QImage> imageFromRGBA(const QByteArray& bytes, int width, int height)
{
    return imageFromBytes(bytes, width, height, 4, QImage::Format_RGBA8888_Premultiplied);
}

std::optional<QImage> imageFromGrey(const QByteArray& bytes, int width, int height)
{
    return imageFromBytes(bytes, width, height, 1, QImage::Format_Grayscale8);
}
