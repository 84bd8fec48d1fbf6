#include "drawing/DrawingObject.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObjectDictionary.h"
#include "drawing/DrawingObjectStored.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolDelegate.h"
#include "platform/Layer.h"
#include "platform/MediaClock.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/ShapeLayer.h"
#include "services/ColorExtensions.h"
#include "services/RectExtensions.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {

// Text is measured in canvas points: a device of 72 dots per inch makes a point one unit.
const QPaintDevice& pointDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        const int dotsPerMeter = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return device;
}

// A named font at a size in points, or the application font when the name is not installed. Verdana, stored
// in drawings, is absent on Debian and drawn as DejaVu Sans.
QFont drawingMeasureFont(const QString& name, double size)
{
    static const bool substituted = [] {
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        return true;
    }();
    Q_UNUSED(substituted);
    const bool known = QFontDatabase::hasFamily(name) || QFont::substitute(name) != name;
    QFont font = known ? QFont(name) : QFont();
    font.setPointSizeF(std::max(0.1, size));
    return font;
}

QSizeF measuredText(const QString& fontName, const QString& text, double size)
{
    const QFontMetricsF metrics(drawingMeasureFont(fontName, size), &pointDevice());
    return metrics.size(0, text);
}

} // namespace

DrawingObject::~DrawingObject() = default;

QColor DrawingObject::defaultColor()
{
    return QColor::fromRgbF(1.0, 0.5, 0.0);
}

void DrawingObject::setSortingOrderPrefered(DrawingObjectSortingOrder order)
{
    m_sortingOrder = order;
    if (const auto tool = drawingTool())
        tool->placeLayers(*this);
}

void DrawingObject::setDrawingTool(const std::shared_ptr<DrawingTool>& tool)
{
    const auto old = drawingTool();
    m_drawingTool = tool;
    const bool changed = (old == nullptr) != (tool == nullptr) || (old && tool && old->uuid != tool->uuid);
    if (changed)
        updateFrame();
}

void DrawingObject::setRect(const QRectF& rect)
{
    m_rect = rect;
    applyRectToLayer();
}

void DrawingObject::setThreeDPerspective(double value)
{
    m_threeDPerspective = value;
    if (isThreeD()) {
        resetLayers();
        updateLayers(false);
    }
}

double DrawingObject::canvasWidth() const
{
    const auto tool = drawingTool();
    return tool ? tool->canvasWidth() : 1920;
}

double DrawingObject::canvasHeight() const
{
    const auto tool = drawingTool();
    return tool ? tool->canvasHeight() : 1080;
}

void DrawingObject::applyRectToLayer()
{
    const auto tool = drawingTool();
    if (!tool || tool->isTracking)
        return;
    const auto list = layers();
    if (!list.empty()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        list.front()->setFrame(
            QRectF(m_rect.x() * width, m_rect.y() * height, m_rect.width() * width, m_rect.height() * height));
    }
    layoutDidChange();
}

QRectF DrawingObject::rectBounds() const
{
    const auto list = layers();
    if (!list.empty())
        return list.front()->frame();
    const auto tool = drawingTool();
    if (!tool)
        return {};
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    return QRectF(m_rect.x() * width, m_rect.y() * height, m_rect.width() * width, m_rect.height() * height);
}

void DrawingObject::setRectBounds(const QRectF& bounds)
{
    if (const auto tool = drawingTool()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        setRect(QRectF(bounds.x() / width, bounds.y() / height, bounds.width() / width, bounds.height() / height));
        layoutDidChange();
    }
    NotificationCenter::defaultCenter().post(
        QString::fromLatin1(NotificationName::drawingObjectRectBoundsChanged), this);
}

void DrawingObject::addInAnimation(bool)
{
}

std::vector<std::shared_ptr<Layer>> DrawingObject::allLayers()
{
    return layers();
}

