/*
 * Builds, reads, drags, draws and saves an arrow that runs from a player's box to a second
 * position, the ghost. The box and the move point are fractions of the canvas and are multiplied
 * by its size where layers, hit tests or selection boxes need points. The move point decides the
 * arrow's end, the ghost's scale and whether the line shows at all, with (0, 0) meaning not
 * placed. updateLayers() recomputes the line points first and then brings the base's line type
 * into step with effectiveLineType() before it draws.
 */
#include "drawing/DrawingObjectMovePlayer.h"

#include "drawing/BoundingBox.h"
#include "drawing/DrawingEnumeration.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingTool.h"
#include "platform/Layer.h"
#include "platform/ShapeLayer.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <algorithm>
#include <cmath>

namespace {

// Reads a preference as a float, widened to double. QVariant would also turn the text "45" or the
// value true into a number, so the type check rejects both; they count as not set, like a missing
// key.
std::optional<double> storedSingle(const char* key)
{
    const QVariant stored = Preferences::get(QLatin1String(key), QVariant());
    bool isNumber = false;
    const float value = stored.toFloat(&isNumber);
    if (!isNumber || stored.metaType().id() == QMetaType::QString || stored.metaType().id() == QMetaType::Bool)
        return std::nullopt;
    return value;
}

QRectF centredOn(const QPointF& centre, const QSizeF& size)
{
    return QRectF(centre.x() - size.width() / 2, centre.y() - size.height() / 2, size.width(), size.height());
}

} // namespace

std::shared_ptr<DrawingObjectMovePlayer> DrawingObjectMovePlayer::make()
{
    std::shared_ptr<DrawingObjectMovePlayer> player(new DrawingObjectMovePlayer);
    player->setLineType(DrawingObjectLineType::hidden);
    return player;
}

std::shared_ptr<DrawingObjectMovePlayer> DrawingObjectMovePlayer::make(const QColor& color, bool threeD, bool animate,
    const QRectF& rect, double alpha, double lineWidth, DrawingObjectLineArrowType arrowType,
    DrawingObjectLineType lineType, const QPointF& movePoint, double intensity, double glowIntensity)
{
    std::shared_ptr<DrawingObjectMovePlayer> player(new DrawingObjectMovePlayer);
    // The order matters: updateLinePoints() reads the box and the move point, and
    // effectiveLineType() reads the move point and the stored line type, so these are set before
    // either call.
    player->assignShapeValues(color, rect, alpha, lineWidth, animate, threeD, 1.3);
    player->m_movePoint = movePoint;
    player->arrowType = arrowType;
    player->m_storedLineType = lineType;
    player->m_intensity = intensity;
    player->m_glowIntensity = glowIntensity;
    player->updateLinePoints();
    player->setLineType(player->effectiveLineType());
    player->finishInitialization();
    return player;
}

// Gives nullptr when the arrow type, line width or line type cannot be read. A missing move point
// becomes (0, 0) instead, which leaves the arrow hidden.
std::shared_ptr<DrawingObjectMovePlayer> DrawingObjectMovePlayer::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto arrow = Stored::readInteger(dictionary.value(QStringLiteral("arrowType")));
    const auto arrowType = arrow ? drawingObjectLineArrowTypeFromRaw(*arrow) : std::nullopt;
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    const auto rawLineType = Stored::readInteger(dictionary.value(QStringLiteral("lineType")));
    if (!arrowType || !lineWidth || !rawLineType)
        return nullptr;
    // Earlier versions wrote any other number for a solid arrow.
    const DrawingObjectLineType lineType = *rawLineType == 1 ? DrawingObjectLineType::dashed
        : *rawLineType == 2                                  ? DrawingObjectLineType::hidden
                                                             : DrawingObjectLineType::solid;
    const QPointF movePoint = Stored::readPoint(dictionary.value(QStringLiteral("movePoint"))).value_or(QPointF());
    return make(common.color, common.threeD, common.animate, common.rect, common.alpha, *lineWidth, *arrowType,
        lineType, movePoint, Stored::numberOr(dictionary, "intensity", 30),
        Stored::numberOr(dictionary, "glowIntensity", 30));
}

DrawingObjectLineType DrawingObjectMovePlayer::effectiveLineType() const
{
    // The stored type is kept while the arrow is hidden, so a dashed line shows as dashed once a
    // point is placed.
    return hasMovePoint() ? m_storedLineType : DrawingObjectLineType::hidden;
}

void DrawingObjectMovePlayer::setMovePlayerLineType(DrawingObjectLineType lineType)
{
    m_storedLineType = lineType;
    updateLinePoints();
    setLineType(effectiveLineType());
}

