// Moving and resizing the selection of the item canvas, snapped to the other items.
#include "reports/ui/ReportView.h"

#include "reports/Report.h"
#include "reports/ReportItem.h"
#include "reports/ui/ReportSnapTargets.h"

#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The whole number nearest to the value, halves away from zero.
double rounded(double value)
{
    return std::round(value);
}

void removeDuplicates(std::vector<double>& lines)
{
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
}

// The best correction found so far along one axis. A candidate wins at a distance not above the best, so the later
// of two equal candidates wins.
struct AxisSnap {
    double best = std::numeric_limits<double>::max();
    double offset = 0;

    // An edge of the moving item within the capture distance of a target: the correction is the distance.
    bool edge(double target, double moving, double precision)
    {
        const double distance = std::abs(target - moving);
        if (moving < target - precision || moving > target + precision || distance > best)
            return false;
        best = distance;
        offset = target - moving;
        return true;
    }
};

QPointF turnedAbout(QPointF point, QPointF centre, double radians)
{
    QTransform turn;
    turn.translate(centre.x(), centre.y());
    turn.rotateRadians(radians);
    turn.translate(-centre.x(), -centre.y());
    return turn.map(point);
}

} // namespace

const ReportSnapTargets& ReportView::snapTargets(const std::vector<std::shared_ptr<ReportItem>>& selected)
{
    const auto& items = markedItems();
    // Kept only for a press: outside one the other items may have changed since the last call.
    if (!m_pressed || !m_snapTargets || !m_snapTargets->madeFor(items.size(), selected))
        m_snapTargets = std::make_unique<ReportSnapTargets>(items, selected, snapGridSize);
    return *m_snapTargets;
}

QPointF ReportView::moveSelection(QPointF from, QPointF to)
{
    m_snapLinesX.clear();
    m_snapLinesY.clear();
    if (!m_report)
        return to;
    const auto selected = m_report->selectedItems();
    const QPointF delta = to - from;
    if (!m_snap) {
        for (const auto& item : selected)
            item->setPosition(item->position() + delta);
        return to;
    }
    const double p = snapPrecission;
    const double g = snapGridSize;
    AxisSnap x;
    AxisSnap y;
    // Only the items with an edge near a moving one can be taken; they are tried in stack order, as a walk over
    // every item would meet them, so the ties and the order of edge and spacing matches come out the same.
    const ReportSnapTargets& targets = snapTargets(selected);
    std::vector<int> near;
    for (const auto& moving : selected) {
        const QRectF r = rotatedBoundingBox(*moving, delta);
        // A spacing match records the gap between the facing edges (about g) as its distance: a later edge
        // alignment still beats it, while an edge alignment found before refuses it.
        const auto spacing = [p](AxisSnap& axis, double target, double moving, double gap, std::vector<double>& lines) {
            if (moving < target - p || moving > target + p || gap > axis.best)
                return;
            axis.offset = target - moving;
            lines.push_back(rounded(target));
            axis.best = gap;
        };
        near.clear();
        targets.near(true, true, { r.bottom(), r.center().y(), r.top() }, p + 1, near);
        for (const int index : near) {
            const QRectF& q = targets.targets()[static_cast<std::size_t>(index)].turned;
            for (const double yo : { q.bottom(), q.center().y(), q.top() }) {
                for (const double ym : { r.bottom(), r.center().y(), r.top() }) {
                    if (y.edge(yo, ym, p))
                        m_snapLinesY.push_back(rounded(ym));
                }
            }
            spacing(y, q.bottom() + g, r.top(), std::abs(q.bottom() - r.top()), m_snapLinesY);
            spacing(y, q.top() - g, r.bottom(), std::abs(q.top() - r.bottom()), m_snapLinesY);
        }
        near.clear();
        targets.near(false, true, { r.right(), r.center().x(), r.left() }, p + 1, near);
        for (const int index : near) {
            const QRectF& q = targets.targets()[static_cast<std::size_t>(index)].turned;
            for (const double xo : { q.right(), q.center().x(), q.left() }) {
                for (const double xm : { r.right(), r.center().x(), r.left() }) {
                    if (x.edge(xo, xm, p))
                        m_snapLinesX.push_back(rounded(xm));
                }
            }
            spacing(x, q.right() + g, r.left(), std::abs(q.right() - r.left()), m_snapLinesX);
            spacing(x, q.left() - g, r.right(), std::abs(q.left() - r.right()), m_snapLinesX);
        }
    }
    removeDuplicates(m_snapLinesX);
    removeDuplicates(m_snapLinesY);
    const QPointF shift = delta + QPointF(x.offset, y.offset);
    for (const auto& item : selected)
        item->setPosition(item->position() + shift);
    return to;
}

QPointF ReportView::resizeSelection(BoundingBoxAnchor anchor, bool keepRatio, QPointF from, QPointF to)
{
    m_snapLinesX.clear();
    m_snapLinesY.clear();
    if (!m_report)
        return to;
    const auto selected = m_report->selectedItems();
    if (!m_snap || keepRatio) {
        for (const auto& item : selected)
            item->dragResize(anchor, keepRatio, from, to);
        return to;
    }
    using A = BoundingBoxAnchor;
    const QPointF delta = to - from;
    const double p = snapPrecission;
    const double g = snapGridSize;
    AxisSnap x;
    AxisSnap y;
    const ReportSnapTargets& targets = snapTargets(selected);
    std::vector<int> near;
    for (const auto& moving : selected) {
        const QRectF r = rotatedBoundingBox(*moving, delta);
        std::optional<double> edgeY;
        std::optional<double> edgeX;
        if (anchor == A::N || anchor == A::NE || anchor == A::NW)
            edgeY = r.top();
        if (anchor == A::S || anchor == A::SE || anchor == A::SW)
            edgeY = r.bottom();
        if (anchor == A::E || anchor == A::NE || anchor == A::SE)
            edgeX = r.right();
        if (anchor == A::W || anchor == A::NW || anchor == A::SW)
            edgeX = r.left();
        if (edgeY) {
            near.clear();
            targets.near(true, false, { *edgeY }, p + 1, near);
            for (const int index : near) {
                const QRectF& q = targets.targets()[static_cast<std::size_t>(index)].frame;
                for (const double c : { q.bottom() + g, q.bottom(), q.center().y(), q.top(), q.top() - g }) {
                    if (y.edge(c, *edgeY, p))
                        m_snapLinesY.push_back(rounded(*edgeY));
                }
            }
        }
        if (edgeX) {
            near.clear();
            targets.near(false, false, { *edgeX }, p + 1, near);
            for (const int index : near) {
                const QRectF& q = targets.targets()[static_cast<std::size_t>(index)].frame;
                for (const double c : { q.right() + g, q.right(), q.center().x(), q.left(), q.left() - g }) {
                    if (x.edge(c, *edgeX, p))
                        m_snapLinesX.push_back(rounded(*edgeX));
                }
            }
        }
    }
    removeDuplicates(m_snapLinesX);
    removeDuplicates(m_snapLinesY);
    const QPointF target = to + QPointF(x.offset, y.offset);
    for (const auto& item : selected) {
        const double radians = item->rotation();
        if (radians != 0 && std::isfinite(radians)) {
            // The pointer's movement in the item's own axes.
            const QPointF centre = item->frame().center();
            item->dragResize(anchor, false, turnedAbout(from, centre, -radians), turnedAbout(target, centre, -radians));
        } else {
            item->dragResize(anchor, false, from, target);
        }
    }
    return to;
}
