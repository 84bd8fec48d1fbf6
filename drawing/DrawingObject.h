#pragma once

#include "drawing/DrawingObjectSortingOrder.h"
#include "drawing/DrawingObjectType.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

class DrawingTool;
class Layer;

// The values every stored kind shares, read once by the factory and handed to the kind's reader.
struct DrawingObjectCommonValues {
    QColor color;
    double alpha = 0.8;
    bool animate = false;
    bool threeD = false;
    double threeDPerspective = 1.3;
    QRectF rect;
};

// A telestration object drawn over the video: identity, time span within the highlight, colour and opacity, and a
// rectangle in fractions of its tool's canvas (y up; 1920 × 1080 without a usable canvas). Its layers are shown by
// the drawing tool it is linked to (weakly: the tool owns its objects). The kinds derive from it and override the
// virtual operations; every object is made through a kind's factory or `make`, owned by a shared pointer, and
// changed on the main thread only.
class DrawingObject : public std::enable_shared_from_this<DrawingObject> {
public:
    // The top-level layers run this much faster than the media clock: drawing animations give their times in
    // seconds × 10^8.
    static constexpr double drawingTimeScale = 100'000'000;

    DrawingObject(const DrawingObject&) = delete;
    DrawingObject& operator=(const DrawingObject&) = delete;
    virtual ~DrawingObject();

    // --- stored state
    // Null when a stored identity could not be read; such an object is given a fresh one on reading.
    QUuid uniqueID = QUuid::createUuid();
    std::optional<int> animatedIndex;
    bool isClone = false;
    bool zoomClone = false;
    bool preferredSortingOrderAutoSet = false;
    bool isInitializing = true;
    bool isSelected = false;
    bool didSetupLayers = false;
    QColor color = defaultColor();
    double alpha = 0.8;
    double start = 0;
    double originalStart = 0;
    double end = 0;
    double fullStart = 0;
    double fullEnd = 0;
    // The selection box in canvas fractions when it differs from `rect`.
    std::optional<QRectF> boundingBoxOverride;

    static QColor defaultColor();

    virtual double inAnimationTime() const { return m_inAnimationTime; }
    void setInAnimationTime(double seconds) { m_inAnimationTime = seconds; }
    DrawingObjectSortingOrder sortingOrderPrefered() const { return m_sortingOrder; }
    // Re-places the layers in the tool's upper or lower layer.
    void setSortingOrderPrefered(DrawingObjectSortingOrder order);
    std::shared_ptr<DrawingTool> drawingTool() const { return m_drawingTool.lock(); }
    // Layers are set up and kept up to date only for an object on a tool: the keyframes of drawings read with a
    // project but not shown would otherwise hold kilobytes of layers each. Giving the object a tool builds them.
    bool layersAreDormant() const { return isInitializing || m_drawingTool.expired(); }
    // A different tool (by identity) recomputes the frame.
    void setDrawingTool(const std::shared_ptr<DrawingTool>& tool);
    QRectF rect() const { return m_rect; }
    // Frames the first layer at the rect on the canvas unless the tool is tracking.
    void setRect(const QRectF& rect);
    virtual double threeDPerspective() const { return m_threeDPerspective; }
    // Redraws an object shown in 3D.
    virtual void setThreeDPerspective(double value);

    // --- geometry in view coordinates (the canvas, y up)
    QRectF rectBounds() const;
    // Sets `rect` from view coordinates (with a tool) and posts "drawingObjectRectBoundsChanged".
    void setRectBounds(const QRectF& bounds);
    void applyRectToLayer();
    double canvasWidth() const;
    double canvasHeight() const;

