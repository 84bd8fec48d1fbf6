/*
 * Turns a model's output array into an 8-bit picture. multiArrayImageBytes picks the element type
 * and hands over to the imageBytes template, which settles the axes, scales each value and writes
 * interleaved bytes; multiArrayImage then copies those bytes into a QImage. multiArrayRGBImage
 * takes a separate, direct path for float arrays and rounds where the other path truncates. Both
 * address elements through strides, so the array's memory need not be contiguous.
 */
#include "detection/MultiArrayImage.h"

#include "detection/NumericHelpers.h"

#include <opencv2/core.hpp>

namespace {

QString shapeText(const cv::Mat& array)
{
    QStringList sizes;
    for (int dimension = 0; dimension < array.dims; ++dimension)
        sizes.append(QString::number(array.size[dimension]));
    return QLatin1Char('[') + sizes.join(QStringLiteral(", ")) + QLatin1Char(']');
}

// Strides in elements.
std::int64_t stride(const cv::Mat& array, int dimension)
{
    // OpenCV gives steps in bytes, while the loops index a typed pointer. A float array of 3 × 4 ×
    // 5 has steps 80, 20 and 4, which become 20, 5 and 1.
    return std::int64_t(array.step[dimension] / array.elemSize1());
}

std::uint8_t byteValue(double value)
{
    // Drops the fraction, so 127.9 becomes 127. The value must already lie within 0 ... 255, which
    // the clamp in imageBytes sees to.
    return static_cast<std::uint8_t>(value);
}

std::uint8_t byteValue(std::int32_t value)
{
    return static_cast<std::uint8_t>(value);
}

// One algorithm for every element type: T's own arithmetic (integer division for Int32).
template <typename T>
Expected<MultiArrayBytes> imageBytes(
    const cv::Mat& array, T min, T max, std::optional<int> channel, std::optional<MultiArrayAxes> givenAxes)
{
    const int dims = array.dims;
    if (dims < 2)
        return Error(QStringLiteral("Cannot convert MLMultiArray of shape %1 to image").arg(shapeText(array)));
    MultiArrayAxes axes;
    std::optional<int> channelAxis;
    if (givenAxes) {
        axes = *givenAxes;
        // Checked before the axes index the array's sizes and steps. The channel axis has to be in
        // range even for two dimensions, where it goes unused afterwards.
        for (int axis : { axes.channel, axes.height, axes.width }) {
            if (axis < 0 || axis >= dims)
                return Error(QStringLiteral("Invalid axes (%1, %2, %3) for shape %4")
                                 .arg(axes.channel)
                                 .arg(axes.height)
                                 .arg(axes.width)
                                 .arg(shapeText(array)));
        }
        if (dims > 2)
            channelAxis = axes.channel;
    } else if (dims == 2) {
        axes = { 0, 0, 1 };
    } else {
        axes = { 0, 1, 2 };
        channelAxis = 0;
    }
    const int height = array.size[axes.height];
    const int width = array.size[axes.width];
    const std::int64_t rowStride = stride(array, axes.height);
    const std::int64_t columnStride = stride(array, axes.width);

    int channelOffset = 0;
    int copied = 1;
    int bytesPerPixel = 1;
    std::int64_t channelStride = 0;
    if (channelAxis) {
        const int count = array.size[*channelAxis];
        channelStride = stride(array, *channelAxis);
        // Without a chosen channel the count decides the pixel size: 3 or 4 channels take four
        // bytes. With one chosen, the count is free and the output stays at one byte per pixel.
        if (!channel) {
            if (count != 1 && count != 3 && count != 4)
                return Error(
                    QStringLiteral("Expected channel dimension to have 1, 3, or 4 channels, got %1").arg(count));
            copied = count;
            bytesPerPixel = count == 1 ? 1 : 4;
        } else {
            if (*channel < 0 || *channel >= count)
                return Error(QStringLiteral("Channel must be -1, or between 0 and %1").arg(count - 1));
            channelOffset = *channel;
        }
    }

    MultiArrayBytes result;
    result.width = width;
    result.height = height;
    result.channels = copied;
    // Prefilled with 255 so that three-channel output has an opaque fourth byte, which the loops
    // below leave untouched.
    result.bytes.assign(std::size_t(height) * std::size_t(width) * std::size_t(bytesPerPixel), 255);
    const T* data = reinterpret_cast<const T*>(array.data);
    for (int c = 0; c < copied; ++c) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const T value = data[(channelOffset + c) * channelStride + y * rowStride + x * columnStride];
                // Multiplying before dividing keeps integer precision: with Int32, min 0 and max
                // 10, a value of 5 gives 1275 / 10 = 127, whereas 5 / 10 first would give 0.
                const T scaled = numeric::clamp<T>((value - min) * T(255) / (max - min), T(0), T(255));
                // Channels are interleaved: with four bytes per pixel and width 4, channel 1 at x
                // 2, y 1 goes to byte 1 + 4 * (1 * 4 + 2) = 25.
                result.bytes[std::size_t(c) + std::size_t(bytesPerPixel) * (std::size_t(y) * width + x)]
                    = byteValue(scaled);
            }
        }
    }
    return result;
}

} // namespace

