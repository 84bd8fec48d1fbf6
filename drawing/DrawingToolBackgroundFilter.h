#pragma once

#include "drawing/DrawingObjectZoomShape.h"
#include "platform/LayerFilter.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

class DrawingObjectZoom;

namespace cv {
class Mat;
}

// One lens of the background filter: its hole is the lens inset by its border, only while it is visible.
struct DrawingToolBackgroundFilterObject {
    bool visible = false;
    // Canvas fractions, y up.
    QRectF rect;
    DrawingObjectZoomShape zoomShape = DrawingObjectZoomShape::oval;
    QUuid uuid;
    // A fraction of the canvas width.
    double lineWidth = 0;
};

// The lenses of the background filter, one per zoom given, each hidden until it is shown.
class DrawingToolBackgroundFilterObjects {
public:
    DrawingToolBackgroundFilterObjects() = default;
    explicit DrawingToolBackgroundFilterObjects(const std::vector<std::shared_ptr<DrawingObjectZoom>>& objects);

    std::vector<DrawingToolBackgroundFilterObject> items;
};

// Blurs and darkens a picture outside the holes of its visible lenses, which keep the picture as it is. The lenses
// are shown, moved and resized over time by per-lens keys ("<UUID>|visible", "|rect", "|lineWidth"; the lens's
// identity in upper case), animated on the layer that holds the filter under "filters.<name>." or
// "backgroundFilters.<name>." followed by the key, as are "inputBlur" and "inputDarken".
class DrawingToolBackgroundFilter : public LayerFilter {
public:
    static constexpr const char* filterName = "DrawingToolBackgroundFilter";

    DrawingToolBackgroundFilter() { name = QStringLiteral("backgroundFilter"); }

    QImage inputImage;
    DrawingToolBackgroundFilterObjects inputZoomObjects;
    // The canvas size in pixels; the picture's size when absent.
    std::optional<QSizeF> inputNewRect;
    // The box-blur radius is 100 × this, in canvas units.
    double inputBlur = 0;
    // The exposure change is −2 × this, in stops.
    double inputDarken = 0;

    void setDefaults();
    // A per-lens key: its value, or nothing when the key names no lens property.
    std::optional<QVariant> value(const QString& key) const;
    // Sets a per-lens key from a value of its type; false (nothing changed) for any other key or value.
    bool setValue(const QString& key, const QVariant& value);

    // Nothing without an input image; the input unchanged without a visible lens or without blur and darkening.
    std::optional<QImage> outputImage() const;
    void apply(QImage& picture, const Context& context) const override;

    // The picture operations shared with the drawing tool: a box blur of `radius` pixels (edges clamped), then
    // linear values scaled by 2^`exposure`; each only when it changes something.
    static void blurAndDarken(cv::Mat& picture, double radius, double exposure);
    // The same from one picture into another of its size.
    static void blurAndDarken(const cv::Mat& from, cv::Mat& to, double radius, double exposure);

private:
    struct Hole {
        QRectF box;
        DrawingObjectZoomShape shape = DrawingObjectZoomShape::oval;
    };
    static void process(QImage& picture, const std::vector<Hole>& holes, double radius, double exposure);
    DrawingToolBackgroundFilterObject* lens(const QString& key, QString& property);
};
