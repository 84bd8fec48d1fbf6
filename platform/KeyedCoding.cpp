/*
 * Carries keyed objects through QVariant under one exact metatype and supplies the default class
 * chain.
 */
#include "platform/KeyedCoding.h"

KeyedCoding::~KeyedCoding() = default;

QStringList KeyedCoding::keyedClassHierarchy() const
{
    return { keyedClassName(), QStringLiteral("NSObject") };
}

QVariant KeyedCoding::toVariant(std::shared_ptr<KeyedCoding> object)
{
    return QVariant::fromValue(std::move(object));
}

std::shared_ptr<KeyedCoding> KeyedCoding::fromVariant(const QVariant& value)
{
    // The comparison is exact: a shared_ptr to a derived class, stored directly, gives nullptr.
    if (value.metaType() != QMetaType::fromType<std::shared_ptr<KeyedCoding>>())
        return nullptr;
    return value.value<std::shared_ptr<KeyedCoding>>();
}
