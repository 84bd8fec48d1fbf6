/*
 * Averages the pixel bytes of a picture's area by laying an OpenCV matrix over the QImage's
 * memory.
 */
#include "detection/ImageStatistics.h"

#include <opencv2/core.hpp>

std::optional<std::array<double, 4>> ImageStatistics::meanOfPixelBytes(const QImage& image, const QRect& area)
{
    const QRect inside = area.intersected(image.rect());
    if (inside.isEmpty() || image.depth() != 32)
        return std::nullopt;
    // A view of the image's own rows: nothing is copied.
    const cv::Mat pixels(image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()),
        size_t(image.bytesPerLine()));
    // The clipping above matters here: OpenCV raises an error for a rectangle that reaches outside
    // the matrix.
    const cv::Scalar mean = cv::mean(pixels(cv::Rect(inside.x(), inside.y(), inside.width(), inside.height())));
    return std::array<double, 4> { mean[0], mean[1], mean[2], mean[3] };
}
