#pragma once

#include "platform/LayerFilter.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>

#include <optional>

// One zoom lens rendered into a picture: the source area under the lens centre (the lens inset by its border, ÷
// the zoom level) enlarged into the lens, masked to an oval or a rectangle, with a border ring in the line colour.
// Rectangles are canvas fractions, y up (origin at the lower left), as the drawings keep them. A lens partly
// outside the picture is clipped to it, so nothing is read or written outside. In a layer tree it works on what
// lies beneath its layer (its inputs may be animated on that layer under "backgroundFilters.<name>.<input>").
class ZoomFilter : public LayerFilter {
public:
    static constexpr const char* filterName = "ZoomFilter";

    ZoomFilter() { name = QStringLiteral("zoomFilter"); }

    QImage inputImage;
    std::optional<QRectF> inputOriginalRect;
    // The canvas size in pixels; the input image's size when absent.
    std::optional<QSizeF> inputNewRect;
    std::optional<double> inputZoomLevel;
    // 0 oval, 1 rectangle.
    std::optional<int> inputZoomShape;
    // A fraction of the canvas width.
    std::optional<double> inputLineWidth;
    std::optional<QColor> inputLineColor;
    // The oval border's opacity, at least 0.001; a rectangle's border keeps its colour's own.
    double inputLineColorAlpha = 1.0;
    bool inputDrawOnOriginal = false;

    // Clears the rectangles, the level and the shape; the lens is not drawn until they are given again.
    void setDefaults();
    // Nothing without an input image; the input unchanged when an input is missing or the shape unknown. With
    // `inputDrawOnOriginal` the lens over the input, else the lens alone on a clear picture of the input's size.
    std::optional<QImage> outputImage() const;
    // The lens drawn from `source` onto `target` (the same size, 32-bit); false when the inputs draw nothing.
    bool drawLens(const QImage& source, QImage& target) const;
    void apply(QImage& picture, const Context& context) const override;

    // The lens's outer and inner rectangles and its border width in the pixels of a picture of `pixels` size, y
    // down, for a lens `rect` in fractions of a `canvas` of that size.
    struct Geometry {
        QRectF outer;
        QRectF inner;
        double lineWidth = 0;
    };
    static Geometry geometry(const QRectF& rect, double lineWidth, const QSizeF& canvas, const QTransform& toPixels);

private:
    struct Lens {
        Geometry geometry;
        double level = 1;
        int shape = 0;
        QColor lineColor;
        double lineAlpha = 1;
    };
    static void render(const QImage& source, QImage& target, const Lens& lens);
};
