#pragma once

#include <QImage>

#include <opencv2/core.hpp>

// The 32-bit pixels of a picture as a 4-channel matrix (blue, green, red, alpha in memory), sharing its bits: no
// copy is made, so the picture must outlive the matrix and stay unresized. Other formats are converted first.
inline QImage& imageWithMatPixels(QImage& image)
{
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32
        && image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return image;
}

inline cv::Mat imageMat(QImage& image)
{
    QImage& pixels = imageWithMatPixels(image);
    return cv::Mat(pixels.height(), pixels.width(), CV_8UC4, pixels.bits(), size_t(pixels.bytesPerLine()));
}

inline cv::Mat constImageMat(const QImage& image)
{
    return cv::Mat(
        image.height(), image.width(), CV_8UC4, const_cast<uchar*>(image.constBits()), size_t(image.bytesPerLine()));
}
