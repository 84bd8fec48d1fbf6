#include "drawing/DrawingObjectStored.h"

std::shared_ptr<DrawingObjectStored> DrawingObjectStored::make(
    DrawingObjectType type, QVariantMap dictionary, const DrawingObjectCommonValues& common)
{
    std::shared_ptr<DrawingObjectStored> object(new DrawingObjectStored);
    object->m_type = type;
    object->m_dictionary = std::move(dictionary);
    object->color = common.color;
    object->alpha = common.alpha;
    object->setRect(common.rect);
    object->finishInitialization();
    return object;
}

QVariantMap DrawingObjectStored::dictionary() const
{
    QVariantMap result = m_dictionary;
    const QVariantMap common = DrawingObject::dictionary();
    result.insert(QStringLiteral("start"), common.value(QStringLiteral("start")));
    result.insert(QStringLiteral("end"), common.value(QStringLiteral("end")));
    // The order as the object has it; a dictionary without one that still has none stays without.
    const QVariant order = common.value(QStringLiteral("sortingOrderPrefered"));
    if (m_dictionary.contains(QStringLiteral("sortingOrderPrefered")) || order.toInt() != 0)
        result.insert(QStringLiteral("sortingOrderPrefered"), order);
    return result;
}

bool DrawingObjectStored::copyValues(const DrawingObject& other)
{
    const auto* stored = dynamic_cast<const DrawingObjectStored*>(&other);
    if (!stored || stored->m_type != m_type)
        return false;
    m_dictionary = stored->m_dictionary;
    return DrawingObject::copyValues(other);
}

double DrawingObjectStored::defaultZPosition() const
{
    switch (m_type) {
    case DrawingObjectType::spotlightConnector:
        return 10;
    case DrawingObjectType::pointer:
        return 20;
    case DrawingObjectType::oval:
    case DrawingObjectType::rect:
    case DrawingObjectType::area:
    case DrawingObjectType::quadrant:
        return 50;
    case DrawingObjectType::line:
        return 60;
    case DrawingObjectType::spotlight:
        return 90;
    case DrawingObjectType::calloutPlayer:
    case DrawingObjectType::movePlayer:
        return 95;
    case DrawingObjectType::text:
        return 110;
    case DrawingObjectType::freehand:
        return 111;
    case DrawingObjectType::zoom:
        return 120;
    case DrawingObjectType::none:
        break;
    }
    return 0;
}
