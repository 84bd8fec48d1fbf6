#pragma once

#include <QMetaType>
#include <QVariant>

// Whether a value read from a dictionary is a number (not a text or Boolean that would convert to one).
inline bool isNumberValue(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

inline bool isStringValue(const QVariant& value)
{
    return value.metaType().id() == QMetaType::QString;
}
