/*
 * Carries a stored drawing through unchanged: make takes over its dictionary along with the common
 * values, and dictionary() gives it back with only start, end and stacking order replaced by the
 * object's present ones.
 */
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
    // Comes last, once type, dictionary, colour and rect are in place.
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
    // Without a stored key, an order of 0 adds nothing and an order of 3 is written; with a stored
    // 5, a present 0 replaces it.
    if (m_dictionary.contains(QStringLiteral("sortingOrderPrefered")) || order.toInt() != 0)
        result.insert(QStringLiteral("sortingOrderPrefered"), order);
    return result;
}

bool DrawingObjectStored::copyValues(const DrawingObject& other)
{
    const auto* stored = dynamic_cast<const DrawingObjectStored*>(&other);
    // Checked before anything is copied, so a mismatch leaves this object untouched.
    if (!stored || stored->m_type != m_type)
        return false;
    m_dictionary = stored->m_dictionary;
    return DrawingObject::copyValues(other);
}
