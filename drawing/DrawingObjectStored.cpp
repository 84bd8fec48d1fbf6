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

bool DrawingObjectStored::copyValues(const DrawingObject& other)
{
    const auto* stored = dynamic_cast<const DrawingObjectStored*>(&other);
    if (!stored || stored->m_type != m_type)
        return false;
    m_dictionary = stored->m_dictionary;
    return DrawingObject::copyValues(other);
}
