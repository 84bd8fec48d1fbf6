/*
 * Finds the box of the player at a clicked point by splitting a small window of the picture into
 * objects that are not field and keeping the ones that stand out. playerBox drives it: it turns
 * the click into a pixel window, computes a saliency map and a non-field mask there, and chooses
 * among the connected objects. The mask comes from the caller's field mask or else from the
 * window's median colour. Boxes and clicks count rows upwards in fractions while matrices count
 * them downwards in pixels, so playerBox flips y on the way in and on the way out. No state
 * survives a call.
 */
#include "detection/PlayerSaliency.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/saliency.hpp>

#include <algorithm>
#include <cmath>

namespace {

// A pixel this far (RGB distance) from the window's median colour is no field, without a field mask.
constexpr double fieldDistance = 50;
// The smallest player, in pixels of the window.
constexpr int smallestPlayer = 12;

// The matrix returned owns its pixels: `bgra` only borrows the memory of `pixels`, which is gone
// after the return, and the colour conversion makes the copy.
cv::Mat framePixels(const QImage& frame)
{
    const QImage pixels = frame.format() == QImage::Format_ARGB32 || frame.format() == QImage::Format_RGB32
            || frame.format() == QImage::Format_ARGB32_Premultiplied
        ? frame
        : frame.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    cv::Mat bgra(pixels.height(), pixels.width(), CV_8UC4, const_cast<uchar*>(pixels.constBits()),
        size_t(pixels.bytesPerLine()));
    cv::Mat bgr;
    cv::cvtColor(bgra, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

// The median stands for the field only while field fills most of the window. Every second row and
// column is enough to estimate it.
cv::Mat nonFieldFromMedian(const cv::Mat& window)
{
    std::vector<uchar> channels[3];
    for (int y = 0; y < window.rows; y += 2) {
        const auto* row = window.ptr<cv::Vec3b>(y);
        for (int x = 0; x < window.cols; x += 2) {
            for (int c = 0; c < 3; ++c)
                channels[c].push_back(row[x][c]);
        }
    }
    cv::Scalar median;
    for (int c = 0; c < 3; ++c) {
        // The caller's minimum of 12 × 12 pixels leaves at least 36 samples, so the middle element
        // exists.
        auto middle = channels[c].begin() + std::ptrdiff_t(channels[c].size() / 2);
        std::nth_element(channels[c].begin(), middle, channels[c].end());
        median[c] = *middle;
    }
    cv::Mat colour;
    // Signed floats are needed here: in bytes, differences below zero would be cut to 0 and darker
    // pixels would pass as field.
    window.convertTo(colour, CV_32FC3);
    cv::subtract(colour, median, colour);
    cv::Mat squared = colour.mul(colour);
    std::vector<cv::Mat> parts;
    cv::split(squared, parts);
    // Squares are compared to spare the root. Differences of 30, 40 and 0 give 2500, exactly the
    // limit, and still count as field.
    return (parts[0] + parts[1] + parts[2]) > fieldDistance * fieldDistance;
}

cv::Mat nonFieldFromMask(const QImage& mask, const cv::Rect& window, const cv::Size& frameSize)
{
    // The window is in frame pixels, so the mask must have the frame's size before it is cut.
    QImage scaled = mask.size() == QSize(frameSize.width, frameSize.height)
        ? mask
        : mask.scaled(frameSize.width, frameSize.height);
    scaled = scaled.convertToFormat(QImage::Format_ARGB32);
    cv::Mat bgra(scaled.height(), scaled.width(), CV_8UC4, const_cast<uchar*>(scaled.constBits()),
        size_t(scaled.bytesPerLine()));
    cv::Mat alpha;
    cv::extractChannel(bgra(window), alpha, 3);
    return alpha > 128;
}

} // namespace

// A click at (0.5, 0.5) gives x 0.45, y 0.4 and the full 0.1 × 0.2. At x 0.98 the width shrinks to
// 0.07, at x 0.02 the window starts at 0 and keeps its width, and far outside the picture the size
// becomes 0, never negative.
QRectF PlayerSaliency::regionOfInterest(const QPointF& click)
{
    const double x = std::max(click.x() - 0.05, 0.0);
    const double y = std::max(click.y() - 0.1, 0.0);
    return QRectF(x, y, std::max(0.0, std::min(0.1, 1 - x)), std::max(0.0, std::min(0.2, 1 - y)));
}

std::optional<QRectF> PlayerSaliency::playerBox(
    const QImage& frame, const std::optional<QImage>& fieldMask, const QPointF& click)
{
    // Must come before the conversions to int below, which are undefined for NaN and infinity.
    if (frame.isNull() || !std::isfinite(click.x()) || !std::isfinite(click.y()))
        return std::nullopt;
    const cv::Mat pixels = framePixels(frame);
    const QRectF region = regionOfInterest(click);
    // Rows run down in the picture.
    const int left = std::clamp(int(region.left() * pixels.cols), 0, pixels.cols);
    // Left is rounded down and right up, so partly covered columns belong to the window; the
    // clamps keep it inside the matrix, as cutting it out requires.
    const int right = std::clamp(int(std::ceil(region.right() * pixels.cols)), 0, pixels.cols);
    // The region's bottom() is its larger y, which is the upper edge in the picture. A region from
    // 0.4 to 0.6 of 1000 rows covers roughly rows 400 to 600.
    const int top = std::clamp(int((1 - region.bottom()) * pixels.rows), 0, pixels.rows);
    const int bottom = std::clamp(int(std::ceil((1 - region.top()) * pixels.rows)), 0, pixels.rows);
    const cv::Rect window(left, top, right - left, bottom - top);
    // Also ends the search for a click outside the picture, whose window is empty, and for tiny
    // pictures: 100 columns give a window of only about 10.
    if (window.width < smallestPlayer || window.height < smallestPlayer)
        return std::nullopt;
    const cv::Mat part = pixels(window);

    cv::Mat saliencyMap;
    auto saliency = cv::saliency::StaticSaliencySpectralResidual::create();
    if (!saliency->computeSaliency(part, saliencyMap) || saliencyMap.empty())
        return std::nullopt;
    // The masks below select pixels of the map one to one, so the sizes must agree.
    if (saliencyMap.size() != part.size())
        cv::resize(saliencyMap, saliencyMap, part.size());
    cv::normalize(saliencyMap, saliencyMap, 0, 1, cv::NORM_MINMAX, CV_32F);
    const cv::Mat nonField = fieldMask && !fieldMask->isNull() ? nonFieldFromMask(*fieldMask, window, pixels.size())
                                                               : nonFieldFromMedian(part);
    cv::Mat player;
    // Closing bridges narrow gaps, so that a player crossed by a few field-coloured pixels stays
    // one object.
    cv::morphologyEx(nonField, player, cv::MORPH_CLOSE, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(5, 5)));

    // The saliency map is coarse: it picks the objects, their own pixels give the outlines.
    cv::Mat labels;
    cv::Mat stats;
    cv::Mat centroids;
    // Label 0 is the background, so the objects start at 1; a count of 1 means there are none.
    const int count = cv::connectedComponentsWithStats(player, labels, stats, centroids, 8, CV_32S);
    // An object stands out when it is more salient, on average, than the field around it.
    const double fieldSaliency = cv::mean(saliencyMap, player == 0)[0];
    const cv::Point clickPixel(int(click.x() * pixels.cols) - left, int((1 - click.y()) * pixels.rows) - top);
    std::optional<cv::Rect> holding;
    std::optional<cv::Rect> largest;
    for (int label = 1; label < count; ++label) {
        const cv::Rect box(stats.at<int>(label, cv::CC_STAT_LEFT), stats.at<int>(label, cv::CC_STAT_TOP),
            stats.at<int>(label, cv::CC_STAT_WIDTH), stats.at<int>(label, cv::CC_STAT_HEIGHT));
        // Counts the object's own pixels, not its box: 12 × 12 / 4 = 36 are needed. A stripe 4
        // wide and 12 tall has 48 but fails on its width, which must be 6.
        const int area = stats.at<int>(label, cv::CC_STAT_AREA);
        // Lines and specks are no players: at least half the smallest player wide and all of it tall.
        if (area < smallestPlayer * smallestPlayer / 4 || box.width < smallestPlayer / 2 || box.height < smallestPlayer
            || cv::mean(saliencyMap, labels == label)[0] <= fieldSaliency)
            continue;
        // The box has to hold the click, not the object's pixels, so a click between a player's
        // legs still counts.
        if (box.contains(clickPixel) && (!holding || box.area() > holding->area()))
            holding = box;
        if (!largest || box.area() > largest->area())
            largest = box;
    }
    const auto chosen = holding ? holding : largest;
    if (!chosen)
        return std::nullopt;
    // Back to fractions of the whole picture, with y at the lower edge: in 1000 rows, a box from
    // row 400 with height 100 gives 1 - 0.4 - 0.1 = 0.5.
    const double x = double(chosen->x + left) / pixels.cols;
    const double height = double(chosen->height) / pixels.rows;
    const double y = 1 - double(chosen->y + top) / pixels.rows - height;
    return QRectF(x, y, double(chosen->width) / pixels.cols, height);
}