// With the box centred at y 0.5, a move point at 0.8 gives 0.625, and one at 0.2 gives 2.5, cut to
// 2. Dividing by a y of 0 gives infinity, or NaN when the centre is 0 too; isfinite() catches
// both.
double DrawingObjectMovePlayer::scaleFor(double y) const
{
    const double ratio = rect().center().y() / y;
    return std::isfinite(ratio) ? std::min(2.0, ratio) : 2.0;
}

double DrawingObjectMovePlayer::scale() const
{
    return scaleFor(m_movePoint.y());
}

// Unscaled: the factor is handed out separately by scale(), whereas movedPlayerFrame() has it
// multiplied in.
std::optional<QRectF> DrawingObjectMovePlayer::moveToRect() const
{
    if (!hasMovePoint())
        return std::nullopt;
    return centredOn(m_movePoint, rect().size());
}

std::optional<QRectF> DrawingObjectMovePlayer::movedPlayerFrame() const
{
    const auto tool = drawingTool();
    if (!tool || !hasMovePoint())
        return std::nullopt;
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    return centredOn(
        QPointF(m_movePoint.x() * width, m_movePoint.y() * height), rectBounds().size() * scaleFor(m_movePoint.y()));
}

void DrawingObjectMovePlayer::setGlowIntensity(double value)
{
    if (value == m_glowIntensity)
        return;
    m_glowIntensity = value;
    updateLayers(true);
}

void DrawingObjectMovePlayer::setIntensity(double value)
{
    if (value == m_intensity)
        return;
    m_intensity = value;
    updateLayers(true);
}

// Turns the mouse position into fractions, then pushes the ghost back by as much as it sticks out.
// With a ghost 0.2 wide, a point at x 0.95 puts the right edge at 1.05, so x becomes 0.9. The left
// and top tests come last and win when the ghost sticks out on both sides.
void DrawingObjectMovePlayer::moveMovePoint(const QPointF& point)
{
    const auto tool = drawingTool();
    if (!tool)
        return;
    const QPointF q(std::max(point.x(), 0.0) / tool->canvasWidth(), std::max(point.y(), 0.0) / tool->canvasHeight());
    m_movePoint = q;
    const QRectF ghost = centredOn(q, rect().size() * scaleFor(q.y()));
    double x = q.x();
    double y = q.y();
    if (ghost.right() > 1)
        x = q.x() - (ghost.right() - 1);
    if (ghost.bottom() > 1)
        y = q.y() - (ghost.bottom() - 1);
    // A drag into the corner at (0, 0) would read as no move point at all. Moving the ghost inside
    // by half its size keeps the point off (0, 0) as long as the box has a size.
    if (ghost.left() < 0)
        x = ghost.width() / 2;
    if (ghost.top() < 0)
        y = ghost.height() / 2;
    m_movePoint = QPointF(x, y);
    updateLinePoints();
    if (lineType() != effectiveLineType())
        setLineType(effectiveLineType());
    tool->updateSelection(true);
}

// Both ends sit a quarter of the unscaled box's height below the centres they join, as y grows
// upward. A box at (0.2, 0.3), 0.1 wide and 0.4 high, with a move point of (0.7, 0.6) gives a
// start of (0.05, 0.1) and an end of (0.5, 0.2).
void DrawingObjectMovePlayer::updateLinePoints()
{
    const QRectF box = rect();
    const double quarter = box.height() / 4;
    startPoint = QPointF(box.width() / 2, box.height() / 2 - quarter);
    endPoint = hasMovePoint() ? QPointF(m_movePoint.x() - box.x(), m_movePoint.y() - box.y() - quarter) : QPointF();
}

void DrawingObjectMovePlayer::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    updateLinePoints();
    if (lineType() != effectiveLineType()) {
        // Sets the tree up again and comes back here.
        setLineType(effectiveLineType());
        // The nested pass finds the two types equal and does the drawing, so going on here would
        // do the same work twice.
        return;
    }
    if (const auto tool = drawingTool()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        setLayersFrame(QRectF(rect().x() * width, rect().y() * height, rect().width() * width, rect().height() * height));
    }
    DrawingObjectLine::updateLayers(propagate);
}

// Covers the box and the bare move point, not the whole ghost. QRectF's top() is the smaller y,
// here the lower edge: a box from y 0.3 to 0.7 with a move point at 0.9 spans 0.3 to 0.9.
QRectF DrawingObjectMovePlayer::drawingBounds() const
{
    const QRectF box = rect().normalized();
    if (!hasMovePoint())
        return box;
    const double left = std::min(box.left(), m_movePoint.x());
    const double right = std::max(box.right(), m_movePoint.x());
    const double bottom = std::min(box.top(), m_movePoint.y());
    const double top = std::max(box.bottom(), m_movePoint.y());
    return QRectF(left, bottom, right - left, top - bottom);
}

bool DrawingObjectMovePlayer::contains(const QPointF& point) const
{
    if (!drawingTool())
        return false;
    if (DrawingObject::contains(point))
        return true;
    const auto ghost = movedPlayerFrame();
    return ghost && ghost->contains(point);
}

