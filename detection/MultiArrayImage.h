#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QImage>

#include <cstdint>
#include <optional>
#include <vector>

namespace cv {
class Mat;
}

// Pictures of a model's output arrays (32-bit integer, float or double cv::Mats of two or more dimensions), for
// looking at them: values from `min` to `max` map to 0 ... 255.

struct MultiArrayAxes {
    int channel = 0;
    int height = 1;
    int width = 2;
};

struct MultiArrayBytes {
    std::vector<std::uint8_t> bytes; // one byte a pixel for one channel, else four (an opaque fourth)
    int width = 0;
    int height = 0;
    int channels = 0;
};

// Without axes: height 0 and width 1 of a two-dimensional array (one channel), else channel 0, height 1 and
// width 2. Without a channel every channel is copied (1, 3 or 4 of them); with one only that channel.
Expected<MultiArrayBytes> multiArrayImageBytes(const cv::Mat& array, double min, double max,
    std::optional<int> channel = std::nullopt, std::optional<MultiArrayAxes> axes = std::nullopt);
// The bytes as a grey picture (one channel) or an RGB one with alpha.
Expected<QImage> multiArrayImage(const cv::Mat& array, double min, double max,
    std::optional<int> channel = std::nullopt, std::optional<MultiArrayAxes> axes = std::nullopt);
// A float array of channels × height × width (at least three channels; the first three are red, green, blue)
// as an opaque RGB picture, values outside min ... max clamped.
Expected<QImage> multiArrayRGBImage(const cv::Mat& array, float min, float max);
