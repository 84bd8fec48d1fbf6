/*
 * Builds the picture of a spotlight in four parts: the ring with its disc and middle text, the
 * beam, the pillar and the flag. Each method turns a width w and a height h, plus a line width lw
 * where it strokes, into paths, frames and colours for the layers it fetches; color and alpha are
 * shared by all four. Mask paths are written in the mask's own space, and the mask's frame then
 * places them inside the gradient they cut. Beam, pillar and flag set their hidden flags on every
 * call, so switching one off takes effect at the next redraw.
 */
#include "drawing/DrawingObjectSpotlight.h"

#include "drawing/CenteredTextLayer.h"
#include "drawing/DrawingLoopAnimation.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include <QScopeGuard>
#include <cmath>
#include <numbers>
#include <tuple>

namespace {

// An arc about (cx, cy), angles in degrees counterclockwise from the x axis (y up).
QPainterPath arcPath(double cx, double cy, double radius, double fromDegrees, double toDegrees, bool counterclockwise)
{
    QPainterPath path;
    const QRectF box(cx - radius, cy - radius, 2 * radius, 2 * radius);
    // Whole turns are added or taken off until the sweep runs the requested way. From 350 to 10
    // counterclockwise, -340 becomes 20; clockwise, it stays -340. A sweep that already has the
    // right sign is kept as it is.
    double sweep = toDegrees - fromDegrees;
    if (counterclockwise) {
        while (sweep < 0)
            sweep += 360;
    } else {
        while (sweep > 0)
            sweep -= 360;
    }
    // QPainterPath's angles run counterclockwise on a y-down device; in this y-up space that is clockwise.
    path.arcMoveTo(box, -fromDegrees);
    // Begins exactly where arcMoveTo left the path, so no joining line is drawn.
    path.arcTo(box, -fromDegrees, -sweep);
    return path;
}

// A quadratic curve drawn as the cubic one it is.
void quadTo(QPainterPath& path, const QPointF& control, const QPointF& end)
{
    // Each cubic control point lies two thirds of the way from its end to the quadratic one: from
    // (0, 0) over (3, 3) to (6, 0) they are (2, 2) and (4, 2). The curve starts at the current
    // position, so the path must already have been moved there.
    const QPointF start = path.currentPosition();
    path.cubicTo(start + (control - start) * 2.0 / 3.0, end + (control - end) * 2.0 / 3.0, end);
}

} // namespace

void DrawingObjectSpotlight::drawRing(double w, double h, double lw)
{
    const QRectF inner(lw, lw, w, w);
    // The gradient is larger than the ring by lw on each side, which leaves room for the outer
    // half of the stroke, and it is centred vertically on h / 2. With w 100, h 60 and lw 4 it is
    // (0, -24, 108, 108), and inner places the ring at (4, 4) within such a frame.
    const QRectF grown(0, (h - w) / 2 - lw, w + 2 * lw, w + 2 * lw);
    const auto& ring = subLayer();
    // The ring can stay open: a start of 0 and an end of 360 give 190 to 170, whose sweep of -20
    // becomes 340, leaving a gap of 20 degrees around 180.
    ring->path = arcPath(w / 2, w / 2, w / 2, m_startAngle + 190, m_endAngle - 190, true);
    ring->strokeColor = color;
    ring->lineWidth = lw;
    ring->setFrame(inner);
    const std::vector<QColor> colors = { withAlpha(darker(color, 0.2), 0.2 * alpha), color };
    mainGradientLayer()->colors = colors;
    mainGradientLayer()->setFrame(grown);
    mainGradientLayer()->opacity = alpha;

    const auto& disc = subLayerFill();
    const auto& fillLayer = fillGradientLayer();
    disc->fillColor = color;
    fillLayer->colors = colors;
    fillLayer->opacity = 0.3 * alpha;
    disc->hidden = !m_fill;
    fillLayer->hidden = !m_fill;
    if (m_fill) {
        QPainterPath circle;
        // The disc stops at the inner edge of the ring's stroke, so the two do not overlap: with w
        // 100 and lw 4 the stroke covers radii 48 to 52 and the disc ends at 48.
        circle.addEllipse(QPointF(w / 2, w / 2), (w - lw) / 2, (w - lw) / 2);
        disc->path = circle;
        disc->setFrame(inner);
        fillLayer->mask = disc;
        fillLayer->setFrame(grown);
    }

    if (!m_text.isEmpty()) {
        const auto& middle = textLayer();
        middle->setFrame(QRectF(0, 0, w, h));
        // On the disc, which has the spotlight's own colour, the text would vanish without the
        // contrast colour.
        middle->foregroundColor = withAlpha(m_fill ? contrastColor() : color, alpha);
        middle->fontSize = middleTextSize();
        middle->alignment = Qt::AlignHCenter;
        middle->string = m_text;
    }

    if (animate) {
        const QColor contrast = contrastColor();
        // Two glints of different length on the ring's circle, 35 and 15 degrees long, given as
        // start and end angles.
        const std::pair<double, double> spans[] = { { 0, 35 }, { 80, 95 } };
        for (int index = 0; index < 2; ++index) {
            const auto& arc = index == 0 ? arcLayer1() : arcLayer2();
            const auto& glint = index == 0 ? animationLayer1() : animationLayer2();
            arc->path = arcPath(w / 2, w / 2, w / 2, spans[index].first, spans[index].second, true);
            arc->strokeColor = contrast;
            arc->setFrame(inner);
            arc->lineWidth = lw;
            glint->colors = { QColor(Qt::transparent), contrast };
            glint->setFrame(grown);
            glint->opacity = 0.5 * alpha;
        }
    }
}

