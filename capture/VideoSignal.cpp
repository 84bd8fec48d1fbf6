/*
 * Looks for one grid pixel that differs from the top-left one and stops at the first.
 */
#include "capture/VideoSignal.h"

#include <QImage>

#include <cmath>

namespace {

bool sameTenths(QRgb a, QRgb b)
{
    // Component 25 falls in step 0 and 26 in step 1, so neighbouring values can differ; 255 alone
    // makes step 10.
    const auto tenth = [](int component) { return int(std::floor(component / 255.0 * 10)); };
    return tenth(qRed(a)) == tenth(qRed(b)) && tenth(qGreen(a)) == tenth(qGreen(b))
        && tenth(qBlue(a)) == tenth(qBlue(b));
}

} // namespace

bool showsVideoSignal(const QImage& source)
{
    if (source.isNull())
        return false;
    // Both formats hold 32-bit pixels, which lets rows be read as QRgb.
    const QImage image = source.format() == QImage::Format_ARGB32 || source.format() == QImage::Format_RGB32
        ? source
        : source.convertToFormat(QImage::Format_ARGB32);
    const QRgb reference = image.pixel(0, 0);
    for (int y = 0; y < image.height() - 10; y += 10) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width() - 10; x += 10) {
            if (!sameTenths(row[x], reference))
                return true;
        }
    }
    return false;
}
