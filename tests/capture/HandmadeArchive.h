#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedCoding.h"

#include <QVariantMap>

// An object archived under `className` with exactly the given keys: what an older version, or a damaged file,
// may hold.
struct HandmadeArchive final : KeyedCoding {
    QString className;
    QVariantMap values;

    HandmadeArchive(const char* className, QVariantMap values)
        : className(QString::fromLatin1(className))
        , values(std::move(values))
    {
    }
    QString keyedClassName() const override { return className; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        for (auto it = values.begin(); it != values.end(); ++it)
            coder.encodeObject(it.key(), it.value());
    }
};