void DrawingObjectSpotlight::drawBeam(double w, double h)
{
    const auto tool = drawingTool();
    const auto& mask = beamLayer();
    const auto& beam = beamGradientLayer();
    mask->fillColor = color;
    beam->colors = beamGradientColors();
    beam->opacity = 0.3 * alpha;
    // The beam's height is measured from the tool's canvas, so without a tool it stays hidden and
    // its old geometry is left alone.
    const bool shown = m_beam && tool;
    mask->hidden = !shown;
    beam->hidden = !shown;
    if (!shown)
        return;
    // For a canvas 1000 high, a box at y 200 and h 60 this gives 830, counted from the ring's
    // centre line at h / 2, where the beam's frame starts.
    const double top = tool->layer()->frame().height() - rectBounds().y() + h / 2;
    QPainterPath trapezoid;
    trapezoid.moveTo(0, 0);
    // The far end is narrower by a seventh of the width on either side: a beam 140 wide at the
    // ring ends 100 wide.
    trapezoid.lineTo(w / 7, top);
    trapezoid.lineTo(w - w / 7, top);
    trapezoid.lineTo(w, 0);
    trapezoid.closeSubpath();
    mask->path = trapezoid;
    mask->strokeColor = QColor(Qt::transparent);
    mask->setFrame(QRectF(0, 0, w, top));
    beam->mask = mask;
    beam->setFrame(QRectF(0, h / 2, w, top));
}

void DrawingObjectSpotlight::drawPillar(double w, double h, double lw)
{
    const auto& pillar = pillarLayer();
    pillar->hidden = !m_pillar;
    if (!m_pillar)
        return;
    // The ring's height as the tilt shows it.
    const double p = w * std::abs(std::cos(threeDPerspective()));
    QPainterPath outline;
    // The outline widens from w at the ring to 1.1 w at its other end, with both ends curved. For
    // w 100 and p 50 the sides run from y 25 to y 80, and the curves reach 12.5 and 92.5, halfway
    // to their control points.
    outline.moveTo(0, p / 2);
    outline.lineTo(-0.05 * w, 0.55 * w + p / 2);
    quadTo(outline, QPointF(0.5 * w, 0.55 * w + p), QPointF(1.05 * w, 0.55 * w + p / 2));
    outline.lineTo(w, p / 2);
    quadTo(outline, QPointF(w / 2, 0), QPointF(0, p / 2));
    outline.closeSubpath();
    const QRectF shape = outline.boundingRect();
    const auto& mask = pillarMaskLayer();
    // The outline is shifted to start at the mask's origin, because x begins at -0.05 w and y
    // above 0; the pillar's frame puts the horizontal offset back. In the example above the mask
    // is 110 by 80.
    mask->path = outline.translated(-shape.x(), -shape.y());
    mask->opacity = 0.3 * alpha;
    mask->lineWidth = lw;
    mask->setFrame(QRectF(QPointF(0, 0), shape.size()));
    pillar->type = GradientLayer::Type::radial;
    pillar->mask = mask;
    // Stands on the ring's centre line, as tall as the outline.
    pillar->setFrame(QRectF(shape.x(), h / 2 - p / 2, shape.width(), shape.height()));
    pillar->colors = { color, withAlpha(color, 0.5), withAlpha(color, 0) };
}