void DrawingObject::resetLayers()
{
    if (!isInitializing)
        didSetupLayers = false;
}

bool DrawingObject::contains(const QPointF& point) const
{
    const auto tool = drawingTool();
    if (!tool)
        return false;
    const QPointF p(point.x() / tool->canvasWidth(), point.y() / tool->canvasHeight());
    const QRectF box = (boundingBoxOverride ? *boundingBoxOverride : m_rect).normalized();
    // The maximum edges are outside, as the platform's rectangles count them.
    return !box.isEmpty() && p.x() >= box.left() && p.x() < box.right() && p.y() >= box.top() && p.y() < box.bottom();
}

double DrawingObject::defaultZPosition() const
{
    const DrawingKind* kind = DrawingKind::find(type());
    return kind ? kind->zPosition : 0;
}

double DrawingObject::orderZPosition() const
{
    switch (m_sortingOrder) {
    case DrawingObjectSortingOrder::preferUnder:
        return 99;
    case DrawingObjectSortingOrder::preferAbove:
        return 101;
    case DrawingObjectSortingOrder::undefined:
        break;
    }
    return preferredSortingOrderAutoSet ? 101 : defaultZPosition();
}

std::vector<std::shared_ptr<Layer>> DrawingObject::layers() const
{
    auto list = ownLayers();
    const double z = orderZPosition();
    for (const auto& layer : list) {
        layer->zPosition = z;
        layer->speed = drawingTimeScale;
    }
    placeLayers(list);
    return list;
}

QFont DrawingObject::drawingFont(const QString& fontName, double size)
{
    return drawingMeasureFont(fontName, size);
}

void DrawingObject::updateFrame()
{
    if (const auto tool = drawingTool()) {
        const double width = tool->canvasWidth();
        const double height = tool->canvasHeight();
        setLayersFrame(
            QRectF(m_rect.x() * width, m_rect.y() * height, m_rect.width() * width, m_rect.height() * height));
    }
    updateLayers(false);
}

void DrawingObject::setLayersFrame(const QRectF& frame)
{
    const QRectF finite = finiteOrZero(frame);
    for (const auto& layer : layers())
        layer->setFrame(finite);
    layoutDidChange();
}

void DrawingObject::move(double dx, double dy, double dw, double dh, std::optional<QPointF>)
{
    const auto tool = drawingTool();
    if (tool) {
        tool->boundingBoxLayer()->removeAllSublayers();
        tool->boundingBoxes.clear();
    }
    // Each step reads the bounds afresh and posts the change.
    QRectF bounds = rectBounds();
    bounds.setWidth(bounds.width() + dw);
    setRectBounds(bounds);
    bounds = rectBounds();
    bounds.setHeight(bounds.height() + dh);
    setRectBounds(bounds);
    bounds = rectBounds();
    bounds.moveLeft(bounds.x() + dx);
    setRectBounds(bounds);
    bounds = rectBounds();
    bounds.moveTop(bounds.y() + dy);
    setRectBounds(bounds);
    isSelected = true;
    if (tool)
        tool->updateSelection(false);
    updateLayers(true);
}

QColor DrawingObject::selectionColor()
{
    if (qGuiApp)
        return QGuiApplication::palette().color(QPalette::Active, QPalette::Highlight);
    return QColor(0, 100, 224);
}

void DrawingObject::addSelectionLayer(const QPainterPath& path, const QColor& fill) const
{
    const auto tool = drawingTool();
    if (!tool)
        return;
    auto layer = ShapeLayer::make();
    layer->path = path;
    layer->strokeColor = selectionColor();
    layer->fillColor = fill;
    layer->lineWidth = 1;
    tool->boundingBoxLayer()->addSublayer(layer);
}

