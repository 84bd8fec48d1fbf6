#pragma once

#include <QRectF>
#include <QSizeF>
#include <QStringList>

#include <memory>
#include <set>

class Layer;
class SubVideoHighlight;

// The drawings of an export's entries in its layer tree: per drawn object a layer over its entry that shows the
// object from its first keyframe to its end, moving and changing between its keyframes exactly as the review
// window shows it (the drawing model's own layers, brought to each picture's time by the model's own blending),
// with its entry animation, a fade over its last 0.2 s and nothing after. An object's layers at most z-position 100
// go into the lower drawing layer, the others (and all of image and title-slide items) into the upper one; a
// connector is drawn between its spotlights as shown at each picture's time. Under a field
// overlay each layout position with field colours gets a layer on the second video layer that keys the players
// out of its picture, so the drawings below show on the pitch only. The project's drawings are only read: the
// layers hold copies made from their stored form. Kinds this build cannot draw are left out, and so are the
// drawings of an entry whose stored form does not read back whole. Main thread.
class ExportDrawingLayers {
public:
    struct Tree {
        std::shared_ptr<Layer> lowerDrawingLayer;
        std::shared_ptr<Layer> upperDrawingLayer;
        std::shared_ptr<Layer> secondVideoLayer;
        // The tree's size (the export's render size).
        QSizeF size;
        bool fieldOverlay = false;
    };

    // An entry without a layout lays its drawings out for this picture size, fitted into the tree.
    static constexpr double defaultLayoutWidth = 1280;
    static constexpr double defaultLayoutHeight = 720;

    explicit ExportDrawingLayers(Tree tree);

    // The entry's drawing canvas in a tree of `size`: its layout's picture fitted in.
    static QRectF canvasRect(const SubVideoHighlight& entry, const QSizeF& size);

    // The entry's field-colour layers, then its drawn objects; true when it got a field-colour layer.
    bool addEntry(const SubVideoHighlight& entry);
    // The kinds left out so far ("spotlight", "zoom", …), each once, in the order of their raw values.
    QStringList leftOutKinds() const;
    // The names of the highlights whose drawings were left out as damaged, in order.
    const QStringList& damagedHighlights() const { return m_damaged; }

private:
    bool addFieldColorLayers(const SubVideoHighlight& entry);
    void addDrawnObjects(const SubVideoHighlight& entry);

    Tree m_tree;
    std::set<int> m_leftOutKinds;
    QStringList m_damaged;
};