void DrawingObjectSpotlight::drawFlag(double w, double h, double lw)
{
    flagPostLayer()->strokeColor = color;
    flagPostLayer()->opacity = alpha;
    flagPostAnimateLayer()->strokeColor = contrastColor();
    flagPostAnimateLayer()->opacity = 0.3 * alpha;
    const auto lines = shownFlagLines();
    // What a line's picture (its text with the blurred halo) shows: while this stays the same, a redraw of the
    // spotlight keeps the picture; the renderer still paints it anew where it moves or fades.
    const auto look = [](const TextLayer& line) {
        return std::make_tuple(line.string, line.font, line.fontSize, line.foregroundColor, line.shadowColor,
            line.frame(), line.hidden);
    };
    // Taken before anything is changed, so that the comparison at the end sees the whole effect of
    // this redraw.
    std::vector<decltype(look(*flagTextLayer(0)))> before;
    for (int index = 0; index < 3; ++index) {
        const auto& line = flagTextLayer(index);
        before.push_back(look(*line));
        line->foregroundColor = color;
        line->shadowColor = contrastColor();
        line->shadowOffset = QPointF(0, 0);
        line->shadowOpacity = 1;
        line->shadowRadius = 2;
        // Each line starts out hidden and is shown again below if it has text, so a removed line
        // does not linger.
        line->hidden = true;
        line->shouldRasterize = true;
    }
    // Runs on the early return too, where lines may just have become hidden. A line hidden above
    // and shown again below counts as unchanged, since only the final state is compared.
    const auto dropChangedPictures = qScopeGuard([&] {
        for (int index = 0; index < 3; ++index) {
            const auto& line = flagTextLayer(index);
            if (look(*line) != before[std::size_t(index)])
                line->rasterCache() = {};
        }
    });
    const bool shown = !lines.empty();
    flagPostLayer()->hidden = !shown;
    flagPostAnimateLayer()->hidden = !shown;
    if (!shown)
        return;
    QPainterPath pole;
    pole.moveTo(w + lw / 3, h / 2);
    pole.lineTo(w + lw / 3, h / 2 + 1.5 * w);
    // A pole is a line: stroked only (a fill of it covers nothing), so a still one keeps its picture.
    flagPostLayer()->path = pole;
    flagPostLayer()->lineWidth = lw / 4;
    flagPostLayer()->fillColor = Qt::transparent;
    if (animate) {
        flagPostAnimateLayer()->path = pole;
        flagPostAnimateLayer()->lineWidth = lw / 4;
        flagPostAnimateLayer()->fillColor = Qt::transparent;
    }
    const double boxWidth = 2 * w * m_textSize;
    const double boxHeight = 0.25 * w * m_textSize;
    for (const auto& [index, string] : lines) {
        const QRectF box(w + lw, h / 2 + 1.5 * w - (index + 1) * boxHeight, boxWidth, boxHeight);
        const auto& layer = flagTextLayer(index);
        layer->hidden = false;
        layer->setFrame(box);
        layer->string = string;
        // Fitting asks the font database: only when the line's text, font or box changed.
        auto& fitted = m_fittedFlagLines[std::size_t(index)];
        // The box is compared by size alone, so a line that merely shifts keeps its fitted font.
        if (!fitted || fitted->family != m_fontFamilyName || fitted->text != string || fitted->box != box.size()) {
            fitted = FittedLine { m_fontFamilyName, string, box.size(), drawingFont(m_fontFamilyName, 12),
                fittingFontSize(m_fontFamilyName, string, QRectF(QPointF(0, 0), box.size()), 20) };
        }
        layer->font = fitted->font;
        layer->fontSize = fitted->fontSize;
    }
}