Expected<MultiArrayBytes> multiArrayImageBytes(
    const cv::Mat& array, double min, double max, std::optional<int> channel, std::optional<MultiArrayAxes> axes)
{
    // OpenCV keeps a one-dimensional array as a column: only an array without dimensions has fewer than two.
    if (array.dims < 2)
        return Error(QStringLiteral("Cannot convert MLMultiArray of shape %1 to image").arg(shapeText(array)));
    switch (array.depth()) {
    case CV_32S:
        // The bounds lose their fraction here, so a min of 0.9 counts as 0 for integer arrays.
        return imageBytes<std::int32_t>(array, std::int32_t(min), std::int32_t(max), channel, axes);
    case CV_64F:
        return imageBytes<double>(array, min, max, channel, axes);
    case CV_32F:
        return imageBytes<float>(array, float(min), float(max), channel, axes);
    default:
        return Error(QStringLiteral("Unsupported data type %1").arg(array.depth()));
    }
}

Expected<QImage> multiArrayImage(
    const cv::Mat& array, double min, double max, std::optional<int> channel, std::optional<MultiArrayAxes> axes)
{
    const Expected<MultiArrayBytes> made = multiArrayImageBytes(array, min, max, channel, axes);
    if (!made)
        return made.error();
    const MultiArrayBytes& bytes = *made;
    if (bytes.channels == 1) {
        QImage image(bytes.width, bytes.height, QImage::Format_Grayscale8);
        // Copied row by row because QImage pads its lines to four bytes: a grey row of width 5
        // takes 8.
        for (int y = 0; y < bytes.height; ++y)
            std::copy_n(bytes.bytes.data() + std::size_t(y) * bytes.width, bytes.width, image.scanLine(y));
        return image;
    }
    QImage image(bytes.width, bytes.height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < bytes.height; ++y)
        std::copy_n(bytes.bytes.data() + std::size_t(y) * bytes.width * 4, bytes.width * 4, image.scanLine(y));
    return image;
}

Expected<QImage> multiArrayRGBImage(const cv::Mat& array, float min, float max)
{
    if (array.depth() != CV_32F || array.dims < 3 || array.size[0] < 3)
        return Error(QStringLiteral("Expected a float array of at least 3 × height × width, got shape %1")
                         .arg(shapeText(array)));
    const int height = array.size[1];
    const int width = array.size[2];
    const std::int64_t channelStride = stride(array, 0);
    const std::int64_t rowStride = stride(array, 1);
    const std::int64_t columnStride = stride(array, 2);
    const float* data = reinterpret_cast<const float*>(array.data);
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    for (int y = 0; y < height; ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                const float value = data[c * channelStride + y * rowStride + x * columnStride];
                // Rounds to the nearest byte: 0.5 between 0 and 1 scales to 127.5 and gives 128,
                // where imageBytes gives 127.
                line[x * 4 + c] = static_cast<uchar>(
                    std::lround(numeric::clamp((value - min) * 255.0f / (max - min), 0.0f, 255.0f)));
            }
            line[x * 4 + 3] = 255;
        }
    }
    return image;
}
