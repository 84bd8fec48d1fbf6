#pragma once

#include "drawing/BoundingBox.h"

#include <QRectF>
#include <QUuid>

#include <memory>
#include <vector>

class AnimatedDrawing;
class DrawingObject;
class DrawingToolDelegate;
class Layer;
class ShapeLayer;

// Shows drawing objects over a video: a root layer whose frame is the canvas, with a lower and an upper layer for
// the objects' layers (z-position 100 or less below, above 100 above), and the selection handles in a layer of
// their own that the owner adds to its tree above the root. The objects are kept sorted by their kind's default
// z-position (later ones on top). Main thread only; owned by a shared pointer, which the objects refer to weakly.
class DrawingTool : public std::enable_shared_from_this<DrawingTool> {
public:
    DrawingTool();
    DrawingTool(const DrawingTool&) = delete;
    DrawingTool& operator=(const DrawingTool&) = delete;
    ~DrawingTool();

    static std::shared_ptr<DrawingTool> make() { return std::make_shared<DrawingTool>(); }

    const QUuid uuid = QUuid::createUuid();
    bool isEnabled = true;
    // While object tracking runs: rect changes leave the layers alone and the selection is not redrawn.
    bool isTracking = false;
    std::weak_ptr<DrawingToolDelegate> delegate;
    // Installed by a presentation; the animated drawing in use whatever the highlight.
    std::shared_ptr<AnimatedDrawing> presentationAnimatedDrawing;
    std::vector<BoundingBox> boundingBoxes;

    const std::shared_ptr<Layer>& layer() const { return m_layer; }
    const std::shared_ptr<Layer>& layerUnder() const { return m_layerUnder; }
    const std::shared_ptr<Layer>& layerAbove() const { return m_layerAbove; }
    const std::shared_ptr<ShapeLayer>& boundingBoxLayer() const { return m_boundingBoxLayer; }
    const std::vector<std::shared_ptr<DrawingObject>>& objects() const { return m_objects; }

    // The root layer's size; 1920 × 1080 where it is not positive and finite.
    double canvasWidth() const;
    double canvasHeight() const;
    // The canvas in the owner's layer coordinates: frames the root and handle layers, refits every object.
    void setVideoRect(const QRectF& rect);
    QRectF normalizedRect(const QRectF& rect) const;

    // Links the object to this tool, lists it and puts its layers in place.
    void add(const std::shared_ptr<DrawingObject>& object);
    // Unlists the object (found by identity) and takes its layers out; the others' layers are set up again.
    void remove(const DrawingObject& object, bool keepSelection);
    void placeLayers(const DrawingObject& object);
    // Redraws every object, so the selected ones draw their handles again.
    void updateSelection(bool refreshBackground);
    // Zoom lenses are not built yet: nothing to rebuild.
    void refreshBackground() { }
    void refreshZoomObjects();
    // The animated drawing the objects belong to: the presentation's when installed.
    std::shared_ptr<AnimatedDrawing> animatedDrawing() const { return presentationAnimatedDrawing; }

private:
    void sortObjects();

    std::shared_ptr<Layer> m_layer;
    std::shared_ptr<Layer> m_layerUnder;
    std::shared_ptr<Layer> m_layerAbove;
    std::shared_ptr<ShapeLayer> m_boundingBoxLayer;
    std::vector<std::shared_ptr<DrawingObject>> m_objects;
};
