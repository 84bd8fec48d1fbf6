#include "drawing/DrawingLayer.h"

#include "drawing/DrawingToolBackgroundFilter.h"
#include "drawing/ImageMat.h"

#include <cmath>

void DrawingLayer::setEffects(double radius, double stops)
{
    blurRadius = std::isfinite(radius) ? radius : 0;
    exposure = std::isfinite(stops) ? stops : 0;
    if (blurRadius == 0 && exposure == 0) {
        filters.clear();
        return;
    }
    if (filters.empty()) {
        static const auto effects = std::make_shared<const DrawingLayerEffects>();
        filters = { effects };
    }
}

void DrawingLayerEffects::apply(QImage& picture, const Context& context) const
{
    const auto* layer = dynamic_cast<const DrawingLayer*>(&context.layer);
    if (!layer)
        return;
    cv::Mat pixels = imageMat(picture);
    // The radius is in canvas points; the picture may be scaled from them.
    DrawingToolBackgroundFilter::blurAndDarken(
        pixels, layer->blurRadius * std::abs(context.toPicture.m11()), layer->exposure);
}
