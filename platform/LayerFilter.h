#pragma once

#include <QImage>
#include <QString>
#include <QTransform>

class Layer;

// A picture operation of the layer tree, applied while the tree is painted: in a layer's `filters` to what the
// layer and its sublayers painted, in its `backgroundFilters` to what its superlayer painted beneath it. The
// picture is premultiplied ARGB in device pixels; the operation changes it in place and may make pixels
// transparent. Filters are shared between layers and trees, so `apply` keeps no state.
class LayerFilter {
public:
    // Where the picture lies: the layer whose filter runs, its time, and the map from its bounds space into the
    // picture's pixels.
    struct Context {
        const Layer& layer;
        double localTime = 0;
        QTransform toPicture;
    };

    virtual ~LayerFilter() = default;

    // Names the filter for animations of its inputs ("filters.<name>.<input>", "backgroundFilters.<name>.<input>").
    QString name;

    virtual void apply(QImage& picture, const Context& context) const = 0;

    // The key path of this filter's inputs on the layer that holds it: "filters.<name>." among its own filters,
    // else "backgroundFilters.<name>.".
    QString keyPrefix(const Layer& layer) const;
};
