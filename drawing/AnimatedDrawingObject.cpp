#include "drawing/AnimatedDrawingObject.h"

#include <QMetaType>

QVariantList AnimatedDrawingObject::dictionaries() const
{
    QVariantList result;
    result.reserve(static_cast<qsizetype>(keyframes.size()));
    for (const auto& keyframe : keyframes)
        result.append(keyframe);
    return result;
}

std::shared_ptr<AnimatedDrawingObject> AnimatedDrawingObject::fromDictionaries(const QVariantList& dictionaries)
{
    if (dictionaries.isEmpty())
        return nullptr;
    auto object = std::make_shared<AnimatedDrawingObject>();
    object->keyframes.reserve(static_cast<std::size_t>(dictionaries.size()));
    for (const auto& element : dictionaries) {
        if (element.metaType().id() != QMetaType::QVariantMap)
            return nullptr;
        object->keyframes.push_back(element.toMap());
    }
    return object;
}
