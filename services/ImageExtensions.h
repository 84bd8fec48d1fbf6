#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

class QMimeData;

// Image helpers on QImage. They keep no state and never change their source.

// Base64 of the PNG data (no line breaks); nothing, with a logged reason, when it cannot be made.
std::optional<QString> base64PNG(const QImage& image);
std::optional<QByteArray> pngData(const QImage& image);
// Nothing when no JPEG 2000 writer is installed.
std::optional<QByteArray> jpeg2000Data(const QImage& image);
// False when writing fails; true also when the image gave no data and nothing was written.
bool writePNG(const QImage& image, const QString& path);
bool writeJPEG2000(const QImage& image, const QString& path);
// Strict standard Base64 (nothing else tolerated) of data in any readable format. Nothing when the text or the
// data does not decode, when the picture is wider or taller than maximumDecodedImageSide, or when decoding it
// would take more than maximumDecodedImageMiB.
inline constexpr int maximumDecodedImageSide = 16384;
inline constexpr int maximumDecodedImageMiB = 64;
// Picture files (a package's, a dropped one) are read only up to this size.
inline constexpr qint64 maximumEncodedImageBytes = 64LL * 1024 * 1024;
std::optional<QImage> imageFromBase64(const QString& text);
// The same bounds for encoded data (a file's bytes, a pasteboard's PNG or TIFF).
std::optional<QImage> imageFromData(const QByteArray& data);

// The bundled symbol "<name>.svg" drawn into a square of `pixels`; an empty picture when there is none.
QImage bundledSymbolImage(const QString& name, int pixels);

// The image's opaque pixels in `color`, with their alpha kept.
QImage tinted(const QImage& image, const QColor& color);
// Scaled, aspect kept, to fit `target`; small images are enlarged.
QImage resizedToFit(const QImage& image, const QSizeF& target);
QImage flipped(const QImage& image, bool horizontally, bool vertically);
// Same size, turned about the centre; the corners that leave the rectangle are cut off.
QImage rotated(const QImage& image, double radians);
// Copies for the scale factors 1, 2 and 3, each with that device pixel ratio.
std::vector<QImage> multiResolution(const QImage& image);
// High-contrast black and white.
QImage greyscale(const QImage& image);
// Nothing when the image is empty or the rectangle misses it.
std::optional<QImage> cropped(const QImage& image, const QRectF& rect);
// rows × columns tiles, bottom row first, left to right within a row; an entry that cannot be cut is empty.
std::vector<std::optional<QImage>> tiles(const QImage& image, int columns, int rows);

// One image per pasted or dropped item (PNG, TIFF or local file URL); nothing when none gives one.
std::optional<QList<QImage>> readImage(const QMimeData* mimeData);

// width × height × 4 bytes of red, green, blue, alpha, alpha premultiplied.
QByteArray pixelData(const QImage& image);
// Nothing when the buffer is too small or a size is not positive.
std::optional<QImage> imageFromRGBA(const QByteArray& bytes, int width, int height);
std::optional<QImage> imageFromGrey(const QByteArray& bytes, int width, int height);
