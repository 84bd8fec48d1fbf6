#pragma once

#include "platform/Layer.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPen>

#include <optional>
#include <vector>

// A layer that fills and strokes a path in its bounds space. Widths, dashes and the dash phase are in layer units
// (converted to the pen's width-relative units when painted); `strokeStart` and `strokeEnd` cut the stroke by length
// (fractions of the whole path). The fill is opaque black unless set, the stroke absent.
class ShapeLayer : public Layer {
public:
    enum class FillRule { nonZero, evenOdd };

    static std::shared_ptr<ShapeLayer> make() { return std::make_shared<ShapeLayer>(); }

    QPainterPath path;
    // An invalid colour paints nothing.
    QColor fillColor = Qt::black;
    QColor strokeColor;
    double lineWidth = 1;
    std::vector<double> lineDashPattern;
    double lineDashPhase = 0;
    Qt::PenCapStyle lineCap = Qt::FlatCap;
    Qt::PenJoinStyle lineJoin = Qt::MiterJoin;
    double miterLimit = 10;
    double strokeStart = 0;
    double strokeEnd = 1;
    FillRule fillRule = FillRule::nonZero;

    void paintContent(QPainter& painter, double localTime) const override;
    QRectF contentExtent() const override;
    bool paintsSingleOutline() const override;
    // True when the content alone (a mask aside) is one filled or stroked outline, painted in `outlineColor`.
    bool contentIsSingleOutline() const;
    QColor outlineColor() const;
    // The outline (fill or stroke, whichever is set) as painted at a time with `brush` in place of its colour, the
    // colour's alpha kept; for a gradient masked by this shape. Equal outlines paint equal pixels.
    struct Outline {
        QPainterPath path;
        // Stroked with this pen when set, filled with the brush otherwise.
        std::optional<QPen> pen;
        QBrush brush;
        double alpha = 0;
        bool operator==(const Outline& other) const = default;
        // What its pixels may cover, antialiasing aside.
        QRectF extent() const;
    };
    Outline outline(double localTime, const QBrush& brush) const;
    static void paintOutline(QPainter& painter, const Outline& outline);

    // The renderer's picture of a layer painted through a mask of one outline, and what decides its pixels: kept
    // while the same is painted the same way frame after frame.
    struct MaskedPicture {
        struct Key {
            Outline outline;
            Outline maskOutline;
            QTransform maskTransform;
            QTransform transform;
            QSize deviceSize;
            double opacity = -1;
            QPainter::RenderHints hints;
            bool operator==(const Key& other) const = default;
        };
        Key key;
        QImage image;
        QPoint origin;
    };
    MaskedPicture& maskedPicture() const { return m_maskedPicture; }

    // The part of `path` between two fractions of its length.
    static QPainterPath trimmed(const QPainterPath& path, double start, double end);

private:
    mutable MaskedPicture m_maskedPicture;
    QPen pen(double localTime, const QBrush& brush) const;
    QPainterPath strokedPath(double localTime) const;
};
