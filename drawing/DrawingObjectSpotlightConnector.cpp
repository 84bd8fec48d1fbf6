/*
 * Draws a straight line between the centres of two spotlights and keeps it attached while they
 * move or change size. Each end is known by a stored identity and, once found in the tool, by a
 * pointer to the spotlight itself. Data runs one way: the spotlights' rects give the end points,
 * the points give the path, and updateLayers() turns the path into a masked line and, when
 * animated, a pulse over it. Notifications, canvas layout changes and the setters all end in
 * updateLayers(), which may itself come back to linkSpotlights() while an end is still unplaced.
 */
#include "drawing/DrawingObjectSpotlightConnector.h"

#include "drawing/DrawingKind.h"
#include "drawing/DrawingLoopAnimation.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingTool.h"
#include "drawing/LazyLayer.h"
#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/NotificationName.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"

#include <QPainterPathStroker>

#include <cmath>

namespace {

// Compares the coordinates exactly, because QPointF's own == is fuzzy and would swallow very small
// moves.
bool pointsDiffer(const QPointF& a, const QPointF& b)
{
    return !(a.x() == b.x()) || !(a.y() == b.y());
}

// Exactly (0, 0) stands for an end not placed yet; a zero on one axis alone does not count.
bool isUnset(const QPointF& point)
{
    return point.x() == 0 && point.y() == 0;
}

QString identityText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Turns a rect stored as fractions of the canvas into canvas points: (0.25, 0.5, 0.1, 0.2) on a
// 1000 × 500 canvas becomes (250, 250, 100, 100).
QRectF scaledRect(const QRectF& unit, double width, double height)
{
    return QRectF(unit.x() * width, unit.y() * height, unit.width() * width, unit.height() * height);
}

} // namespace

DrawingObjectSpotlightConnector::DrawingObjectSpotlightConnector()
{
    // Follows a spotlight (or a keyframe copy of it) that moves; the handler runs synchronously as the spotlight
    // posts, and is removed with the connector.
    m_observer = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::drawingObjectRectBoundsChanged), nullptr,
        NotificationCenter::Delivery::PostingThread, [this](const Notification& notification) {
            // The static cast checks nothing at run time, so whoever posts this notification must
            // pass a DrawingObject. follow() then narrows it down to spotlights.
            if (notification.object)
                follow(*static_cast<const DrawingObject*>(notification.object));
        });
}

// The handler holds a bare pointer to this connector, so it must be gone before the object is.
DrawingObjectSpotlightConnector::~DrawingObjectSpotlightConnector()
{
    NotificationCenter::defaultCenter().removeObserver(m_observer);
}

// For a connector between two spotlights at hand. Both must be non-null, as their identities are
// read at once.
std::shared_ptr<DrawingObjectSpotlightConnector> DrawingObjectSpotlightConnector::make(
    const std::shared_ptr<DrawingTool>& tool, const std::shared_ptr<DrawingObjectSpotlight>& start,
    const std::shared_ptr<DrawingObjectSpotlight>& end)
{
    std::shared_ptr<DrawingObjectSpotlightConnector> connector(new DrawingObjectSpotlightConnector);
    connector->setDrawingTool(tool);
    connector->m_objectStart = start;
    connector->objectStartUUID = start->uniqueID;
    connector->m_objectEnd = end;
    connector->objectEndUUID = end->uniqueID;
    connector->applyToolDefaults();
    // Set after the defaults, so that the start spotlight's colour is the one that stays.
    connector->color = start->color;
    connector->finishInitialization();
    // Both pointers are already set, so this skips the search and just works out the end points
    // and the path.
    connector->linkSpotlights();
    return connector;
}

// For a connector of which just the identities are known. Its end points stay at (0, 0) until
// linkSpotlights() finds the spotlights in a tool, which updateLayers() tries while an end is
// unset.
std::shared_ptr<DrawingObjectSpotlightConnector> DrawingObjectSpotlightConnector::make(const QUuid& startID,
    const QUuid& endID, DrawingObjectLineType lineType, const QColor& color, bool animate, double lineWidth,
    double alpha)
{
    std::shared_ptr<DrawingObjectSpotlightConnector> connector(new DrawingObjectSpotlightConnector);
    connector->assignShapeValues(color, QRectF(), alpha, lineWidth, animate, false, 1.3);
    connector->objectStartUUID = startID;
    connector->objectEndUUID = endID;
    connector->lineType = lineType;
    connector->finishInitialization();
    return connector;
}