    // --- the kind's behaviour
    virtual DrawingObjectType type() const { return DrawingObjectType::none; }
    virtual bool usesVideoFilter() const { return false; }
    // The kind's height among the others (DrawingKind), when no order was asked for.
    virtual double defaultZPosition() const;
    virtual std::optional<QPainterPath> clipPath() const { return std::nullopt; }
    // The entry animation: for an export it begins at `start` and stays, live at the current media time and is
    // removed when done.
    virtual void addInAnimation(bool forExport);
    virtual bool createsWithDefaultSize() const { return false; }
    // Every layer of the object in a fixed order (creating those not made yet), for pairing keyframe copies.
    virtual std::vector<std::shared_ptr<Layer>> allLayers();
    virtual void applyToolDefaults() { }
    virtual QRectF pathBounds() const { return m_rect; }
    virtual void setupLayers() { }
    virtual void resetLayers();
    virtual void layoutDidChange() { }
    virtual QRectF drawingBounds() const { return m_rect; }
    // `point` in view coordinates.
    virtual bool contains(const QPointF& point) const;
    // The top-level layers, on the drawing time base, with their z-positions set: 99 under, 101 above (also when
    // placed above automatically), else the kind's default.
    std::vector<std::shared_ptr<Layer>> layers() const;
    virtual void updateFrame();
    void setLayersFrame(const QRectF& frame);
    // View units; `mousePoint` is given when the body is dragged and absent for a handle.
    virtual void move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint);
    virtual bool isThreeD() const { return false; }
    virtual void drawBoundingBox();
    virtual void updateLayers(bool propagate);
    virtual void removeFromTool();
    // Removes the object from its (enabled) tool and the tool's animated drawing and tells the tool's delegate.
    void deleteObject();
    // The font size, in steps of 0.1 from `size`, at which `text` fits `rect` (the rect bounds when none).
    double fittingFontSize(const QString& fontName, const QString& text, std::optional<QRectF> rect, double size) const;
    // The named font (Verdana drawn as DejaVu Sans, an unknown name as the application font) at `size` points.
    static QFont drawingFont(const QString& fontName, double size);

    // --- stored form and keyframes
    virtual QVariantMap dictionary() const;
    // A new object of the kind named by "type", or nothing when the dictionary is not a readable drawing.
    static std::shared_ptr<DrawingObject> make(const QVariantMap& dictionary);
    // A copy through the stored form that keeps the identity; a clone (or an unreadable object) is itself.
    std::shared_ptr<DrawingObject> clone();
    // Takes the other's values when it is of the same kind.
    virtual bool copyValues(const DrawingObject& other);
    // The state between two keyframes.
    virtual void interpolate(const DrawingObject& from, const DrawingObject& to, double fraction);

    // Ends construction (by a kind's factory, or the overlay once it gave a new object its tool, box and
    // defaults): the layer tree is set up afresh.
    void finishInitialization();

    static bool isSameObject(const DrawingObject* a, const DrawingObject* b);
    bool operator==(const DrawingObject& other) const { return uniqueID == other.uniqueID; }
    QString debugDescription() const;

    // a + (b − a) × t, a NaN input or result counting as 0.
    static double interpolateValue(double from, double to, double fraction);
    static QPointF interpolatePoint(const QPointF& from, const QPointF& to, double fraction);
    // Point by point between lists of the same, non-zero length; empty otherwise.
    static std::vector<QPointF> interpolatePoints(
        const std::vector<QPointF>& from, const std::vector<QPointF>& to, double fraction);
    // Degrees, taking the shorter way round; the result is not wrapped into 0..360.
    static double interpolateAngle(double from, double to, double fraction);

protected:
    DrawingObject() = default;

    // The kind's top-level layers, before z-positions are set.
    virtual std::vector<std::shared_ptr<Layer>> ownLayers() const { return {}; }
    // A kind whose layers lie at different heights changes the order's z-positions here.
    virtual void placeLayers(std::vector<std::shared_ptr<Layer>>&) const { }
    // The begin time of an entry animation, in the drawing time base.
    double inAnimationBeginTime(bool forExport) const;
    // Whether the tool shows a zoom, whose lenses must then follow a change.
    bool toolShowsZoom() const;
    // The outline colour of selection boxes and handles.
    static QColor selectionColor();
    // A handle or guide in the tool's selection layer: outlined, filled only when a fill is given.
    void addSelectionLayer(const QPainterPath& path, const QColor& fill = QColor()) const;
    // The zoom's background is rebuilt when a propagated change may show in its lenses.
    void refreshZoomsIfNeeded(bool propagate);

private:
    double orderZPosition() const;

    double m_inAnimationTime = 0.3;
    DrawingObjectSortingOrder m_sortingOrder = DrawingObjectSortingOrder::undefined;
    std::weak_ptr<DrawingTool> m_drawingTool;
    QRectF m_rect;
    double m_threeDPerspective = 1.3;
};