void DrawingObject::drawBoundingBox()
{
    const auto tool = drawingTool();
    if (!isSelected || !tool)
        return;
    const auto& handles = tool->boundingBoxLayer();
    handles->removeAllSublayers();
    const double width = tool->canvasWidth();
    const double height = tool->canvasHeight();
    const QRectF unit = (boundingBoxOverride ? *boundingBoxOverride : m_rect).normalized();
    const QRectF box(unit.x() * width, unit.y() * height, unit.width() * width, unit.height() * height);
    const auto outlined = [this](const QPainterPath& path) { addSelectionLayer(path); };
    QPainterPath outline;
    outline.addRect(box);
    outlined(outline);
    const std::pair<QPointF, BoundingBoxAnchor> corners[] = {
        { QPointF(box.left(), box.top()), BoundingBoxAnchor::SW },
        { QPointF(box.left(), box.bottom()), BoundingBoxAnchor::NW },
        { QPointF(box.right(), box.bottom()), BoundingBoxAnchor::NE },
        { QPointF(box.right(), box.top()), BoundingBoxAnchor::SE },
        { QPointF(box.center().x(), box.bottom()), BoundingBoxAnchor::N },
        { QPointF(box.center().x(), box.top()), BoundingBoxAnchor::S },
        { QPointF(box.left(), box.center().y()), BoundingBoxAnchor::W },
        { QPointF(box.right(), box.center().y()), BoundingBoxAnchor::E },
    };
    for (const auto& [point, anchor] : corners) {
        const QRectF square(point - QPointF(3, 3), QSizeF(6, 6));
        QPainterPath handle;
        handle.addRect(square);
        outlined(handle);
        tool->boundingBoxes.emplace_back(square, anchor, 0);
    }
    if (isThreeD()) {
        const QRectF square(box.right() + 10, box.center().y() - 3, 6, 6);
        QPainterPath circle;
        circle.addEllipse(square);
        outlined(circle);
        tool->boundingBoxes.emplace_back(square, BoundingBoxAnchor::threeD, 0);
    }
}

bool DrawingObject::toolShowsZoom() const
{
    const auto tool = drawingTool();
    if (!tool)
        return false;
    for (const auto& object : tool->objects()) {
        if (DrawingKind::is(object->type(), DrawingKind::lens))
            return true;
    }
    return false;
}

void DrawingObject::refreshZoomsIfNeeded(bool propagate)
{
    if (propagate && !zoomClone && toolShowsZoom())
        drawingTool()->refreshBackground();
}

void DrawingObject::updateLayers(bool propagate)
{
    if (layersAreDormant())
        return;
    const auto list = layers();
    if (!list.empty())
        list.front()->opacity = alpha;
    if (isSelected)
        drawBoundingBox();
    refreshZoomsIfNeeded(propagate);
}

void DrawingObject::removeFromTool()
{
    if (const auto tool = drawingTool())
        tool->remove(*this, false);
}

void DrawingObject::deleteObject()
{
    const auto tool = drawingTool();
    if (!tool || !tool->isEnabled())
        return;
    const auto self = shared_from_this();
    tool->remove(*this, false);
    if (const auto drawing = tool->animatedDrawing())
        drawing->remove(*this);
    tool->updateSelection(true);
    if (const auto delegate = tool->delegate.lock())
        delegate->drawingsDidChange();
}

double DrawingObject::fittingFontSize(
    const QString& fontName, const QString& text, std::optional<QRectF> rect, double size) const
{
    const QRectF target = rect ? *rect : rectBounds();
    QSizeF measured = measuredText(fontName, text, size);
    if (measured.width() < target.width() && measured.height() < target.height()) {
        size -= 0.1;
        do {
            size += 0.1;
            measured = measuredText(fontName, text, size);
        } while (target.width() >= measured.width() && target.height() >= measured.height() && size < 500);
        return size - 0.1;
    }
    while ((measured.width() >= target.width() || measured.height() >= target.height()) && size > 4) {
        size -= 0.1;
        measured = measuredText(fontName, text, size);
    }
    return size + 0.1;
}

