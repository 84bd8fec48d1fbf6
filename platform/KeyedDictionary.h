#pragma once

#include <QMetaType>
#include <QVariant>

#include <utility>
#include <vector>

// A keyed archive's dictionary whose keys are not all texts (numbers, most often), in stored order. Dictionaries
// with text keys travel as QVariantMap; this one as QVariant::fromValue(KeyedDictionary).
struct KeyedDictionary {
    std::vector<std::pair<QVariant, QVariant>> entries;
};

Q_DECLARE_METATYPE(KeyedDictionary)
