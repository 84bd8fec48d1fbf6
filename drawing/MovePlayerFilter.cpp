/*
 * Paints a moved, scaled or glowing player into a picture, in place. make() fills the inputs from
 * a drawing object and values() checks and clamps them. Both apply(), which puts in a layer's
 * animated values, and the one-argument render() end in the static render(). That one cuts out the
 * player's box, tells player from background by colour, covers the old place, pastes the player at
 * the target and draws the glow last. Cutting and colour sampling come first because the later
 * steps paint over the pixels they read.
 */
#include "drawing/MovePlayerFilter.h"

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectProcessPlayer.h"
#include "drawing/ImageMat.h"
#include "platform/Layer.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace {

// How far (RGB distance) a pixel must lie from the background colour to count as the player's.
constexpr double playerDistance = 60;

// Rounds outwards so that partly covered pixels belong to the box: 10.4 to 20.2 becomes 10 to 21,
// a width of 11. Clamping to the picture leaves a box wholly outside with no width or height,
// which render() takes as nothing to do.
cv::Rect pixelRect(const QRectF& rect, const QTransform& toPixels, const cv::Size& picture)
{
    const QRectF mapped = toPixels.mapRect(rect.normalized());
    if (!std::isfinite(mapped.x()) || !std::isfinite(mapped.y()) || !std::isfinite(mapped.width())
        || !std::isfinite(mapped.height()))
        return {};
    const int left = std::clamp(int(std::floor(mapped.left())), 0, picture.width);
    const int top = std::clamp(int(std::floor(mapped.top())), 0, picture.height);
    const int right = std::clamp(int(std::ceil(mapped.right())), 0, picture.width);
    const int bottom = std::clamp(int(std::ceil(mapped.bottom())), 0, picture.height);
    return cv::Rect(left, top, right - left, bottom - top);
}

// Follows the channel order in memory, not QColor's.
cv::Scalar bgra(const QColor& color)
{
    return cv::Scalar(color.blue(), color.green(), color.red(), 255);
}

// 255 where the box shows the player: far from the background colour; the whole box without a colour, or when
// nothing in it stands out.
cv::Mat playerMask(const cv::Mat& box, const std::optional<QColor>& background)
{
    cv::Mat mask(box.size(), CV_8U, cv::Scalar(255));
    if (!background)
        return mask;
    cv::Mat colour;
    // Float, because 8-bit subtraction would cut negative differences to 0 and miss players darker
    // than the background.
    box.convertTo(colour, CV_32FC4);
    cv::Mat difference;
    cv::subtract(colour, bgra(*background), difference);
    std::vector<cv::Mat> channels;
    cv::split(difference, channels);
    cv::Mat distance = channels[0].mul(channels[0]) + channels[1].mul(channels[1]) + channels[2].mul(channels[2]);
    // Compares squares to save the root. Differences of 40, 40 and 20 add up to exactly 3600 and
    // still count as background; 40, 40 and 21 count as player. Alpha is left out of the sum.
    cv::Mat found = distance > playerDistance * playerDistance;
    if (cv::countNonZero(found) == 0)
        return mask;
    return found;
}

// Radii are given for a picture 1080 rows high and scale with the height: 50 becomes 100 at 2160
// rows and 25 at 540. Negative radii give 0.
int radiusPixels(double radius, int pictureHeight)
{
    const double scaled = std::max(0.0, radius) * pictureHeight / 1080.0;
    return std::isfinite(scaled) ? std::min(int(std::lround(scaled)), 2000) : 0;
}