std::shared_ptr<DrawingObject> DrawingObject::clone()
{
    if (isClone)
        return shared_from_this();
    auto copy = make(dictionary());
    if (!copy)
        return shared_from_this();
    copy->isClone = true;
    copy->animatedIndex = animatedIndex;
    copy->setDrawingTool(drawingTool());
    return copy;
}

bool DrawingObject::copyValues(const DrawingObject& other)
{
    if (type() != other.type())
        return false;
    const QRectF taken = other.rect();
    const auto finite = [](double value) { return std::isnan(value) ? 0.0 : value; };
    setRect(QRectF(finite(taken.x()), finite(taken.y()), finite(taken.width()), finite(taken.height())));
    if (color != other.color) {
        color = other.color;
        updateLayers(true);
    }
    if (alpha != other.alpha) {
        alpha = other.alpha;
        updateLayers(true);
    }
    return true;
}

void DrawingObject::interpolate(const DrawingObject& from, const DrawingObject& to, double fraction)
{
    const QRectF a = from.rect();
    const QRectF b = to.rect();
    m_rect = QRectF(interpolateValue(a.x(), b.x(), fraction), interpolateValue(a.y(), b.y(), fraction),
        interpolateValue(std::abs(a.width()), std::abs(b.width()), fraction),
        interpolateValue(std::abs(a.height()), std::abs(b.height()), fraction));
    applyRectToLayer();
    QColor blend = blended(from.color, to.color, fraction);
    if (!from.color.isValid() || !to.color.isValid())
        blend = defaultColor();
    if (blend != color) {
        color = blend;
        updateLayers(true);
    }
    if (m_sortingOrder != from.sortingOrderPrefered())
        setSortingOrderPrefered(from.sortingOrderPrefered());
    if (isThreeD())
        setThreeDPerspective(interpolateValue(from.threeDPerspective(), to.threeDPerspective(), fraction));
}

bool DrawingObject::isSameObject(const DrawingObject* a, const DrawingObject* b)
{
    const QUuid first = a ? a->uniqueID : QUuid();
    const QUuid second = b ? b->uniqueID : QUuid();
    return first == second;
}

QString DrawingObject::debugDescription() const
{
    return QStringLiteral("%1: start %2 / end %3")
        .arg(uniqueID.toString(QUuid::WithoutBraces).toUpper())
        .arg(start)
        .arg(end);
}

double DrawingObject::interpolateValue(double from, double to, double fraction)
{
    const double a = std::isnan(from) ? 0 : from;
    const double b = std::isnan(to) ? 0 : to;
    const double result = a + (b - a) * fraction;
    return std::isnan(result) ? 0 : result;
}

QPointF DrawingObject::interpolatePoint(const QPointF& from, const QPointF& to, double fraction)
{
    return QPointF(interpolateValue(from.x(), to.x(), fraction), interpolateValue(from.y(), to.y(), fraction));
}

std::vector<QPointF> DrawingObject::interpolatePoints(
    const std::vector<QPointF>& from, const std::vector<QPointF>& to, double fraction)
{
    std::vector<QPointF> result;
    if (from.size() != to.size() || from.empty())
        return result;
    result.reserve(from.size());
    for (std::size_t index = 0; index < from.size(); ++index)
        result.push_back(interpolatePoint(from[index], to[index], fraction));
    return result;
}

double DrawingObject::interpolateAngle(double from, double to, double fraction)
{
    double a = std::isnan(from) ? 0 : from;
    double b = std::isnan(to) ? 0 : to;
    if (b - a > 180)
        a += 360;
    else if (b - a < -180)
        b += 360;
    return interpolateValue(a, b, fraction);
}

void DrawingObject::finishInitialization()
{
    isInitializing = false;
    resetLayers();
}

