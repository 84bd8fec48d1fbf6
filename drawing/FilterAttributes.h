#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// What a picture filter says of itself for lookups and inspectors: its names, its categories and, per input and
// output key, the class of the value, a display name, its kind and the value that leaves the picture unchanged.
struct FilterAttributes {
    static constexpr const char* videoCategory = "CICategoryVideo";
    static constexpr const char* stillImageCategory = "CICategoryStillImage";
    static constexpr const char* customFiltersCategory = "CustomFilters";

    struct Key {
        QString key;
        QString className;
        QString displayName;
        // "image", "scalar", "boolean"; empty for none.
        QString type;
        std::optional<double> identity;
    };

    QString displayName;
    QString filterName;
    QStringList categories;
    std::vector<Key> keys;

    // The entry of `key`; null when the filter has none.
    const Key* find(const QString& key) const
    {
        for (const Key& each : keys)
            if (each.key == key)
                return &each;
        return nullptr;
    }
};