// A colour laid over the picture where `alpha` (CV_32F, 0 to 1, the picture's size or a part of it at `at`) is.
void blendColour(cv::Mat& picture, const cv::Mat& alpha, const cv::Point& at, const QColor& color)
{
    // `at` may be negative or the patch may stick out, so only the overlap is walked, and the
    // weights are indexed relative to `at`.
    const cv::Rect area = cv::Rect(at, alpha.size()) & cv::Rect(0, 0, picture.cols, picture.rows);
    const cv::Scalar value = bgra(color);
    for (int y = area.y; y < area.y + area.height; ++y) {
        auto* row = picture.ptr<cv::Vec4b>(y);
        const float* weights = alpha.ptr<float>(y - at.y);
        for (int x = area.x; x < area.x + area.width; ++x) {
            const float a = std::clamp(weights[x - at.x], 0.0f, 1.0f);
            if (a <= 0)
                continue;
            // The fourth byte, the picture's alpha, stays as it was.
            for (int c = 0; c < 3; ++c)
                row[x][c] = cv::saturate_cast<uchar>(row[x][c] * (1 - a) + value[c] * a);
        }
    }
}

// A glow around the player pixels of `mask` placed at `at`: their blurred shape, strongest next to the player
// and nothing on the player itself.
void drawGlow(cv::Mat& picture, const cv::Mat& mask, const cv::Point& at, int radius, const QColor& color)
{
    if (radius <= 0 || mask.empty())
        return;
    cv::Mat padded;
    // The blur needs room to fade out beyond the player: radius 10 gives a 20 pixel border for a
    // sigma of 5.5.
    cv::copyMakeBorder(mask, padded, 2 * radius, 2 * radius, 2 * radius, 2 * radius, cv::BORDER_CONSTANT, 0);
    cv::Mat alpha;
    padded.convertTo(alpha, CV_32F, 1 / 255.0);
    cv::GaussianBlur(alpha, alpha, cv::Size(), radius / 2.0 + 0.5);
    double peak = 0;
    cv::minMaxLoc(alpha, nullptr, &peak);
    if (peak <= 0)
        return;
    // Raised against the peak, then capped: half the peak gives 0.8, a quarter gives 0.4, and the
    // strongest parts stop at 0.85 so the picture still shows through.
    alpha = cv::min(alpha * (1.6 / peak), 0.85);
    alpha.setTo(0, padded);
    blendColour(picture, alpha, at - cv::Point(2 * radius, 2 * radius), color);
}

// The median colour of a ring around the box: the field the player stands on.
std::optional<QColor> surroundingColour(const cv::Mat& picture, const cv::Rect& box)
{
    // A quarter of the longer side, at least 4: a 40 by 80 box gets a ring of 20 pixels. Every
    // second pixel in each direction is enough for a median.
    const int grow = std::max(4, std::max(box.width, box.height) / 4);
    const cv::Rect outer = cv::Rect(box.x - grow, box.y - grow, box.width + 2 * grow, box.height + 2 * grow)
        & cv::Rect(0, 0, picture.cols, picture.rows);
    std::vector<uchar> channels[3];
    for (int y = outer.y; y < outer.y + outer.height; y += 2) {
        const auto* row = picture.ptr<cv::Vec4b>(y);
        for (int x = outer.x; x < outer.x + outer.width; x += 2) {
            if (box.contains(cv::Point(x, y)))
                continue;
            for (int c = 0; c < 3; ++c)
                channels[c].push_back(row[x][c]);
        }
    }
    // Happens when the box fills the picture and leaves no ring; render() then skips the patch and
    // treats the whole box as player.
    if (channels[0].empty())
        return std::nullopt;
    int median[3];
    for (int c = 0; c < 3; ++c) {
        auto middle = channels[c].begin() + std::ptrdiff_t(channels[c].size() / 2);
        std::nth_element(channels[c].begin(), middle, channels[c].end());
        median[c] = *middle;
    }
    return QColor(median[2], median[1], median[0]);
}

} // namespace

// With these inputs empty, values() gives nothing, so drawing leaves the picture unchanged.
void MovePlayerFilter::setDefaults()
{
    inputOriginalRect.reset();
    inputMoveToRect.reset();
    inputNewRect.reset();
    inputScale.reset();
    inputIntensity.reset();
    inputBackgroundColor.reset();
    inputGlowColor.reset();
    inputGlowIntensity.reset();
}