double DrawingObject::inAnimationBeginTime(bool forExport) const
{
    if (forExport)
        return start == 0 ? LayerAnimation::beginTimeAtZero : start * drawingTimeScale;
    return currentMediaTime() * drawingTimeScale;
}

QVariantMap DrawingObject::dictionary() const
{
    using Stored = DrawingObjectDictionary;
    QVariantMap result;
    result.insert(QStringLiteral("uniqueID"), uniqueID.toString(QUuid::WithoutBraces).toUpper());
    result.insert(QStringLiteral("type"), rawValue(type()));
    result.insert(QStringLiteral("color"), Stored::colorText(color));
    result.insert(QStringLiteral("alpha"), Stored::number(alpha));
    result.insert(QStringLiteral("rect"), Stored::rect(m_rect));
    result.insert(QStringLiteral("start"), Stored::number(start));
    result.insert(QStringLiteral("end"), Stored::number(end));
    result.insert(QStringLiteral("sortingOrderPrefered"),
        preferredSortingOrderAutoSet ? rawValue(DrawingObjectSortingOrder::preferAbove) : rawValue(m_sortingOrder));
    if (isThreeD())
        result.insert(QStringLiteral("threeDPerspective"), Stored::number(m_threeDPerspective));
    return result;
}

std::shared_ptr<DrawingObject> DrawingObject::make(const QVariantMap& dictionary)
{
    using Stored = DrawingObjectDictionary;
    if (dictionary.isEmpty())
        return nullptr;
    const auto identity = Stored::readText(dictionary.value(QStringLiteral("uniqueID")));
    const auto rawType = Stored::readInteger(dictionary.value(QStringLiteral("type")));
    const auto storedRect = Stored::readRect(dictionary.value(QStringLiteral("rect")));
    if (!identity || !rawType || !storedRect)
        return nullptr;
    const auto kind = drawingObjectTypeFromRaw(*rawType);
    const DrawingKind* described = kind ? DrawingKind::find(*kind) : nullptr;
    if (!described)
        return nullptr;

    DrawingObjectCommonValues common;
    common.color = Stored::readColor(dictionary.value(QStringLiteral("color"))).value_or(QColor(Qt::black));
    common.alpha = Stored::numberOr(dictionary, "alpha", 0.8);
    common.animate = Stored::boolOr(dictionary, "animate", false);
    common.threeD = Stored::boolOr(dictionary, "3D", false);
    common.threeDPerspective = Stored::numberOr(dictionary, "threeDPerspective", 1.3);
    common.rect = *storedRect;

    // A stored identity of another form gets a fresh one: an empty identity could be neither told apart nor
    // written back.
    QUuid uuid;
    if (identity->size() == 36)
        uuid = QUuid::fromString(*identity);
    const bool identityRead = !uuid.isNull();
    if (!identityRead)
        uuid = QUuid::createUuid();

    std::shared_ptr<DrawingObject> object;
    if (described->read) {
        object = described->read(dictionary, common);
    } else {
        // Kinds not built yet are kept as they were stored.
        QVariantMap kept = dictionary;
        if (!identityRead)
            kept.insert(QStringLiteral("uniqueID"), uuid.toString(QUuid::WithoutBraces).toUpper());
        object = DrawingObjectStored::make(*kind, kept, common);
    }
    if (!object)
        return nullptr;

    const auto storedStart = Stored::readNumber(dictionary.value(QStringLiteral("start")));
    const auto storedEnd = Stored::readNumber(dictionary.value(QStringLiteral("end")));
    if (storedStart && storedEnd) {
        object->start = std::min(*storedStart, *storedEnd);
        object->end = std::max(*storedStart, *storedEnd);
    }
    if (const auto order = Stored::readInteger(dictionary.value(QStringLiteral("sortingOrderPrefered")))) {
        if (const auto value = drawingObjectSortingOrderFromRaw(*order))
            object->setSortingOrderPrefered(*value);
    }
    object->uniqueID = uuid;
    return object;
}
