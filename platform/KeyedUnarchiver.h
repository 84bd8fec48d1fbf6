#pragma once

#include "platform/Expected.h"
#include "platform/KeyedArchiveError.h"
#include "platform/KeyedCoding.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

#include <memory>
#include <optional>
#include <vector>

// Reads keyed archives (binary or XML property-list form) written by KeyedArchiver or by Apple's
// archiver. Only classes of the allow-list are read: an archive naming any other class, with a
// reference out of range, an object containing itself, a wrong root or over the limits fails with
// a KeyedArchiveError.
//
// Allow-list entries are archived class names. The Foundation ones are "NSDictionary", "NSArray",
// "NSString", "NSNumber", "NSData", "NSDate", "NSNull", "NSUUID", "NSColor", "NSURL" (absolute only), "NSSet" (read as
// an array) and "NSIndexSet" (read as an IndexSet, its ranges checked); a name admits its mutable
// variant too ("NSDictionary" admits "NSMutableDictionary").
// Application classes are admitted by their registered name (KeyedClassRegistry) and read with its
// factory; a legacy name mapped with setClassForArchivedName is checked as the class it maps to.
//
// Decoded object values are QVariants of the types KeyedArchiver writes (numbers as qint64, double
// or bool; NSNull as QVariant::fromValue(nullptr); nil as an invalid QVariant; an NSSet as a QVariantList; a
// dictionary as a QVariantMap when its keys are texts, else as a KeyedDictionary).
class KeyedUnarchiver {
public:
    using ClassNames = QSet<QString>;
    // Dictionaries, arrays, strings, numbers and null: what JSON values hold.
    static ClassNames jsonClasses();
    // jsonClasses plus data, dates, UUIDs and colours.
    static ClassNames foundationClasses();

    static constexpr qsizetype maximumArchiveSize = 32 * 1024 * 1024;
    static constexpr int maximumDepth = 128;

    static Expected<QVariant, KeyedArchiveError> unarchivedObject(const QByteArray& data,
        const ClassNames& allowedClasses);
    // The root must be an object of class T (or derived from it).
    template <typename T>
    static Expected<std::shared_ptr<T>, KeyedArchiveError> unarchivedObjectOfClass(const QByteArray& data,
        const ClassNames& allowedClasses)
    {
        auto root = unarchivedObject(data, allowedClasses);
        if (!root)
            return root.error();
        if (auto object = KeyedCoding::fromVariantAs<T>(*root))
            return object;
        return KeyedArchiveError(KeyedArchiveErrorCode::WrongType, QStringLiteral("root"));
    }

    ~KeyedUnarchiver();
    KeyedUnarchiver(const KeyedUnarchiver&) = delete;
    KeyedUnarchiver& operator=(const KeyedUnarchiver&) = delete;

    // The coder interface seen by a class factory, about the object being read. A missing key gives
    // the zero value; a value of another kind fails the archive (WrongType) and gives the zero value.
    // Numbers convert among themselves (an integer reads as double, a real truncates to an integer).
    bool containsValue(const QString& key) const;
    bool decodeBool(const QString& key);
    qint64 decodeInt(const QString& key);
    double decodeDouble(const QString& key);
    float decodeFloat(const QString& key);
    // Inline bytes or a data object.
    QByteArray decodeBytes(const QString& key);
    // Null QString when missing or nil.
    QString decodeString(const QString& key);
    QDateTime decodeDate(const QString& key);
    QUuid decodeUuid(const QString& key);
    // Invalid QColor when missing.
    QColor decodeColor(const QString& key);
    // From the string forms "{{x, y}, {w, h}}" and "{x, y}".
    QRectF decodeRect(const QString& key);
    QPointF decodePoint(const QString& key);
    QVariant decodeObject(const QString& key);
    // An application object of class T; nullptr when missing or nil, WrongType for another class.
    template <typename T>
    std::shared_ptr<T> decodeObject(const QString& key)
    {
        const QVariant value = decodeObject(key);
        if (!value.isValid())
            return nullptr;
        auto object = KeyedCoding::fromVariantAs<T>(value);
        if (!object)
            failWrongType(key);
        return object;
    }
    // An array of application objects of class T; empty when missing.
    template <typename T>
    std::vector<std::shared_ptr<T>> decodeObjects(const QString& key)
    {
        std::vector<std::shared_ptr<T>> objects;
        const QVariant value = decodeObject(key);
        if (!value.isValid())
            return objects;
        if (value.typeId() != QMetaType::QVariantList) {
            failWrongType(key);
            return objects;
        }
        for (const QVariant& element : value.toList()) {
            auto object = KeyedCoding::fromVariantAs<T>(element);
            if (!object) {
                failWrongType(key);
                return {};
            }
            objects.push_back(std::move(object));
        }
        return objects;
    }

    // Makes the whole archive fail (DecodingFailed with this detail); the first failure counts.
    void failWithError(const QString& message);
    bool hasFailed() const;

    // Parses a rectangle or point string; nullopt when malformed.
    static std::optional<QRectF> rectFromString(const QString& text);
    static std::optional<QPointF> pointFromString(const QString& text);

private:
    // The value under `key` when it has type T; a value of another type fails the archive.
    template <typename T>
    T decodeTyped(const QString& key)
    {
        const QVariant value = decodeObject(key);
        if (!value.isValid())
            return {};
        if (value.typeId() != QMetaType::fromType<T>().id()) {
            failWrongType(key);
            return {};
        }
        return value.value<T>();
    }
    friend class KeyedUnarchiverReader;
    KeyedUnarchiver();
    void failWrongType(const QString& key);
    void* item(const QString& key) const; // the current object's entry (a plist node)

    struct State;
    std::unique_ptr<State> d;
};