std::shared_ptr<MovePlayerFilter> MovePlayerFilter::make(
    const DrawingObjectProcessPlayerProtocol& object, std::optional<QSizeF> newRect, const QColor& backgroundColor)
{
    auto filter = std::make_shared<MovePlayerFilter>();
    const DrawingObject& drawing = object.processedObject();
    filter->inputOriginalRect = drawing.rect();
    filter->inputScale = object.scale();
    filter->inputIntensity = object.intensity();
    // An invalid colour leaves the input empty, which makes render() sample the surroundings
    // instead.
    if (backgroundColor.isValid())
        filter->inputBackgroundColor = backgroundColor;
    filter->inputMoveToRect = object.moveToRect();
    filter->inputNewRect = newRect;
    // Without a glow both inputs stay empty, so values() does not see it as work to do.
    if (object.glowIntensity() != 0) {
        filter->inputGlowIntensity = object.glowIntensity();
        filter->inputGlowColor = QColor(drawing.color.red(), drawing.color.green(), drawing.color.blue());
    }
    return filter;
}

std::optional<MovePlayerFilter::Values> MovePlayerFilter::values() const
{
    const bool glows = inputGlowIntensity && *inputGlowIntensity != 0 && inputGlowColor;
    const bool ghosts = inputIntensity && *inputIntensity != 0;
    // Any one of move, glow or ghost is enough; the box and the scale are then required in every
    // case.
    if (!inputMoveToRect && !glows && !ghosts)
        return std::nullopt;
    if (!inputOriginalRect || !inputScale)
        return std::nullopt;
    Values result;
    result.original = *inputOriginalRect;
    result.moveTo = inputMoveToRect;
    result.scale = *inputScale;
    result.intensity = ghosts ? std::clamp(*inputIntensity, 0.0, 100.0) : 0;
    result.background = inputBackgroundColor;
    result.glowColor = inputGlowColor;
    result.glow = glows ? std::clamp(*inputGlowIntensity, 0.0, 100.0) : 0;
    return result;
}

bool MovePlayerFilter::render(QImage& picture) const
{
    const auto inputs = values();
    if (picture.isNull() || !inputs)
        return false;
    // Canvas fractions are y up; the picture's rows run down.
    const QTransform flip(picture.width(), 0, 0, -picture.height(), 0, picture.height());
    // Uses the inputs as set, without animation. At height 1080 a y of 0.25 lands on row 810.
    return render(picture, *inputs, flip);
}

void MovePlayerFilter::apply(QImage& picture, const Context& context) const
{
    // The set inputs decide whether anything is drawn; animated values only replace those of a
    // filter that already has work.
    auto inputs = values();
    if (!inputs)
        return;
    const Layer& layer = context.layer;
    const QString prefix = keyPrefix(layer);
    const double time = context.localTime;
    inputs->original
        = layer.presentationVariant(prefix + QStringLiteral("inputOriginalRect"), inputs->original, time).toRectF();
    // Looked up only when a target is set, so an animation cannot introduce a move by itself.
    if (inputs->moveTo)
        inputs->moveTo
            = layer.presentationVariant(prefix + QStringLiteral("inputMoveToRect"), *inputs->moveTo, time).toRectF();
    inputs->scale = layer.presentationValue(prefix + QStringLiteral("inputScale"), inputs->scale, time);
    inputs->intensity = layer.presentationValue(prefix + QStringLiteral("inputIntensity"), inputs->intensity, time);
    inputs->glow = layer.presentationValue(prefix + QStringLiteral("inputGlowIntensity"), inputs->glow, time);
    const QSizeF canvas = inputNewRect ? *inputNewRect : layer.bounds().size();
    // Qt applies the left factor first: fractions to canvas size, then canvas to picture.
    QTransform toPixels = QTransform::fromScale(canvas.width(), canvas.height()) * context.toPicture;
    imageWithMatPixels(picture);
    render(picture, *inputs, toPixels);
}