// Gives null when an identity or the line width is missing or can't be read. The caller has to
// expect that.
std::shared_ptr<DrawingObjectSpotlightConnector> DrawingObjectSpotlightConnector::fromDictionary(
    const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    using Stored = DrawingObjectDictionary;
    const auto start = Stored::readText(dictionary.value(QStringLiteral("objectStart")));
    const auto end = Stored::readText(dictionary.value(QStringLiteral("objectEnd")));
    const auto lineWidth = Stored::readNumber(dictionary.value(QStringLiteral("lineWidth")));
    if (!start || !end || !lineWidth)
        return nullptr;
    const QUuid startID = QUuid::fromString(*start);
    const QUuid endID = QUuid::fromString(*end);
    // QUuid::fromString() answers malformed text with a null id, so this catches text that was
    // present but is no identity.
    if (startID.isNull() || endID.isNull())
        return nullptr;
    return make(
        startID, endID, Stored::readLineType(dictionary), common.color, common.animate, *lineWidth, common.alpha);
}

// Replaces the links but leaves the stored identities alone. A null spotlight leaves its end point
// where it was.
void DrawingObjectSpotlightConnector::setSpotlights(
    const std::shared_ptr<DrawingObjectSpotlight>& start, const std::shared_ptr<DrawingObjectSpotlight>& end)
{
    m_objectStart = start;
    m_objectEnd = end;
    updateEndPoints();
    // The point setters redraw just when a point moves; this call also covers new spotlights with
    // the same centres but other sizes.
    updateLayers(false);
}

// A linked spotlight's own identity decides; the stored one counts while that end has no link. A
// null stored id matches nothing.
bool DrawingObjectSpotlightConnector::joins(const DrawingObject& spotlight) const
{
    const auto same = [&](const std::shared_ptr<DrawingObjectSpotlight>& linked, const QUuid& id) {
        return linked ? linked->uniqueID == spotlight.uniqueID : (!id.isNull() && id == spotlight.uniqueID);
    };
    return same(m_objectStart, objectStartUUID) || same(m_objectEnd, objectEndUUID);
}

void DrawingObjectSpotlightConnector::setStartPoint(const QPointF& point)
{
    if (!pointsDiffer(point, m_startPoint))
        return;
    // Stored before the redraw, because updateLayers() can come back here. With both ends still at
    // (0, 0), setting the start to (100, 50) leads through linkSpotlights() and updateEndPoints()
    // to this setter again; the point is now equal, so it returns and the end point gets its turn.
    m_startPoint = point;
    updateLayers(false);
}

void DrawingObjectSpotlightConnector::setEndPoint(const QPointF& point)
{
    if (!pointsDiffer(point, m_endPoint))
        return;
    m_endPoint = point;
    updateLayers(false);
}

void DrawingObjectSpotlightConnector::linkSpotlights()
{
    const auto tool = drawingTool();
    // The search runs when at least one link is missing and both identities are known. It then
    // looks up both ends anew, and an end that isn't found becomes null.
    if (!(m_objectStart && m_objectEnd) && tool && !objectStartUUID.isNull() && !objectEndUUID.isNull()) {
        const auto find = [&](const QUuid& id) -> std::shared_ptr<DrawingObjectSpotlight> {
            for (const auto& object : tool->objects()) {
                // The first object with this identity settles the search; if it is no spotlight,
                // the dynamic cast yields null.
                if (object->uniqueID == id)
                    return std::dynamic_pointer_cast<DrawingObjectSpotlight>(object);
            }
            return nullptr;
        };
        m_objectStart = find(objectStartUUID);
        m_objectEnd = find(objectEndUUID);
    }
    updateEndPoints();
}

// Places each linked end on the centre of its spotlight's rect: (0.4, 0.6, 0.2, 0.2) on a 1000 ×
// 500 canvas gives (500, 350). Without a tool there is no canvas size, so the points keep their
// values.
void DrawingObjectSpotlightConnector::updateEndPoints()
{
    if (const auto tool = drawingTool()) {
        const double w = tool->canvasWidth();
        const double h = tool->canvasHeight();
        if (m_objectStart)
            setStartPoint(scaledRect(m_objectStart->rect(), w, h).center());
        if (m_objectEnd)
            setEndPoint(scaledRect(m_objectEnd->rect(), w, h).center());
    }
    updatePath();
}

void DrawingObjectSpotlightConnector::updatePath()
{
    path = QPainterPath();
    path.moveTo(m_startPoint);
    path.lineTo(m_endPoint);
}

