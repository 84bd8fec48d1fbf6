#pragma once

#include "drawing/DrawingObjectShapeFillStrokeOvalRect.h"
#include "drawing/DrawingObjectZoomShape.h"

class GradientLayer;

// A magnifier lens: an oval or rectangle on the video that shows the picture under its centre enlarged by the
// zoom level, while the picture outside every lens shown at the time is blurred and darkened. The object draws no
// shape of its own (its tool and the picture filters draw the lens from it); the flash of its entry animation is
// the one layer it makes. Darkening and blurring are shared by the lenses shown together: a change on one goes to
// the others.
class DrawingObjectZoom : public DrawingObjectShapeFillStrokeOvalRect {
public:
    // Still initializing: the overlay gives it its tool, box and defaults, then ends the initialization.
    static std::shared_ptr<DrawingObjectZoom> make();
    // The kind's branch of the dictionary reader.
    static std::shared_ptr<DrawingObjectZoom> fromDictionary(
        const QVariantMap& dictionary, const DrawingObjectCommonValues& common);

    // A level that is not a finite number above 0 magnifies nothing: it counts as 1.
    static double usableZoomLevel(double level);

    const std::shared_ptr<GradientLayer>& inAnimationLayer() const { return m_inAnimationLayer; }

    DrawingObjectZoomShape zoomShape() const { return m_zoomShape; }
    double zoomLevel() const { return m_zoomLevel; }
    double darken() const { return m_darken; }
    double blur() const { return m_blur; }
    // Each setter does nothing for the value it already has; a change redraws the handles, rebuilds the tool's
    // lenses and runs the value's own follow-up (the source area for the level, the sharing for darken and blur).
    void setZoomShape(DrawingObjectZoomShape shape);
    void setZoomLevel(double level);
    void setDarken(double darken);
    void setBlur(double blur);
    // The part of the canvas the lens magnifies (canvas fractions): the rect's centre, its size ÷ the level.
    QRectF zoomedRect() const { return m_zoomedRect; }
    // Copies darken and blur to the zooms shown at the same time as this one.
    void propagateDarkenAndBlur();

    DrawingObjectType type() const override { return DrawingObjectType::zoom; }
    bool usesVideoFilter() const override { return true; }
    std::optional<QPainterPath> clipPath() const override;
    double inAnimationTime() const override { return 0.4; }
    void addInAnimation(bool forExport) override;
    void applyToolDefaults() override;
    void layoutDidChange() override;
    void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint) override;
    bool isThreeD() const override { return false; }
    void setupLayers() override;
    void updateLayers(bool propagate) override;
    QVariantMap dictionary() const override;
    bool copyValues(const DrawingObject& other) override;
    void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction) override;
    // The border width from a step of the width menu; a change rebuilds the tool's lenses.
    void setZoomLineWidthStep(long long step);

protected:
    QPainterPath shapePath(const QSizeF&) const override { return {}; }
    // The lens draws nothing itself, so it puts no layer into the tool's drawing layers (which would then be
    // masked and blurred for nothing); its box comes from its rect.
    std::vector<std::shared_ptr<Layer>> ownLayers() const override { return {}; }

private:
    friend class DrawingObjectShapeFillStrokeOvalRect;
    DrawingObjectZoom() = default;

    // The common part of every change: the handles, the tool's lenses.
    void changed();
    void refreshToolBackground() const;

    std::shared_ptr<GradientLayer> m_inAnimationLayer;
    DrawingObjectZoomShape m_zoomShape = DrawingObjectZoomShape::oval;
    double m_zoomLevel = 2.0;
    double m_darken = 0.2;
    double m_blur = 0.2;
    QRectF m_zoomedRect;
};
