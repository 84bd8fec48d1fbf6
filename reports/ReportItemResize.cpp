// Resizing an item by the designer's handles.
#include "reports/ReportItem.h"

#include "reports/Report.h"
#include "reports/ReportItemVariableSelector.h"

#include <QTransform>

namespace {

// The point of the frame that stays in place while the handle is dragged.
QPointF referencePoint(BoundingBoxAnchor anchor, const QRectF& f)
{
    // A corner handle holds the opposite corner, an edge handle the middle of the opposite edge;
    // SE is served by the default.
    switch (anchor) {
    case BoundingBoxAnchor::N:
        return { f.center().x(), f.bottom() };
    case BoundingBoxAnchor::S:
        return { f.center().x(), f.top() };
    case BoundingBoxAnchor::E:
        return { f.left(), f.center().y() };
    case BoundingBoxAnchor::W:
        return { f.right(), f.center().y() };
    case BoundingBoxAnchor::NE:
        return f.bottomLeft();
    case BoundingBoxAnchor::NW:
        return f.bottomRight();
    case BoundingBoxAnchor::SW:
        return f.topRight();
    default:
        return f.topLeft();
    }
}

bool isBoxHandle(BoundingBoxAnchor anchor)
{
    switch (anchor) {
    case BoundingBoxAnchor::N:
    case BoundingBoxAnchor::S:
    case BoundingBoxAnchor::E:
    case BoundingBoxAnchor::W:
    case BoundingBoxAnchor::NE:
    case BoundingBoxAnchor::NW:
    case BoundingBoxAnchor::SW:
    case BoundingBoxAnchor::SE:
        return true;
    default:
        return false;
    }
}

QPointF turned(QPointF point, QPointF centre, double radians)
{
    // QTransform applies the last call first: the centre moves to the origin, the point turns, and
    // the centre moves back. Turning (20, 10) about (10, 10) by a quarter turn gives (10, 20).
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotateRadians(radians);
    turn.translate(-centre.x(), -centre.y());
    return turn.map(point);
}

} // namespace

std::vector<BoundingBoxAnchor> ReportItem::resizeAnchors() const
{
    using A = BoundingBoxAnchor;
    return { A::N, A::E, A::S, A::W, A::NE, A::NW, A::SE, A::SW };
}

std::vector<BoundingBoxAnchor> ReportItemVariableSelector::resizeAnchors() const
{
    // Only the side handles are offered, so its height cannot be dragged.
    return { BoundingBoxAnchor::E, BoundingBoxAnchor::W };
}

void ReportItem::dragResize(BoundingBoxAnchor anchor, bool keepRatio, QPointF previous, QPointF current)
{
    // The movement is one step from the previous mouse point, added to the frame as it is now, so
    // calls must follow one another without gaps.
    const double mx = current.x() - previous.x();
    const double my = current.y() - previous.y();
    const QRectF before = frame();
    const double w0 = before.width();
    const double h0 = before.height();
    double x = before.x();
    double y = before.y();
    double w = w0;
    double h = h0;
    const double radians = rotation();
    const bool handle = isBoxHandle(anchor);
    using A = BoundingBoxAnchor;
    // A side of 0 has no ratio to keep.
    const bool ratio = keepRatio && w0 != 0 && h0 != 0;
    switch (anchor) {
    // y grows downwards, so moving up by 10 gives my = -10: the top rises by 10, the height grows
    // by 10 and the bottom stays. Keeping the ratio, 100 × 50 becomes 120 × 60, with x unchanged.
    case A::N:
        y += my;
        h = h0 - my;
        if (ratio)
            w = w0 * h / h0;
        break;
    case A::S:
        h = h0 + my;
        if (ratio)
            w = w0 * h / h0;
        break;
    case A::E:
        w = w0 + mx;
        if (ratio)
            h = h0 * w / w0;
        break;
    case A::W:
        x += mx;
        w = w0 - mx;
        if (ratio)
            h = h0 * w / w0;
        break;
    case A::NE:
        if (ratio) {
            const double k = (w0 + mx) / w0;
            h = h0 * k;
            w = w0 + k * mx;
            y -= h - h0;
        } else {
            w = w0 + mx;
            h = h0 - my;
            y += my;
        }
        break;
    case A::NW:
        h = h0 - my;
        // With the ratio kept, the vertical movement alone decides. At (0, 0), 100 × 50 and my =
        // -10 give 120 × 60 at (-20, -10), so the right edge stays at 100 and the bottom at 50.
        if (ratio) {
            w = w0 * h / h0;
            y -= h - h0;
            x -= w - w0;
        } else {
            w = w0 - mx;
            x += mx;
            y += my;
        }
        break;
    case A::SW:
        if (ratio) {
            const double k = (w0 - mx) / w0;
            h = h0 * k;
            w = w0 - k * mx;
            x -= w - w0;
        } else {
            w = w0 - mx;
            x += mx;
            h = h0 + my;
        }
        break;
    case A::SE:
        h = h0 + my;
        w = ratio ? w0 * h / h0 : w0 + mx;
        break;
    // Other anchors change nothing here, but the minimum size and the edit note below still apply.
    default:
        break;
    }
    const QRectF changed(x, y, w, h);
    // A side under 5, also a negative one after the handle has passed the opposite edge, becomes
    // 20; exactly 5 is kept.
    if (h < 5)
        h = 20;
    if (w < 5)
        w = 20;
    m_position = QPointF(x, y);
    m_size = QSizeF(w, h);
    // A rotated frame turns about its centre, and resizing moves that centre, which would shift
    // the held point on screen. The difference between its old and new turned places is added
    // back. For 100 × 50 at (0, 0), turned a quarter and widened by 20 at E, the point goes from
    // (50, -25) to (60, -35), so the position moves by (-10, 10).
    if (handle && radians != 0) {
        const QPointF q0 = turned(referencePoint(anchor, before), before.center(), radians);
        const QPointF q1 = turned(referencePoint(anchor, changed), frame().center(), radians);
        m_position += q0 - q1;
    }
    if (const auto owner = report())
        owner->noteFrameEdit();
}
