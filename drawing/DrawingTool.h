#pragma once

#include "drawing/BoundingBox.h"
#include "drawing/DrawingLayer.h"
#include "drawing/DrawingToolObjectTrackingRect.h"

#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QUuid>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class AnimatedDrawing;
class DrawingObject;
class DrawingObjectZoom;
class DrawingToolDelegate;
class DrawingToolHighlight;
class Layer;
class ShapeLayer;

// Shows the drawings of the current highlight that are visible at the current time over a video: a root layer
// whose frame is the canvas, holding bottom to top the lower drawing layer (z-position 100 or less), its zoomed
// copies, the owner's player mask, the upper drawing layer (above 100), its zoomed copies and the owner's angle
// names; the selection handles are in a layer of their own that an editing owner adds above the root. The objects
// shown are copies of the keyframes (or the keyframes being edited), kept sorted by their kind's default
// z-position (later ones on top). Edits go to the keyframe at the current time (`editableObject`). Main thread
// only; owned by a shared pointer, which the objects refer to weakly.
class DrawingTool : public std::enable_shared_from_this<DrawingTool> {
public:
    DrawingTool();
    DrawingTool(const DrawingTool&) = delete;
    DrawingTool& operator=(const DrawingTool&) = delete;
    ~DrawingTool();

    static std::shared_ptr<DrawingTool> make() { return std::make_shared<DrawingTool>(); }

    const QUuid uuid = QUuid::createUuid();
    // Weak: the owner (the sub-video view) holds the tool, and would never be freed through a strong link back.
    std::weak_ptr<DrawingToolDelegate> delegate;
    // Seconds from the start of the current highlight.
    double currentTime = 0;
    // While object tracking runs: rect changes leave the layers alone and the selection is not redrawn.
    bool isTracking = false;
    // While set, objects newly shown play no entry animation.
    bool holdInAnimation = false;
    // Installed by a presentation or by tracking; the animated drawing in use whatever the highlight.
    std::shared_ptr<AnimatedDrawing> presentationAnimatedDrawing;
    std::vector<BoundingBox> boundingBoxes;
    std::vector<DrawingToolObjectTrackingRect> trackingObjects;
    // Zoomed copies per zoom object (by the zoom's identity); empty until zooms are drawn.
    std::map<QUuid, std::vector<std::shared_ptr<DrawingObject>>> zoomObjects;

    bool isEnabled() const { return m_isEnabled; }
    // Also to the same value: loads the current highlight's drawing (creating it when enabled).
    void setEnabled(bool enabled);
    const std::shared_ptr<DrawingToolHighlight>& currentHighlight() const { return m_currentHighlight; }
    // Another highlight than before resets the time to 0 and empties the list of shown objects.
    void setCurrentHighlight(std::shared_ptr<DrawingToolHighlight> highlight);

    const std::shared_ptr<Layer>& layer() const { return m_layer; }
    const std::shared_ptr<DrawingLayer>& layerUnder() const { return m_layerUnder; }
    const std::shared_ptr<Layer>& zoomedObjectLayerUnder() const { return m_zoomedObjectLayerUnder; }
    const std::shared_ptr<DrawingLayer>& layerAbove() const { return m_layerAbove; }
    const std::shared_ptr<Layer>& zoomedObjectLayerAbove() const { return m_zoomedObjectLayerAbove; }
    const std::shared_ptr<Layer>& playerMaskLayer() const { return m_playerMaskLayer; }
    const std::shared_ptr<Layer>& angleNameLayer() const { return m_angleNameLayer; }
    const std::shared_ptr<ShapeLayer>& boundingBoxLayer() const { return m_boundingBoxLayer; }
    const std::vector<std::shared_ptr<DrawingObject>>& objects() const { return m_objects; }

    // Puts the layers of the tree into the root in their order (again).
    void setupLayers();
    // The owner's player-mask layer goes just above the lower drawings, its angle-name layer (when given) on top.
    void attachLayer(const std::shared_ptr<Layer>& playerMask, const std::shared_ptr<Layer>& angleNames = nullptr);

    // The root layer's size; 1920 × 1080 where it is not positive and finite.
    double canvasWidth() const;
    double canvasHeight() const;
    // The canvas in the owner's layer coordinates: frames the tree and the handle layer, refits every object.
    void setVideoRect(const QRectF& rect);
    QRectF normalizedRect(const QRectF& rect) const;

    // Links the object to this tool, lists it and puts its layers in place; unless `alreadyAnimated`, a newly drawn
    // object joins the animated drawing from the current time to the highlight's end (still frames included) and
    // the delegate is told.
    void add(const std::shared_ptr<DrawingObject>& object, bool alreadyAnimated = false);
    // Adds every listed object again, each once (the exporter hands a fresh tool the keyframes this way).
    void readdObjects(bool alreadyAnimated);
    // Unlists the object (found by identity) and takes its layers out; the others' layers are set up again. The
    // animated drawing keeps it.
    void remove(const DrawingObject& object, bool keepSelection);
    void placeLayers(const DrawingObject& object);
    // When the video plays: drops the drawings that are not animated (one keyframe) from the screen and the
    // animated drawing; nothing while disabled.
    void cleanOnPlay();
    // Ends the drawing's animation just before the current time; a drawing ended before it begins is removed.
    void endAnimation(const std::shared_ptr<DrawingObject>& object);
    void refreshZoomObjects();

