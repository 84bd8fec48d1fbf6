#pragma once

#include "platform/LayerAnimation.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTransform>

#include <memory>
#include <utility>
#include <vector>

class LayerFilter;
class QPainter;

// A node of the retained layer tree that drawings, overlays and exports are painted from. Geometry is y-up: a layer
// sits at `position` (its centre) in its superlayer and draws its content and sublayers in the space of its
// `bounds`; `transform` applies about the centre. Each layer has its own time space (begin time, speed, time offset
// from its superlayer's), in which its animations run. Nothing animates unless an animation is added; there are no
// implicit animations. Main thread only.
class Layer : public std::enable_shared_from_this<Layer> {
public:
    Layer() = default;
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    virtual ~Layer();

    static std::shared_ptr<Layer> make() { return std::make_shared<Layer>(); }

    // --- geometry
    QRectF frame() const;
    // Moves the centre to the rectangle's and takes its size; the bounds' origin stays.
    void setFrame(const QRectF& frame);
    QRectF bounds() const { return m_bounds; }
    void setBounds(const QRectF& bounds) { m_bounds = bounds; }
    QPointF position() const { return m_position; }
    void setPosition(const QPointF& position) { m_position = position; }
    QTransform transform;
    double zPosition = 0;
    bool masksToBounds = false;

    // --- appearance
    double opacity = 1;
    bool hidden = false;
    QColor backgroundColor;
    QColor shadowColor = Qt::black;
    double shadowOpacity = 0;
    double shadowRadius = 3;
    QPointF shadowOffset { 0, -3 };
    // Only the alpha of the mask's rendering counts; it is drawn in this layer's bounds space.
    std::shared_ptr<Layer> mask;
    // Painted once into a picture (shadows included) and copied from it while the painter's transform, device and
    // opacity stay the same. Only while nothing below it animates or has times of its own; otherwise it is
    // painted as any layer.
    bool shouldRasterize = false;
    // Picture operations, in order, on what the layer and its sublayers painted (then drawn at the layer's place).
    std::vector<std::shared_ptr<const LayerFilter>> filters;
    // Picture operations, in order, on what the superlayer painted beneath this layer within its bounds; their
    // result replaces it there, before the layer itself is painted. The superlayer is then painted as a group:
    // the operations see and change only its own picture, and what they make transparent shows what lies below.
    std::vector<std::shared_ptr<const LayerFilter>> backgroundFilters;

    // --- time
    double beginTime = 0;
    double speed = 1;
    double timeOffset = 0;
    // How long the layer is active from its begin time, in its own time; 0: for ever. Outside its active time a
    // layer (with its sublayers) is not drawn.
    double duration = 0;
    bool isActive(double parentTime) const;
    // This layer's time at the given time of its superlayer.
    double localTime(double parentTime) const { return (parentTime - effectiveBeginTime()) * speed + timeOffset; }
    // The begin time, with the stand-in for the time line's start read as 0.
    double effectiveBeginTime() const { return beginTime == LayerAnimation::beginTimeAtZero ? 0 : beginTime; }

    // --- tree
    const std::vector<std::shared_ptr<Layer>>& sublayers() const { return m_sublayers; }
    Layer* superlayer() const { return m_superlayer; }
    // Adds on top; a layer already here moves to the top, one elsewhere leaves its old superlayer.
    void addSublayer(const std::shared_ptr<Layer>& layer);
    // Directly above `sibling` (on top when it is not a sublayer).
    void insertSublayerAbove(const std::shared_ptr<Layer>& layer, const Layer* sibling);
    void removeFromSuperlayer();
    void removeAllSublayers();

    // --- animations, by key (adding under a key in use replaces that animation)
    void addAnimation(std::shared_ptr<const LayerAnimation> animation, const QString& key);
    void removeAnimation(const QString& key);
    void removeAllAnimations();
    std::shared_ptr<const LayerAnimation> animation(const QString& key) const;
    QStringList animationKeys() const;
    // Drops the animations that are removed on completion and have completed at the given time of the
    // superlayer, here and below.
    void pruneCompletedAnimations(double parentTime);
    // Whether an animation here or below has not completed at the given time of the superlayer: a live view
    // paints again while one runs.
    bool hasRunningAnimations(double parentTime) const;

    // The model value of a key path overlaid by the animations on it at `localTime` (last added wins).
    double presentationValue(const QString& keyPath, double model, double localTime) const;
    QPointF presentationPoint(const QString& keyPath, const QPointF& model, double localTime) const;
    QVariant presentationVariant(const QString& keyPath, const QVariant& model, double localTime) const;

    // The layer's own drawing in its bounds space (after the background, before the sublayers).
    virtual void paintContent(QPainter& painter, double localTime) const;
    // What the content covers in the bounds space, for offscreen work; the bounds for a plain layer.
    virtual QRectF contentExtent() const;
    // True when the content is one filled or stroked outline that can be painted with another brush (masks).
    virtual bool paintsSingleOutline() const { return false; }

    // The renderer's picture of a rasterized layer.
    struct RasterCache {
        QImage image;
        QPoint origin;
        QTransform transform;
        QSize deviceSize;
        double opacity = -1;
        // Cut to the pixels it paints, which draws the same only over what is there (source over).
        bool cropped = false;
    };
    RasterCache& rasterCache() const { return m_rasterCache; }

private:
    mutable RasterCache m_rasterCache;
    std::vector<std::shared_ptr<Layer>> m_sublayers;
    Layer* m_superlayer = nullptr;
    QRectF m_bounds;
    QPointF m_position;
    std::vector<std::pair<QString, std::shared_ptr<const LayerAnimation>>> m_animations;
};