bool MovePlayerFilter::render(QImage& picture, const Values& values, const QTransform& toPixels)
{
    imageWithMatPixels(picture);
    cv::Mat pixels = imageMat(picture);
    const cv::Rect cut = pixelRect(values.original, toPixels, pixels.size());
    if (cut.width <= 0 || cut.height <= 0)
        return false;
    // A real copy, since pixels(cut) shares the picture's memory and the patch below would
    // overwrite the player.
    const cv::Mat player = pixels(cut).clone();
    const std::optional<QColor> background
        = values.background ? values.background : surroundingColour(pixels, cut);
    const cv::Mat mask = playerMask(player, background);
    const int height = pixels.rows;

    // The patch over the place the player leaves, soft by the ghost radius.
    if (values.intensity > 0 && background) {
        // More intensity means a harder patch: 100 gives radius 0 and a solid box. At 40 and 1080
        // rows the radius is 60, and a 60 by 60 box is then covered by only about a quarter at its
        // centre.
        const int radius = radiusPixels(100 - values.intensity, height);
        cv::Mat alpha(cut.size(), CV_32F, cv::Scalar(1));
        cv::Point at = cut.tl();
        if (radius > 0) {
            cv::copyMakeBorder(alpha, alpha, radius, radius, radius, radius, cv::BORDER_CONSTANT, 0);
            cv::blur(alpha, alpha, cv::Size(2 * radius + 1, 2 * radius + 1));
            // Moves the origin by the added border so the patch stays centred on the box.
            at -= cv::Point(radius, radius);
        }
        blendColour(pixels, alpha, at, *background);
    }

    cv::Mat placedMask = mask;
    cv::Point placedAt = cut.tl();
    if (values.moveTo && values.scale > 0 && std::isfinite(values.scale)) {
        const QRectF target = toPixels.mapRect(values.moveTo->normalized());
        const QPointF centre = target.center();
        // The target gives only the centre; the size comes from the cut box. A 40 by 80 box at
        // scale 1.5 becomes 60 by 120, and centred on (500, 300) it starts at (470, 240). At least
        // 1 pixel, as cv::resize rejects an empty size.
        const cv::Size size(std::max(1, int(std::lround(cut.width * values.scale))),
            std::max(1, int(std::lround(cut.height * values.scale))));
        // Bounds the memory for the enlarged copy; beyond it nothing is pasted and the glow stays
        // at the old place.
        if (size.width < 8 * pixels.cols && size.height < 8 * pixels.rows && std::isfinite(centre.x())
            && std::isfinite(centre.y())) {
            cv::Mat scaled;
            cv::Mat scaledMask;
            cv::resize(player, scaled, size, 0, 0, cv::INTER_LINEAR);
            // Nearest keeps the mask at 0 or 255; blended edge values would count as player in
            // copyTo() and widen the outline.
            cv::resize(mask, scaledMask, size, 0, 0, cv::INTER_NEAREST);
            placedAt = cv::Point(
                int(std::lround(centre.x() - size.width / 2.0)), int(std::lround(centre.y() - size.height / 2.0)));
            const cv::Rect onPicture = cv::Rect(placedAt, size) & cv::Rect(0, 0, pixels.cols, pixels.rows);
            if (!onPicture.empty()) {
                // The visible part in the copy's own coordinates: placed at x -10, the copy is
                // read from column 10.
                const cv::Rect inSource(onPicture.tl() - placedAt, onPicture.size());
                scaled(inSource).copyTo(pixels(onPicture), scaledMask(inSource));
            }
            // Set even when the player lies wholly outside, so its glow can still reach into the
            // picture.
            placedMask = scaledMask;
        }
    }
    if (values.glow > 0 && values.glowColor)
        drawGlow(pixels, placedMask, placedAt, radiusPixels(values.glow, height), *values.glowColor);
    return true;
}