// A mouse point inside the ghost wins over the box where the two overlap. The ghost is then
// centred on the mouse, and the offsets and size changes passed in are ignored.
void DrawingObjectMovePlayer::move(double dx, double dy, double dw, double dh, std::optional<QPointF> mousePoint)
{
    const auto ghost = movedPlayerFrame();
    if (mousePoint && ghost && ghost->contains(*mousePoint)) {
        moveMovePoint(*mousePoint);
        return;
    }
    DrawingObject::move(dx, dy, dw, dh, mousePoint);
}

void DrawingObjectMovePlayer::drawBoundingBox()
{
    DrawingObject::drawBoundingBox();
    const auto tool = drawingTool();
    if (!isSelected || !tool)
        return;
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    const QRectF box = (boundingBoxOverride ? *boundingBoxOverride : rect()).normalized();
    const double k = scaleFor(m_movePoint.y());
    const QRectF ghost = centredOn(QPointF(m_movePoint.x() * width, m_movePoint.y() * height),
        QSizeF(width * box.width() * k, height * box.height() * k));
    auto layer = ShapeLayer::make();
    QPainterPath outline;
    outline.addRect(ghost);
    layer->path = outline;
    layer->strokeColor = QColor(255, 149, 0);
    layer->fillColor = QColor();
    layer->lineWidth = 1;
    tool->boundingBoxLayer()->addSublayer(layer);
    tool->boundingBoxes.emplace_back(ghost, BoundingBoxAnchor::movePlayer, 0);
}

// Builds on the shape's dictionary, not the line's. Without a move point the line type is written
// as hidden, whatever type is stored.
QVariantMap DrawingObjectMovePlayer::dictionary() const
{
    using Stored = DrawingObjectDictionary;
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("arrowType"), rawValue(arrowType));
    result.insert(QStringLiteral("lineType"),
        hasMovePoint() ? rawValue(m_storedLineType) : rawValue(DrawingObjectLineType::hidden));
    result.insert(QStringLiteral("movePoint"), Stored::point(m_movePoint));
    result.insert(QStringLiteral("intensity"), Stored::number(m_intensity));
    result.insert(QStringLiteral("glowIntensity"), Stored::number(m_glowIntensity));
    return result;
}

bool DrawingObjectMovePlayer::copyValues(const DrawingObject& other)
{
    const auto* player = dynamic_cast<const DrawingObjectMovePlayer*>(&other);
    if (!player || !DrawingObjectShape::copyValues(other))
        return false;
    setStoredControlPoint(player->storedControlPoint());
    // Has to precede the line type, whose setter derives the line points from the move point.
    m_movePoint = player->m_movePoint;
    // As read: a player without a move point hands on a hidden arrow.
    setMovePlayerLineType(player->effectiveLineType());
    return true;
}

// Blends the move point, the intensities and the control values, but takes the line type and arrow
// type from the start object as they are. A new arrow type resets the layers; otherwise they are
// updated here only when an intensity or the line type differs.
void DrawingObjectMovePlayer::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    const auto* a = dynamic_cast<const DrawingObjectMovePlayer*>(&from);
    const auto* b = dynamic_cast<const DrawingObjectMovePlayer*>(&to);
    if (!a || !b)
        return;
    m_movePoint = interpolatePoint(a->m_movePoint, b->m_movePoint, fraction);
    const double intensity = interpolateValue(a->m_intensity, b->m_intensity, fraction);
    const double glow = interpolateValue(a->m_glowIntensity, b->m_glowIntensity, fraction);
    // Compared before the members are overwritten, as the difference would be gone afterwards.
    const bool changed = intensity != m_intensity || glow != m_glowIntensity;
    m_intensity = intensity;
    m_glowIntensity = glow;
    DrawingObjectShape::interpolate(from, to, fraction);
    if (a->storedControlPoint() && b->storedControlPoint())
        setStoredControlPoint(interpolatePoint(*a->storedControlPoint(), *b->storedControlPoint(), fraction));
    controlHeight = interpolateValue(a->controlHeight, b->controlHeight, fraction);
    m_storedLineType = a->effectiveLineType();
    if (arrowType != a->arrowType) {
        arrowType = a->arrowType;
        resetLayers();
        updateLayers(true);
    } else if (changed || lineType() != effectiveLineType()) {
        updateLayers(true);
    }
}

void DrawingObjectMovePlayer::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::MovePlayer;
    applyShapeToolDefaults(Keys::DrawingToolMovePlayerLineAnimateV2, Keys::DrawingToolMovePlayerLine3DV2);
    setIntensity(storedSingle(Keys::DrawingToolMovePlayerIntensityV2).value_or(30));
    // The stored glow is the option bar's: a new arrow starts without one.
    setGlowIntensity(0);
}