void DrawingObjectSpotlightConnector::follow(const DrawingObject& sender)
{
    // Only a spotlight on this connector's own canvas: copies with the same identity live in other windows and in
    // exports, some on other threads.
    const auto tool = drawingTool();
    if (!DrawingKind::is(sender.type(), DrawingKind::spotlight) || !tool || sender.drawingTool() != tool)
        return;
    const auto& spotlight = static_cast<const DrawingObjectSpotlight&>(sender);
    // shared_from_this() needs the sender to be owned by a shared_ptr already. The const is cast
    // away because the links are pointers to non-const spotlights.
    auto shared = std::const_pointer_cast<DrawingObjectSpotlight>(
        std::static_pointer_cast<const DrawingObjectSpotlight>(spotlight.shared_from_this()));
    // The sender replaces the linked object, so a copy with the same identity on this canvas takes
    // over that end from here on.
    if (sender.uniqueID == objectStartUUID)
        m_objectStart = std::move(shared);
    else if (sender.uniqueID == objectEndUUID)
        m_objectEnd = std::move(shared);
    else
        return;
    updateEndPoints();
    // Needed even when the centre stayed put: a spotlight resized around its centre moves no end
    // point, but it changes the hole cut for it in the mask.
    updateLayers(false);
}

// The ellipse around a spotlight's ring in which the line is hidden. It is the rect's width plus a
// line width on both sides, with a height of 0.3 of that. A rect 100 points wide with a 4 point
// line gives 108 × 32.4, its top 17.2 above the rect's centre. Without a tool on the spotlight,
// the line counts as 1 point.
QRectF DrawingObjectSpotlightConnector::endEllipse(const DrawingObjectSpotlight& spotlight) const
{
    const double w = canvasWidth();
    const double h = canvasHeight();
    const QRectF r = scaledRect(spotlight.rect(), w, h);
    const auto spotlightTool = spotlight.drawingTool();
    const double l = spotlightTool ? spotlight.lineWidth() * spotlightTool->canvasWidth() : 1;
    const double width = r.width() + 2 * l;
    const double height = 0.3 * width;
    return QRectF(r.x() - l, r.center().y() - height / 2 - l / 4, width, height);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlightConnector::maskLayer() const
{
    return lazyLayer(m_maskLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlightConnector::pathLayer() const
{
    return lazyLayer(m_pathLayer);
}

const std::shared_ptr<ShapeLayer>& DrawingObjectSpotlightConnector::animationLayer() const
{
    return lazyLayer(m_animationLayer);
}

const std::shared_ptr<GradientLayer>& DrawingObjectSpotlightConnector::gradientAnimationLayer() const
{
    return lazyLayer(m_gradientAnimationLayer);
}

// Shifts the colour away from its own brightness so that the pulse stands out from the line: dark
// colours get lighter, others darker. The two entries pair with the two gradient locations in
// setupLayers().
std::vector<QColor> DrawingObjectSpotlightConnector::gradientColors() const
{
    const QColor v = brightness(color) < 0.5 ? lighter(color, 0.2) : darker(color, 0.2);
    return { v, withAlpha(v, 0.3) };
}

std::vector<std::shared_ptr<Layer>> DrawingObjectSpotlightConnector::allLayers()
{
    return { internalLayer(), maskLayer(), pathLayer(), animationLayer(), gradientAnimationLayer() };
}

void DrawingObjectSpotlightConnector::applyToolDefaults()
{
    using Keys = PreferenceIdentifier::DrawingTool::SpotLightConnector;
    // The line type belongs to the option bar: a new connector is solid.
    applyShapeToolDefaults(Keys::DrawingToolSpotLightConnectorAnimateV2, nullptr);
}

// Builds the layer tree without any geometry, which updateLayers() fills in. It clears the old
// sublayers and loops first, so it can run again after animate has changed.
void DrawingObjectSpotlightConnector::setupLayers()
{
    if (layersAreDormant())
        return;
    internalLayer()->removeAllSublayers();
    maskLayer()->fillColor = Qt::black;
    maskLayer()->opacity = 1;
    pathLayer()->mask = maskLayer();
    pathLayer()->lineCap = Qt::RoundCap;
    pathLayer()->fillColor = QColor(Qt::transparent);
    internalLayer()->addSublayer(pathLayer());
    animationLayer()->removeAllAnimations();
    gradientAnimationLayer()->removeFromSuperlayer();
    if (animate) {
        const auto& pulse = animationLayer();
        pulse->lineCap = Qt::RoundCap;
        pulse->fillColor = QColor(Qt::transparent);
        // Start and end meet at the middle of the line, so the pulse has no length at rest; the
        // two loops below open it towards both ends.
        pulse->strokeStart = 0.5;
        pulse->strokeEnd = 0.5;
        const auto grow = [](const char* key, double to) {
            auto animation = makeDrawingLoopAnimation(key, 0.5, to, 2, LayerTimingFunction::Name::easeInEaseOut);
            animation->timeOffset = drawingTimeScale;
            // Runs each loop back as well, so the pulse closes to the middle again instead of
            // jumping there.
            animation->autoreverses = true;
            return animation;
        };
        pulse->addAnimation(grow("strokeStart", 0), QStringLiteral("strokeStart"));
        pulse->addAnimation(grow("strokeEnd", 1), QStringLiteral("strokeEnd"));
        const auto& gradient = gradientAnimationLayer();
        // The pulse is not a sublayer itself. It shows as the mask of the gradient, which
        // therefore appears just along the stretch the pulse has opened.
        gradient->mask = pulse;
        gradient->type = GradientLayer::Type::radial;
        gradient->startPoint = QPointF(0.5, 0.5);
        gradient->endPoint = QPointF(1, 1);
        gradient->locations = { 0, 1 };
        internalLayer()->addSublayer(gradient);
    }
    didSetupLayers = true;
}

// Takes the tree apart and clears the flag, which makes the next updateLayers() build it again.
void DrawingObjectSpotlightConnector::resetLayers()
{
    if (isInitializing)
        return;
    didSetupLayers = false;
    internalLayer()->removeAllSublayers();
    animationLayer()->removeAllAnimations();
    gradientAnimationLayer()->removeFromSuperlayer();
}

// End points are in canvas points and have to be worked out again for a new canvas size. The
// explicit redraw is there because line width and ellipses scale with the canvas too.
void DrawingObjectSpotlightConnector::layoutDidChange()
{
    updateEndPoints();
    updateLayers(false);
}

void DrawingObjectSpotlightConnector::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    if (!didSetupLayers)
        setupLayers();
    // While an end is unplaced, each redraw tries to link again, so spotlights that join the tool
    // after the connector are still picked up.
    if (isUnset(m_startPoint) || isUnset(m_endPoint))
        linkSpotlights();
    else
        updatePath();
    const auto tool = drawingTool();
    if (tool && !isUnset(m_startPoint) && !isUnset(m_endPoint)) {
        // The holes in the mask are measured from both spotlights; with one missing, the layers
        // keep what they had.
        if (!m_objectStart || !m_objectEnd)
            return;
        // The stored width is a fraction of the canvas width: 0.004 on 1000 points draws 4 points.
        const double lw = lineWidth() * tool->canvasWidth();
        QPainterPath ellipses;
        ellipses.addEllipse(endEllipse(*m_objectStart));
        ellipses.addEllipse(endEllipse(*m_objectEnd));
        // The box with the two ellipses wound the other way: under the non-zero rule they are holes.
        QPainterPath mask;
        mask.addRect(ellipses.boundingRect().united(path.boundingRect()).adjusted(-lw, -lw, lw, lw));
        mask.addPath(ellipses.toReversed());
        mask.setFillRule(Qt::WindingFill);
        maskLayer()->path = mask;
        // Normalized because the end may lie left of or above the start. The margin makes room for
        // the stroke and its round caps, and keeps a level line from having a frame of no height:
        // (100, 200) to (300, 200) at width 4 gives (96, 196, 208, 8).
        const QRectF frame = QRectF(m_startPoint, m_endPoint).normalized().adjusted(-lw, -lw, lw, lw);
        const auto& line = pathLayer();
        line->lineWidth = lw;
        line->strokeColor = color;
        // At a width of 4 the pattern is 4 on, 8 off. The round caps add 2 points to both ends of
        // a dash, so dashes and gaps look 8 and 4 long.
        line->lineDashPattern = lineType == DrawingObjectLineType::dashed
            ? std::vector<double> { static_cast<float>(lw), static_cast<float>(2 * lw) }
            : std::vector<double>();
        // Drawn in canvas points: the layers' bounds are where they lie.
        line->path = path;
        line->setFrame(frame);
        line->setBounds(frame);
        maskLayer()->setFrame(frame);
        maskLayer()->setBounds(frame);
        if (animate) {
            const auto& pulse = animationLayer();
            pulse->lineWidth = lw;
            pulse->path = path;
            pulse->strokeColor = color;
            // The pulse is the gradient's mask, so its opacity sets how strongly the gradient
            // shows.
            pulse->opacity = alpha;
            pulse->setFrame(frame);
            pulse->setBounds(frame);
            const auto& gradient = gradientAnimationLayer();
            gradient->colors = gradientColors();
            gradient->setFrame(frame);
            gradient->setBounds(frame);
        }
        if (isSelected)
            drawBoundingBox();
    }
    if (propagate && !zoomClone && tool)
        tool->refreshZoomObjects();
}

// Lets the line grow from its middle to both ends: strokeEnd runs from 0.5 to 1 while strokeStart
// runs from 0.5 to 0. For an export the animations stay on the layer after they end.
void DrawingObjectSpotlightConnector::addInAnimation(bool forExport)
{
    const double begin = inAnimationBeginTime(forExport);
    const double duration = inAnimationTime() * drawingTimeScale;
    const auto entry = [&](const char* key, double from, double to) {
        auto animation = KeyframeAnimation::make(QLatin1String(key), { from, to }, duration);
        animation->beginTime = begin;
        animation->removedOnCompletion = !forExport;
        return animation;
    };
    pathLayer()->addAnimation(entry("strokeEnd", 0.5, 1), QStringLiteral("inAnimationEnd"));
    pathLayer()->addAnimation(entry("strokeStart", 0.5, 0), QStringLiteral("inAnimationStart"));
}

// Tests against the line at its drawn width, or 1 point without a tool. The point must be in
// canvas points, as the path is. The mask plays no part, so the stretch hidden under a spotlight
// is hit as well.
bool DrawingObjectSpotlightConnector::contains(const QPointF& point) const
{
    const auto tool = drawingTool();
    QPainterPathStroker stroker;
    stroker.setWidth(tool ? lineWidth() * tool->canvasWidth() : 1);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::BevelJoin);
    stroker.setMiterLimit(1);
    QPainterPath outline = stroker.createStroke(path);
    outline.setFillRule(Qt::WindingFill);
    return outline.contains(point);
}

void DrawingObjectSpotlightConnector::drawBoundingBox()
{
    const auto tool = drawingTool();
    if (!isSelected || !tool)
        return;
    // The one handle sits halfway along the line: ends at (100, 50) and (300, 150) put the 6 point
    // square at (197, 97).
    const QPointF middle = (m_startPoint + m_endPoint) / 2;
    const QRectF square(middle.x() - 3, middle.y() - 3, 6, 6);
    QPainterPath handle;
    handle.addRect(square);
    addSelectionLayer(handle, Qt::darkGray);
    BoundingBox box(square, BoundingBoxAnchor::controlPoint, 0);
    box.cursor = Qt::CrossCursor;
    tool->boundingBoxes.push_back(box);
}

QVariantMap DrawingObjectSpotlightConnector::dictionary() const
{
    QVariantMap result = DrawingObjectShape::dictionary();
    result.insert(QStringLiteral("lineType"), rawValue(lineType));
    // A linked spotlight's identity goes before the stored one. An end with neither leaves its key
    // out, and fromDictionary() turns such an entry down.
    const QUuid start = m_objectStart ? m_objectStart->uniqueID : objectStartUUID;
    const QUuid end = m_objectEnd ? m_objectEnd->uniqueID : objectEndUUID;
    if (!start.isNull())
        result.insert(QStringLiteral("objectStart"), identityText(start));
    if (!end.isNull())
        result.insert(QStringLiteral("objectEnd"), identityText(end));
    return result;
}

// Returns false for anything but another connector, or when the shared shape values can't be
// copied.
bool DrawingObjectSpotlightConnector::copyValues(const DrawingObject& other)
{
    const auto* connector = dynamic_cast<const DrawingObjectSpotlightConnector*>(&other);
    if (!connector || !DrawingObjectShape::copyValues(other))
        return false;
    if (lineType != connector->lineType) {
        lineType = connector->lineType;
        updateLayers(true);
    }
    // Here the stored identity goes first and the linked spotlight's is the fallback. The links
    // themselves are not copied; linkSpotlights() looks up missing ones in this connector's own
    // tool.
    objectStartUUID = !connector->objectStartUUID.isNull() ? connector->objectStartUUID
        : connector->m_objectStart                         ? connector->m_objectStart->uniqueID
                                                           : QUuid();
    objectEndUUID = !connector->objectEndUUID.isNull() ? connector->objectEndUUID
        : connector->m_objectEnd                       ? connector->m_objectEnd->uniqueID
                                                       : QUuid();
    return true;
}
