/*
 * Follows one box through successive pictures with OpenCV's CSRT tracker and rates each result by
 * colour. A Frame converts the picture once, to BGR for the tracker and HSV for the histograms.
 * start fixes the box's reference histogram; update lets the tracker move on, then compares the
 * colours it found with that reference, which stays unchanged. Boxes go in and out as fractions of
 * the picture, with y counted from the bottom.
 */
#include "detection/ObjectTracker.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/tracking.hpp>

#include <algorithm>
#include <cmath>

namespace {

// The smallest box a tracker starts on, in pixels a side.
constexpr int smallestBox = 4;
// A box found with less of it inside the picture counts as lost.
constexpr double smallestVisibleShare = 0.5;

// Pixel rows count from the top, so y flips: in a picture 100 high, y 0.1 and height 0.2 give a
// top row of 70 and a height of 20.
cv::Rect2d toPixels(const QRectF& box, const cv::Size& size)
{
    return cv::Rect2d(box.x() * size.width, (1 - box.y() - box.height()) * size.height, box.width() * size.width,
        box.height() * size.height);
}

QRectF toFractions(const cv::Rect2d& box, const cv::Size& size)
{
    return QRectF(box.x / size.width, 1 - (box.y + box.height) / size.height, box.width / size.width,
        box.height / size.height);
}

cv::Mat hueSaturationHistogram(const cv::Mat& hsv, const cv::Rect& area)
{
    // Hue and saturation only: leaving out brightness makes the comparison less sensitive to
    // light.
    const int channels[] = { 0, 1 };
    const int bins[] = { 30, 32 };
    const float hue[] = { 0, 180 };
    const float saturation[] = { 0, 256 };
    const float* ranges[] = { hue, saturation };
    cv::Mat part = hsv(area);
    cv::Mat histogram;
    cv::calcHist(&part, 1, channels, cv::Mat(), histogram, 2, bins, ranges);
    // Scaled to a sum of 1, so boxes of different sizes compare.
    cv::normalize(histogram, histogram, 1, 0, cv::NORM_L1);
    return histogram;
}

} // namespace

struct ObjectTracker::Frame::Pixels {
    cv::Mat bgr;
    cv::Mat hsv;
};

ObjectTracker::Frame::Frame(const QImage& image)
    : m_pixels(std::make_unique<Pixels>())
{
    const QImage pixels = image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32
            || image.format() == QImage::Format_ARGB32_Premultiplied
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const cv::Mat bgra(pixels.height(), pixels.width(), CV_8UC4, const_cast<uchar*>(pixels.constBits()),
        size_t(pixels.bytesPerLine()));
    // cvtColor writes into new memory, so the Frame does not depend on the image after
    // construction.
    cv::cvtColor(bgra, m_pixels->bgr, cv::COLOR_BGRA2BGR);
    cv::cvtColor(m_pixels->bgr, m_pixels->hsv, cv::COLOR_BGR2HSV);
}

ObjectTracker::Frame::~Frame() = default;

struct ObjectTracker::State {
    cv::Ptr<cv::TrackerCSRT> tracker;
    cv::Mat histogram;
};

ObjectTracker::ObjectTracker(std::unique_ptr<State> state)
    : m_state(std::move(state))
{
}

ObjectTracker::~ObjectTracker() = default;

std::unique_ptr<ObjectTracker> ObjectTracker::start(const Frame& frame, const QRectF& box)
{
    const cv::Mat& pixels = frame.m_pixels->bgr;
    if (pixels.empty() || !std::isfinite(box.x()) || !std::isfinite(box.y()) || !std::isfinite(box.width())
        || !std::isfinite(box.height()))
        return nullptr;
    // A box reaching past the edge is cut to the picture, and what remains must still meet the
    // smallest size.
    const cv::Rect area = cv::Rect(toPixels(box.normalized(), pixels.size())) & cv::Rect(0, 0, pixels.cols, pixels.rows);
    if (area.width < smallestBox || area.height < smallestBox)
        return nullptr;
    auto state = std::make_unique<State>();
    cv::TrackerCSRT::Params params;
    params.psr_threshold = 0.035f;
    state->tracker = cv::TrackerCSRT::create(params);
    state->tracker->init(pixels, area);
    state->histogram = hueSaturationHistogram(frame.m_pixels->hsv, area);
    return std::unique_ptr<ObjectTracker>(new ObjectTracker(std::move(state)));
}

ObjectTracker::Observation ObjectTracker::update(const Frame& frame)
{
    const cv::Mat& pixels = frame.m_pixels->bgr;
    cv::Rect found;
    const bool tracked = !pixels.empty() && m_state->tracker->update(pixels, found);
    Observation result;
    result.box = toFractions(found, pixels.size());
    // A lost target still returns the box set above; the confidence keeps its initial value.
    if (!tracked || found.area() <= 0)
        return result;
    const cv::Rect visible = found & cv::Rect(0, 0, pixels.cols, pixels.rows);
    const double share = double(visible.area()) / double(found.area());
    if (share < smallestVisibleShare || visible.width < 2 || visible.height < 2)
        return result;
    const cv::Mat histogram = hueSaturationHistogram(frame.m_pixels->hsv, visible);
    const double distance = cv::compareHist(m_state->histogram, histogram, cv::HISTCMP_BHATTACHARYYA);
    // Identical colours give distance 0, disjoint ones 1. With distance 0.2 and a 40 × 20 box
    // showing 30 of its 40 columns, the result is 0.8 * 0.75 = 0.6.
    result.confidence = std::clamp((1 - distance) * share, 0.0, 1.0);
    return result;
}
