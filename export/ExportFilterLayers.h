#pragma once

#include <QRectF>
#include <QSizeF>

#include <functional>
#include <memory>
#include <vector>

class DrawingObjectZoom;
class DrawingToolBackgroundFilter;
class Layer;
class SubVideoHighlight;

// The zoom lenses of an export's layer tree: one background filter on the picture and the drawing layers that
// blurs and darkens outside the lenses shown at each time, and per zoom drawing a layer whose background filter
// enlarges the picture inside its lens, both following the drawing's keyframes by animations of their inputs.
// Lenses are laid out on each entry's drawing canvas (the layout's picture in the tree), so the filters take
// them in fractions of the whole tree. Main thread; the tree is then painted on the exporter's thread.
class ExportFilterLayers {
public:
    struct Tree {
        std::shared_ptr<Layer> parent;
        std::shared_ptr<Layer> videoLayer;
        std::shared_ptr<Layer> secondVideoLayer;
        std::shared_ptr<Layer> lowerDrawingLayer;
        std::shared_ptr<Layer> upperDrawingLayer;
        QSizeF size;
    };

    explicit ExportFilterLayers(Tree tree);

    // The background filter on the four layers when any entry has a zoom (also without the drawings option, when
    // it changes nothing); false when there is none.
    bool attachBackgroundFilter(const std::vector<std::shared_ptr<SubVideoHighlight>>& entries);
    // The entry's zoom layers with their animations, and the background filter's animations for them.
    void addZoomLayers(const SubVideoHighlight& entry);
    // Per keyframe of the entry's call-outs and move-player arrows a layer over the picture whose player filter
    // lights and moves the player, blending towards the next keyframe; true when it made any.
    bool addPlayerLayers(const SubVideoHighlight& entry);

    const std::shared_ptr<DrawingToolBackgroundFilter>& backgroundFilter() const { return m_backgroundFilter; }

private:
    std::vector<std::shared_ptr<Layer>> filteredLayers() const;
    // Each filtered layer gets the animations `add` makes, named with one new index; nothing without the filter.
    void animateFilteredLayers(const std::function<void(Layer& layer, int index)>& add);
    void animateBlurAndDarken(const DrawingObjectZoom& zoom, double begin, double duration);
    void animateVisibility(const DrawingObjectZoom& zoom, double begin, double duration);
    void animateRectAndLineWidth(const DrawingObjectZoom& from, const DrawingObjectZoom& to, const QRectF& canvas,
        double begin, double duration);

    Tree m_tree;
    std::shared_ptr<DrawingToolBackgroundFilter> m_backgroundFilter;
    int m_animationCount = 0;
};
