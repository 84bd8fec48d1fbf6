#pragma once

#include "platform/Expected.h"
#include "platform/KeyedArchiveError.h"
#include "platform/KeyedCoding.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <concepts>
#include <memory>
#include <type_traits>
#include <vector>

// Writes keyed archives in the binary property-list layout that Apple devices' unarchiver reads:
// {"$archiver": "NSKeyedArchiver", "$version": 100000, "$top": {"root": UID}, "$objects": ["$null", ...]}.
// Objects are written once and referred to by UID; the same shared_ptr encoded twice is one object.
//
// Object values (encodeObject, and `encode` of the object types) map so:
//   QString -> string, qint64/int/double/float/bool -> number, QByteArray -> data,
//   QDateTime -> NSDate, QUuid -> NSUUID, QColor -> NSColor (RGB), QUrl -> NSURL (absolute, no base),
//   QRectF/QPointF -> their string form,
//   QVariantList/QStringList -> NSArray, QVariantMap -> NSDictionary, KeyedDictionary -> NSDictionary with its own keys,
//   shared_ptr<KeyedCoding> -> its class, IndexSet -> NSIndexSet,
//   QVariant::fromValue(nullptr) -> NSNull, an invalid QVariant -> nil (NSNull inside arrays and dictionaries).
// Other types make the archive fail with EncodingFailed.
class KeyedArchiver {
public:
    static constexpr const char* rootKey = "root";

    static Expected<QByteArray, KeyedArchiveError> archivedData(const QVariant& rootObject);
    template <typename T>
        requires std::derived_from<std::remove_const_t<T>, KeyedCoding>
    static Expected<QByteArray, KeyedArchiveError> archivedData(const std::shared_ptr<T>& rootObject)
    {
        return archivedData(KeyedCoding::toVariant(std::const_pointer_cast<std::remove_const_t<T>>(rootObject)));
    }

    KeyedArchiver();
    ~KeyedArchiver();
    KeyedArchiver(const KeyedArchiver&) = delete;
    KeyedArchiver& operator=(const KeyedArchiver&) = delete;

    // Finishes the archive begun with encode/encodeObject calls on a fresh archiver
    // (whose top-level keys become "$top"); the archiver is spent afterwards.
    Expected<QByteArray, KeyedArchiveError> finishEncoding();

    // Scalars, stored in the current object's own dictionary.
    void encode(const QString& key, bool value);
    template <std::integral T>
        requires(!std::same_as<T, bool>)
    void encode(const QString& key, T value)
    {
        if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(qint64))
            encodeUnsignedInteger(key, static_cast<quint64>(value));
        else
            encodeInteger(key, static_cast<qint64>(value));
    }
    void encode(const QString& key, double value);
    void encode(const QString& key, float value);
    // Inline bytes (the coder's encodeBytes:length:forKey:), not a data object.
    void encodeBytes(const QString& key, const QByteArray& bytes);

    // Objects, stored in "$objects" and referred to by UID.
    void encode(const QString& key, const char* value) { encodeObject(key, QVariant(QString::fromUtf8(value))); }
    void encode(const QString& key, const QString& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QByteArray& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QDateTime& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QUuid& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QColor& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QRectF& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QPointF& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QVariantList& value) { encodeObject(key, QVariant(value)); }
    void encode(const QString& key, const QVariantMap& value) { encodeObject(key, QVariant(value)); }
    template <typename T>
        requires std::derived_from<std::remove_const_t<T>, KeyedCoding>
    void encode(const QString& key, const std::shared_ptr<T>& object)
    {
        encodeObject(key, KeyedCoding::toVariant(std::const_pointer_cast<std::remove_const_t<T>>(object)));
    }
    template <typename T>
        requires std::derived_from<std::remove_const_t<T>, KeyedCoding>
    void encode(const QString& key, const std::vector<std::shared_ptr<T>>& objects)
    {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(objects.size()));
        for (const auto& object : objects)
            list.append(KeyedCoding::toVariant(std::const_pointer_cast<std::remove_const_t<T>>(object)));
        encodeObject(key, QVariant(list));
    }
    void encodeObject(const QString& key, const QVariant& object);

    // Makes the whole archive fail (EncodingFailed with this detail); the first failure counts.
    void failWithError(const QString& message);
    bool hasFailed() const;

private:
    void encodeInteger(const QString& key, qint64 value);
    void encodeUnsignedInteger(const QString& key, quint64 value);

    struct State;
    std::unique_ptr<State> d;
};