    // Redraws every object, so the selected ones draw their handles again.
    void updateSelection(bool refreshBackground);
    void deselectAll();
    // The topmost object under the point (in the owner's coordinates, as given), selected and made editable.
    std::shared_ptr<DrawingObject> select(const QPointF& point);

    // The drawing to change for a shown object: its keyframe at the current time (split off when needed), which
    // replaces the shown copy; the object itself when it is no part of an animation.
    std::shared_ptr<DrawingObject> editableObject(const std::shared_ptr<DrawingObject>& object);
    template <class Kind> std::shared_ptr<Kind> editableObject(const std::shared_ptr<DrawingObject>& object)
    {
        return std::dynamic_pointer_cast<Kind>(editableState(
            object, [](const DrawingObject& state) { return dynamic_cast<const Kind*>(&state) != nullptr; }));
    }

    // The animated drawing of the current highlight (made empty when the tool is enabled and it has none), else
    // the presentation's; every animated object is linked to this tool.
    std::shared_ptr<AnimatedDrawing> animatedDrawing();
    // Lays the objects visible at the current time into the tree (copies of their keyframes or blended states),
    // takes out those no longer visible, and rebuilds the handles.
    void refreshBackground();

    // The zoom lenses rendered into a video frame (the canvas's picture) as the export renders them: outside them
    // blurred and darkened as the first zoom shown asks, inside the enlarged picture, around each its rim. The
    // drawing layers take the same blur and darkening, so drawings outside the lenses look like the picture around
    // them (the enlarged copies inside stay sharp). `pictureSize` is the picture's full size (the export's), of
    // which the frame may be a smaller copy; the frame's own size when empty. The frame is returned as it is when
    // no zoom is shown.
    QImage updateBackgroundFilters(const QImage& frame, const QSizeF& pictureSize = QSizeF());
    // The lenses, blur and darkening alone, on a frame whose players are already moved and lit; with
    // `drawingLayers` the drawing layers take the blur and darkening too. A picture with transparent parts (the
    // players cut out of the frame) is returned premultiplied, so that its edges blur as the frame's do.
    QImage applyZooms(const QImage& frame, const QSizeF& pictureSize, bool drawingLayers);
    // The call-outs and move-player arrows shown at the current time (their states then).
    std::vector<std::shared_ptr<DrawingObject>> visibleProcessPlayers();
    // The frame with those players lit and moved; the frame itself when none is shown.
    QImage renderProcessPlayers(const QImage& frame);
    // The zooms shown at the current time (their states then), in the animated drawing's order.
    std::vector<std::shared_ptr<DrawingObjectZoom>> visibleZooms();

    // Object tracking: shows the tracker's boxes in place of the drawings, coloured by confidence.
    void drawTrackingBoxes();
    // Empties the list when tracking starts; restores the tree and the drawings when it ends.
    void applyTrackingState();

private:
    std::shared_ptr<DrawingObject> editableState(
        const std::shared_ptr<DrawingObject>& object, bool (*acceptable)(const DrawingObject&));
    void loadCurrentHighlight();
    void sortObjects();
    void removeAll();
    void tellDelegate();
    // The drawing layers are cut open where the lenses are.
    void updateMasks(const std::vector<QPainterPath>& clipPaths);
    void maskDrawingLayer(DrawingLayer& drawingLayer) const;
    // The drawings under each lens, enlarged inside it.
    void updateZoomedCopies(
        const std::vector<std::shared_ptr<DrawingObjectZoom>>& zooms, const std::vector<QUuid>& newlyShown);

    bool m_isEnabled = true;
    bool m_refreshing = false;
    // The canvas without the lenses shown, while there are any.
    std::optional<QPainterPath> m_lensOpening;
    std::shared_ptr<DrawingToolHighlight> m_currentHighlight;
    std::shared_ptr<Layer> m_layer;
    std::shared_ptr<DrawingLayer> m_layerUnder;
    std::shared_ptr<Layer> m_zoomedObjectLayerUnder;
    std::shared_ptr<Layer> m_playerMaskLayer;
    std::shared_ptr<DrawingLayer> m_layerAbove;
    std::shared_ptr<Layer> m_zoomedObjectLayerAbove;
    std::shared_ptr<Layer> m_angleNameLayer;
    std::shared_ptr<ShapeLayer> m_boundingBoxLayer;
    std::vector<std::shared_ptr<DrawingObject>> m_objects;
};
