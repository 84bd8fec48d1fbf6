#pragma once

#include <QImage>

// Blurs an image in place with three box passes each way, close to a Gaussian of the given radius (pixels).
class ImageBlur {
public:
    ImageBlur() = delete;

    static void blur(QImage& image, double radius);
};
