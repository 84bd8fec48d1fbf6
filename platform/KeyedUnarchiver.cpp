/*
 * Turns the bytes of a keyed archive into a QVariant. unarchivedObject parses the property list,
 * checks its outer structure, fills State and asks KeyedUnarchiverReader for the root object. The
 * reader follows UIDs through the object table, caches what it has read, and builds either a
 * built-in value or, through a registered factory, an application object. Such a factory calls
 * back into the decode methods, which read from the innermost dictionary on State::current. The
 * first failure stays in State::error and later reads return empty values, so a factory may read
 * all its fields and leave the final check to unarchivedObject.
 */
#include "platform/KeyedUnarchiver.h"

#include "platform/IndexSet.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedDictionary.h"
#include "platform/PropertyList.h"

#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <optional>

namespace {

enum class Builtin { Dictionary, Array, String, Data, Date, Uuid, Null, Color, IndexSet, Url };

struct BuiltinClass {
    Builtin kind;
    const char* allowName; // the allow-list entry that admits it
};

// Maps archived class names to the way they are read. A mutable class shares the allow name of its
// immutable one, so allowing "NSArray" also admits "NSMutableArray". Sets are read as lists but
// keep their own allow name, so allowing "NSArray" does not admit "NSSet".
const QHash<QString, BuiltinClass>& builtinClasses()
{
    static const QHash<QString, BuiltinClass> classes {
        { QStringLiteral("NSDictionary"), { Builtin::Dictionary, "NSDictionary" } },
        { QStringLiteral("NSMutableDictionary"), { Builtin::Dictionary, "NSDictionary" } },
        { QStringLiteral("NSArray"), { Builtin::Array, "NSArray" } },
        { QStringLiteral("NSMutableArray"), { Builtin::Array, "NSArray" } },
        { QStringLiteral("NSSet"), { Builtin::Array, "NSSet" } },
        { QStringLiteral("NSMutableSet"), { Builtin::Array, "NSSet" } },
        { QStringLiteral("NSString"), { Builtin::String, "NSString" } },
        { QStringLiteral("NSMutableString"), { Builtin::String, "NSString" } },
        { QStringLiteral("NSData"), { Builtin::Data, "NSData" } },
        { QStringLiteral("NSMutableData"), { Builtin::Data, "NSData" } },
        { QStringLiteral("NSDate"), { Builtin::Date, "NSDate" } },
        { QStringLiteral("NSUUID"), { Builtin::Uuid, "NSUUID" } },
        { QStringLiteral("NSNull"), { Builtin::Null, "NSNull" } },
        { QStringLiteral("NSURL"), { Builtin::Url, "NSURL" } },
        { QStringLiteral("NSColor"), { Builtin::Color, "NSColor" } },
        { QStringLiteral("NSIndexSet"), { Builtin::IndexSet, "NSIndexSet" } },
        { QStringLiteral("NSMutableIndexSet"), { Builtin::IndexSet, "NSIndexSet" } },
    };
    return classes;
}

// libplist returns an allocated copy that the caller must free. For a node that is not a string
// the pointer stays null and the result is an empty text.
QString stringValue(plist_t node)
{
    char* value = nullptr;
    plist_get_string_val(node, &value);
    QString text = QString::fromUtf8(value ? value : "");
    std::free(value);
    return text;
}

// The length is passed on explicitly because the bytes may contain NULs, where a C string would
// end.
QByteArray dataValue(plist_t node)
{
    char* value = nullptr;
    uint64_t length = 0;
    plist_get_data_val(node, &value, &length);
    QByteArray bytes(value ? value : "", value ? static_cast<qsizetype>(length) : 0);
    std::free(value);
    return bytes;
}

// Widens the three scalar types that count as numbers: true gives 1.0 and the integer 7 gives 7.0.
// Text is not parsed, so "7" gives nothing.
std::optional<double> realValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1.0 : 0.0;
    case QMetaType::LongLong:
        return static_cast<double>(value.toLongLong());
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// "r g b [a]" or "w [a]" as the platform's colour writes them, NUL-terminated or not.
std::optional<QList<double>> colorComponents(const QByteArray& text, int minimum)
{
    QByteArray trimmed = text;
    if (const qsizetype nul = trimmed.indexOf('\0'); nul >= 0)
        trimmed.truncate(nul);
    // Simplifying first turns runs of white space into single spaces, so the split yields no empty
    // parts between numbers.
    const QList<QByteArray> parts = trimmed.simplified().split(' ');
    // The one optional extra part is alpha: a minimum of 3 accepts three or four numbers, a
    // minimum of 1 accepts one or two.
    if (parts.size() < minimum || parts.size() > minimum + 1)
        return std::nullopt;
    QList<double> components;
    for (const QByteArray& part : parts) {
        bool ok = false;
        const double component = part.toDouble(&ok);
        if (!ok || !std::isfinite(component))
            return std::nullopt;
        // Values outside the range move to its nearest end: "1.2 0 -0.1" becomes 1, 0, 0.
        components.append(std::clamp(component, 0.0, 1.0));
    }
    // A missing alpha means opaque. The result thus has minimum + 1 entries, which color() relies
    // on when it indexes the last one.
    if (components.size() == minimum)
        components.append(1.0);
    return components;
}

// One value of the packed ranges of an index set; nothing past the end or beyond 64 bits.
std::optional<quint64> readVarint(const QByteArray& bytes, qsizetype& offset)
{
    // Seven bits per byte, lowest group first, with the high bit set while more bytes follow. The
    // bytes AC 02 give 0x2C + (2 << 7) = 44 + 256 = 300.
    quint64 value = 0;
    for (int shift = 0; shift < 64 && offset < bytes.size(); shift += 7) {
        const auto byte = static_cast<quint8>(bytes[offset++]);
        // The tenth byte has room for one bit only (9 * 7 = 63). Without this test its higher bits
        // would be shifted out and a wrong value returned.
        if (shift == 63 && (byte & 0x7e))
            return std::nullopt;
        value |= static_cast<quint64>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            return value;
    }
    // Reached when the bytes end in the middle of a value, or when the tenth byte still announces
    // another.
    return std::nullopt;
}

// The elements in order. Looking them up by index walks the list each time in arrays read from data, which made
// reading an archive quadratic in its objects.
std::vector<plist_t> arrayElements(plist_t array)
{
    std::vector<plist_t> elements;
    elements.reserve(plist_array_get_size(array));
    plist_array_iter it = nullptr;
    plist_array_new_iter(array, &it);
    // The items are borrowed from the array, which goes on owning them; only the iterator is freed
    // here. A null item marks the end.
    for (;;) {
        plist_t item = nullptr;
        plist_array_next_item(array, it, &item);
        if (!item)
            break;
        elements.push_back(item);
    }
    std::free(it);
    return elements;
}

// The XML form writes a reference as {"CF$UID": n}; libplist keeps it a dictionary.
std::optional<uint64_t> xmlReference(plist_t node)
{
    // The single entry is required: a dictionary that has other keys beside "CF$UID" stays an
    // ordinary dictionary.
    if (!PLIST_IS_DICT(node) || plist_dict_get_size(node) != 1)
        return std::nullopt;
    // A missing key gives null, which the PLIST_IS macros treat as a mismatch, so no separate null
    // check is needed.
    plist_t value = plist_dict_get_item(node, "CF$UID");
    if (!PLIST_IS_UINT(value))
        return std::nullopt;
    uint64_t uid = 0;
    plist_get_uint_val(value, &uid);
    return uid;
}

// Replaces reference dictionaries below the node with real UID nodes, in place, so that the reader
// meets one form of reference whether the archive was XML or binary. The node passed in is itself
// never replaced.
void convertXmlReferences(plist_t node)
{
    if (PLIST_IS_ARRAY(node)) {
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i) {
            plist_t item = plist_array_get_item(node, i);
            // The number is copied out first, because setting the array item frees the dictionary
            // it came from.
            if (auto uid = xmlReference(item))
                plist_array_set_item(node, plist_new_uid(*uid), i);
            else
                convertXmlReferences(item);
        }
    } else if (PLIST_IS_DICT(node)) {
        // Replacements wait until the walk is over, since changing the dictionary while iterating
        // could invalidate the iterator.
        std::vector<std::pair<QByteArray, uint64_t>> references;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            if (!key)
                break;
            // The key is copied into a QByteArray because libplist's own copy is freed at the end
            // of this round.
            if (auto uid = xmlReference(item))
                references.emplace_back(QByteArray(key), *uid);
            else
                convertXmlReferences(item);
            std::free(key);
        }
        std::free(it);
        for (const auto& [key, uid] : references)
            plist_dict_set_item(node, key.constData(), plist_new_uid(uid));
    }
}

} // namespace

// Everything one read shares between the coder and its short-lived readers. The plist_t members
// point into the tree held by root and are valid only while it lives.
struct KeyedUnarchiver::State {
    PropertyList::Node root;
    plist_t objects = nullptr;
    // The elements of the object table, so that a UID is a direct index.
    std::vector<plist_t> objectNodes;
    quint64 objectCount = 0;
    ClassNames allowed;
    // Runs parallel to status: an entry has meaning once the status of the same UID is 2.
    std::vector<QVariant> decoded;
    std::vector<uchar> status; // 0 not read, 1 being read, 2 read
    // Names by the UID of the class description; className() adds an entry only after checking it.
    QHash<quint64, QString> classNames;
    std::vector<plist_t> current; // object dictionaries being read, innermost last
    std::optional<KeyedArchiveError> error;
    // Counts the nested object() calls now running, including those made through factories.
    int depth = 0;

    // Keeps the first error, which lies closest to the cause. Callers further out may then report
    // a general failure without hiding it.
    void fail(KeyedArchiveErrorCode code, const QString& detail)
    {
        if (!error)
            error = KeyedArchiveError(code, detail);
    }
};

KeyedUnarchiver::KeyedUnarchiver()
    : d(std::make_unique<State>())
{
}

KeyedUnarchiver::~KeyedUnarchiver() = default;

// These names matter for table entries that have a "$class". Plain numbers, texts and booleans in
// the archive are returned by read() without consulting the set.
KeyedUnarchiver::ClassNames KeyedUnarchiver::jsonClasses()
{
    return { QStringLiteral("NSDictionary"), QStringLiteral("NSArray"), QStringLiteral("NSString"),
        QStringLiteral("NSNumber"), QStringLiteral("NSNull") };
}

// Sets, URLs and index sets are not included; a caller who expects them adds their names.
KeyedUnarchiver::ClassNames KeyedUnarchiver::foundationClasses()
{
    ClassNames classes = jsonClasses();
    classes.unite(
        { QStringLiteral("NSData"), QStringLiteral("NSDate"), QStringLiteral("NSUUID"), QStringLiteral("NSColor") });
    return classes;
}

// The reading machinery, kept out of the header: it calls back into the coder for registered classes.
class KeyedUnarchiverReader {
public:
    KeyedUnarchiverReader(KeyedUnarchiver& coder, KeyedUnarchiver::State& state)
        : m_coder(coder)
        , s(state)
    {
    }

    // Reads the object a UID stands for, at most once. Two references to the same UID get the same
    // cached value, so a registered object is shared between its holders rather than built twice.
    QVariant object(quint64 uid)
    {
        // UID 0 is the archive's nil: an invalid QVariant and no error. After a failure the same
        // empty value is returned for any UID, which ends the remaining work quickly.
        if (s.error || uid == 0)
            return {};
        // Valid UIDs run from 1 to objectCount - 1, so a table of three objects refuses UID 3.
        if (uid >= s.objectCount) {
            s.fail(KeyedArchiveErrorCode::BadReference, QStringLiteral("UID %1").arg(uid));
            return {};
        }
        if (s.status[uid] == 2)
            return s.decoded[uid];
        // Meeting an object that is still being read means its own contents led back to it, for
        // example a list at UID 2 that holds UID 2. Without this test the recursion would go on
        // until the depth limit.
        if (s.status[uid] == 1) {
            s.fail(KeyedArchiveErrorCode::CyclicReference, QStringLiteral("UID %1").arg(uid));
            return {};
        }
        // The destructor lowers the depth on each way out, so the early returns below need no code
        // of their own.
        struct DepthGuard {
            int& depth;
            ~DepthGuard() { --depth; }
        } guard { ++s.depth };
        // The count is raised before the test, so maximumDepth levels are accepted and the next
        // one fails. This bounds the use of the call stack.
        if (s.depth > KeyedUnarchiver::maximumDepth) {
            s.fail(KeyedArchiveErrorCode::TooLarge, QStringLiteral("nesting"));
            return {};
        }
        s.status[uid] = 1;
        QVariant value = read(s.objectNodes[uid], uid);
        // The status stays 1 here, but with an error set object() returns before looking at it.
        if (s.error)
            return {};
        s.status[uid] = 2;
        s.decoded[uid] = value;
        return value;
    }

    // An inline value or a reference, as a coder key or a collection entry holds it.
    QVariant value(plist_t node)
    {
        switch (plist_get_node_type(node)) {
        case PLIST_UID: {
            uint64_t uid = 0;
            plist_get_uid_val(node, &uid);
            return object(uid);
        }
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
        case PLIST_STRING:
        case PLIST_DATA:
            return PropertyList::scalarValue(node);
        default:
            // Collections have to sit in the object table and be referenced by UID; written
            // directly under a key they are refused.
            s.fail(KeyedArchiveErrorCode::WrongType, QStringLiteral("inline container"));
            return {};
        }
    }

private:
    QVariant read(plist_t node, quint64 uid)
    {
        // Scalars in the table stand for themselves, while a dictionary is an instance of some
        // class. A bare array or a UID in the table is refused, so one reference cannot simply
        // lead to another.
        switch (plist_get_node_type(node)) {
        case PLIST_BOOLEAN:
        case PLIST_UINT:
        case PLIST_REAL:
        case PLIST_STRING:
        case PLIST_DATA:
        case PLIST_DATE:
            return PropertyList::scalarValue(node);
        case PLIST_DICT:
            return instance(node);
        default:
            s.fail(KeyedArchiveErrorCode::WrongType, QStringLiteral("object %1").arg(uid));
            return {};
        }
    }

    // Follows "$class" to the class description and takes its "$classname". Objects of one class
    // usually share a description, so the name is kept by its UID.
    std::optional<QString> className(plist_t node)
    {
        plist_t classReference = plist_dict_get_item(node, "$class");
        uint64_t uid = 0;
        if (!PLIST_IS_UID(classReference)) {
            s.fail(KeyedArchiveErrorCode::NotAnArchive, QStringLiteral("object without class"));
            return std::nullopt;
        }
        plist_get_uid_val(classReference, &uid);
        // The range check can come after this lookup because only UIDs that passed it are ever
        // stored.
        if (auto it = s.classNames.constFind(uid); it != s.classNames.constEnd())
            return *it;
        if (uid == 0 || uid >= s.objectCount) {
            s.fail(KeyedArchiveErrorCode::BadReference, QStringLiteral("class UID %1").arg(uid));
            return std::nullopt;
        }
        plist_t description = s.objectNodes[uid];
        // libplist returns null when asked for a key of something that is not a dictionary, so
        // both type checks can follow together.
        plist_t name = plist_dict_get_item(description, "$classname");
        if (!PLIST_IS_DICT(description) || !PLIST_IS_STRING(name)) {
            s.fail(KeyedArchiveErrorCode::NotAnArchive, QStringLiteral("class description %1").arg(uid));
            return std::nullopt;
        }
        const QString text = stringValue(name);
        s.classNames.insert(uid, text);
        return text;
    }

    // Builds the value of a table entry that names a class. The name is mapped first, then looked
    // up among the built-in classes, and only then in the registry; a factory registered under a
    // built-in name is therefore not used.
    QVariant instance(plist_t node)
    {
        const auto archivedName = className(node);
        if (!archivedName)
            return {};
        // The mapping comes before the allow check, so the allowed set must hold the current class
        // name and not the legacy one. Errors about unknown classes still quote the name found in
        // the archive.
        const QString name = KeyedClassRegistry::shared().classForArchivedName(*archivedName);
        const auto& builtins = builtinClasses();
        if (auto it = builtins.constFind(name); it != builtins.constEnd()) {
            // Either the exact name or the shared allow name will do. Allowing only
            // "NSMutableArray" admits that class but not "NSArray".
            if (!s.allowed.contains(name) && !s.allowed.contains(QString::fromLatin1(it->allowName))) {
                s.fail(KeyedArchiveErrorCode::UnknownClass, *archivedName);
                return {};
            }
            return builtin(it->kind, node, name);
        }
        // A class that is not allowed and one that has no factory end in the same error.
        const auto factory = s.allowed.contains(name) ? KeyedClassRegistry::shared().factory(name) : std::nullopt;
        if (!factory) {
            s.fail(KeyedArchiveErrorCode::UnknownClass, *archivedName);
            return {};
        }
        // While the factory runs, the decode methods look up their keys in this dictionary. A
        // nested registered object pushes its own, and removing it afterwards gives the outer
        // factory its keys back.
        s.current.push_back(node);
        std::shared_ptr<KeyedCoding> object;
        // A standard exception becomes an ordinary failure, so the dictionary is still popped
        // below.
        try {
            object = (*factory)(m_coder);
        } catch (const std::exception& exception) {
            s.fail(KeyedArchiveErrorCode::DecodingFailed, QString::fromUtf8(exception.what()));
        }
        s.current.pop_back();
        // If the factory reported its own error before returning null, that one is kept and this
        // call changes nothing.
        if (!object)
            s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
        // An object returned after a failed field read is dropped too, since its fields may hold
        // default values.
        if (s.error)
            return {};
        return KeyedCoding::toVariant(std::move(object));
    }

    // Reads an array whose elements must all be UIDs, in stored order. Nothing is returned after
    // an error, so callers never see a partial list.
    std::optional<QVariantList> uidArray(plist_t node, const char* key)
    {
        plist_t array = plist_dict_get_item(node, key);
        if (!PLIST_IS_ARRAY(array)) {
            s.fail(KeyedArchiveErrorCode::WrongType, QString::fromLatin1(key));
            return std::nullopt;
        }
        QVariantList list;
        const std::vector<plist_t> elements = arrayElements(array);
        list.reserve(static_cast<qsizetype>(elements.size()));
        for (plist_t element : elements) {
            // The previous element may have failed; stopping here avoids walking the rest of a
            // long array for nothing.
            if (s.error)
                break;
            if (!PLIST_IS_UID(element)) {
                s.fail(KeyedArchiveErrorCode::WrongType, QString::fromLatin1(key));
                return std::nullopt;
            }
            uint64_t uid = 0;
            plist_get_uid_val(element, &uid);
            // nil has no place in a collection; NSNull stands for it.
            list.append(uid == 0 ? QVariant::fromValue(nullptr) : object(uid));
        }
        if (s.error)
            return std::nullopt;
        return list;
    }

    QVariant builtin(Builtin kind, plist_t node, const QString& name)
    {
        switch (kind) {
        case Builtin::Array: {
            auto list = uidArray(node, "NS.objects");
            return list ? QVariant(*list) : QVariant();
        }
        case Builtin::Dictionary: {
            // Keys and values lie in two parallel arrays: the first key belongs to the first
            // value, and so on. That is why differing lengths are refused below.
            auto keys = uidArray(node, "NS.keys");
            if (!keys)
                return {};
            auto values = uidArray(node, "NS.objects");
            if (!values)
                return {};
            if (keys->size() != values->size()) {
                s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
                return {};
            }
            // One key that is not text decides for the whole dictionary: the keys "a" and 5
            // together give a KeyedDictionary holding both.
            bool textKeys = true;
            for (const QVariant& key : *keys) {
                const int type = key.typeId();
                if (type == QMetaType::QString)
                    continue;
                textKeys = false;
                // Numbers (and dates, UUIDs...) are keys; collections and null are not.
                if (type == QMetaType::QVariantList || type == QMetaType::QVariantMap || type == QMetaType::Nullptr
                    || !key.isValid() || key.metaType() == QMetaType::fromType<KeyedDictionary>()) {
                    s.fail(KeyedArchiveErrorCode::WrongType, QStringLiteral("dictionary key"));
                    return {};
                }
            }
            if (!textKeys) {
                KeyedDictionary dictionary;
                dictionary.entries.reserve(static_cast<size_t>(keys->size()));
                for (qsizetype i = 0; i < keys->size(); ++i)
                    dictionary.entries.emplace_back(keys->at(i), values->at(i));
                return QVariant::fromValue(dictionary);
            }
            QVariantMap map;
            // The map sorts by key, and a repeated key keeps its last value. KeyedDictionary above
            // keeps the stored order and any repeats.
            for (qsizetype i = 0; i < keys->size(); ++i)
                map.insert(keys->at(i).toString(), values->at(i));
            return map;
        }
        case Builtin::String:
        case Builtin::Data: {
            plist_t item = plist_dict_get_item(node, kind == Builtin::String ? "NS.string" : "NS.data");
            const QVariant inner = item ? value(item) : QVariant();
            const int expected = kind == Builtin::String ? QMetaType::QString : QMetaType::QByteArray;
            // A missing entry leaves an invalid value, which fails this same comparison.
            if (inner.typeId() != expected) {
                s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
                return {};
            }
            return inner;
        }
        case Builtin::Date: {
            plist_t item = plist_dict_get_item(node, "NS.time");
            // Seconds relative to the reference date, negative for earlier dates. At the limit
            // below, 1e14 seconds are 1e17 milliseconds, well within 64 bits.
            const auto seconds = item ? realValue(value(item)) : std::nullopt;
            // QDateTime's range is far wider; this keeps the millisecond sum from overflowing.
            if (!seconds || !std::isfinite(*seconds) || std::abs(*seconds) > 1e14) {
                s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
                return {};
            }
            // Rounded to whole milliseconds: 1.5 seconds adds 1500 to the offset of the reference
            // date.
            return QDateTime::fromMSecsSinceEpoch(
                KeyedArchiveFormat::referenceDateOffsetMs + static_cast<qint64>(std::llround(*seconds * 1000)), QTimeZone::utc());
        }
        case Builtin::Uuid: {
            plist_t item = plist_dict_get_item(node, "NS.uuidbytes");
            // The bytes must be stored inline; a UID is not followed here. The length is checked
            // because fromRfc4122 gives a null UUID for anything but 16 bytes.
            if (!PLIST_IS_DATA(item) || dataValue(item).size() != 16) {
                s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
                return {};
            }
            return QUuid::fromRfc4122(dataValue(item));
        }
        case Builtin::Null:
            // A null pointer inside a valid QVariant keeps NSNull apart from the invalid QVariant
            // that means nil or absent.
            return QVariant::fromValue(nullptr);
        case Builtin::Url: {
            // Only absolute URLs: a base would make the text mean something else than it says.
            plist_t base = plist_dict_get_item(node, "NS.base");
            plist_t item = plist_dict_get_item(node, "NS.relative");
            const QVariant baseValue = base ? value(base) : QVariant();
            const QVariant inner = item ? value(item) : QVariant();
            // Strict mode refuses malformed text instead of repairing it. A text without a scheme,
            // such as "images/a.png", parses but is relative and is refused below.
            const QUrl url(inner.toString(), QUrl::StrictMode);
            if ((baseValue.isValid() && baseValue.typeId() != QMetaType::Nullptr) || inner.typeId() != QMetaType::QString
                || !url.isValid() || url.isRelative()) {
                s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
                return {};
            }
            return url;
        }
        case Builtin::Color:
            return color(node);
        case Builtin::IndexSet:
            return indexSet(node, name);
        }
        return {};
    }

    // Reads a non-negative integer. Booleans and reals are refused even when they are whole,
    // because only the integer type is accepted.
    std::optional<quint64> count(plist_t node, const char* key)
    {
        plist_t item = plist_dict_get_item(node, key);
        const QVariant number = item ? value(item) : QVariant();
        if (number.typeId() != QMetaType::LongLong || number.toLongLong() < 0)
            return std::nullopt;
        return static_cast<quint64>(number.toLongLong());
    }

    // {"NSRangeCount"} and, for one range, "NSLocation" and "NSLength"; for more, "NSRangeData" packing each
    // range's location and length. The packed ranges are bounded by the archive's size.
    QVariant indexSet(plist_t node, const QString& name)
    {
        // Where value() has already reported something more precise, that error stays.
        const auto fail = [&] {
            s.fail(KeyedArchiveErrorCode::DecodingFailed, name);
            return QVariant();
        };
        const auto rangeCount = count(node, "NSRangeCount");
        if (!rangeCount || s.error)
            return fail();
        std::vector<IndexSet::Range> ranges;
        // A count of zero enters neither branch and passes an empty list on to fromRanges.
        if (*rangeCount == 1) {
            const auto location = count(node, "NSLocation");
            const auto length = count(node, "NSLength");
            if (!location || !length)
                return fail();
            ranges.push_back({ *location, *length });
        } else if (*rangeCount > 1) {
            plist_t item = plist_dict_get_item(node, "NSRangeData");
            const QVariant data = item ? value(item) : QVariant();
            // Each range takes two bytes at least.
            if (data.typeId() != QMetaType::QByteArray
                || *rangeCount > static_cast<quint64>(data.toByteArray().size()) / 2)
                return fail();
            const QByteArray bytes = data.toByteArray();
            qsizetype offset = 0;
            // The test above bounds this allocation by data that is really present: ten bytes
            // allow a count of at most five.
            ranges.reserve(static_cast<std::size_t>(*rangeCount));
            for (quint64 i = 0; i < *rangeCount; ++i) {
                // Both reads advance the same offset, so the location must come before the length.
                // The bytes 05 03 0A 01 with a count of 2 give the ranges {5, 3} and {10, 1}.
                const auto location = readVarint(bytes, offset);
                const auto length = location ? readVarint(bytes, offset) : std::nullopt;
                if (!length)
                    return fail();
                ranges.push_back({ *location, *length });
            }
            // Leftover bytes mean that the count and the data disagree.
            if (offset != bytes.size())
                return fail();
        }
        const auto set = IndexSet::fromRanges(ranges);
        if (!set)
            return fail();
        return QVariant::fromValue(*set);
    }

    QVariant color(plist_t node)
    {
        plist_t space = plist_dict_get_item(node, "NSColorSpace");
        // Stays 0 when the entry is missing or not an integer, which matches no supported space
        // and so fails at the end.
        uint64_t colorSpace = 0;
        if (PLIST_IS_UINT(space))
            plist_get_uint_val(space, &colorSpace);
        // 1 calibrated and 2 device RGB; 3 calibrated and 4 device white.
        const bool rgb = colorSpace == 1 || colorSpace == 2;
        const bool white = colorSpace == 3 || colorSpace == 4;
        // For an unsupported space this looks up "NSWhite" as well, but the next condition then
        // ignores the result.
        plist_t components = plist_dict_get_item(node, rgb ? "NSRGB" : "NSWhite");
        if ((rgb || white) && PLIST_IS_DATA(components)) {
            // Three numbers plus alpha for RGB, one plus alpha for white. The white text "0.5"
            // becomes red, green and blue 0.5 with alpha 1.
            if (auto values = colorComponents(dataValue(components), rgb ? 3 : 1)) {
                if (rgb)
                    return QColor::fromRgbF((*values)[0], (*values)[1], (*values)[2], (*values)[3]);
                return QColor::fromRgbF((*values)[0], (*values)[0], (*values)[0], (*values)[1]);
            }
        }
        // Unsupported spaces, missing components and unreadable numbers all arrive here.
        s.fail(KeyedArchiveErrorCode::DecodingFailed, QStringLiteral("NSColor in colour space %1").arg(colorSpace));
        return {};
    }

    // Both are borrowed. A reader is made for a single call and then discarded, so all progress is
    // kept in the state.
    KeyedUnarchiver& m_coder;
    KeyedUnarchiver::State& s;
};

// Reads a whole archive or returns its first error; a partly read result is never handed out. The
// coder it creates lives for this call only, so a factory must not keep the reference it is given.
Expected<QVariant, KeyedArchiveError> KeyedUnarchiver::unarchivedObject(
    const QByteArray& data, const ClassNames& allowedClasses)
{
    // Checked before parsing, so an oversized input costs no more than this comparison.
    if (data.size() > maximumArchiveSize)
        return KeyedArchiveError(KeyedArchiveErrorCode::TooLarge);
    PropertyList::Format format {};
    auto root = PropertyList::readNode(data, &format);
    if (!root)
        return KeyedArchiveError(KeyedArchiveErrorCode::NotAnArchive, root.error().localizedDescription());
    // Borrowed from root, which is moved into the state further down.
    plist_t top = root->get();
    // Depth is bounded by readNode.
    if (format == PropertyList::Format::Xml)
        convertXmlReferences(top);
    // These lookups may run before top is known to be a dictionary, since libplist answers null
    // for other nodes; the combined check then refuses it.
    plist_t archiver = plist_dict_get_item(top, "$archiver");
    plist_t version = plist_dict_get_item(top, "$version");
    plist_t objects = plist_dict_get_item(top, "$objects");
    plist_t topDict = plist_dict_get_item(top, "$top");
    if (!PLIST_IS_DICT(top) || !PLIST_IS_STRING(archiver) || stringValue(archiver) != QLatin1String("NSKeyedArchiver")
        || !PLIST_IS_UINT(version) || !PLIST_IS_ARRAY(objects) || !PLIST_IS_DICT(topDict)
        || plist_array_get_size(objects) == 0)
        return KeyedArchiveError(KeyedArchiveErrorCode::NotAnArchive);
    // Only the entry named "root" is read; other entries of "$top" are ignored.
    plist_t rootReference = plist_dict_get_item(topDict, "root");
    if (!PLIST_IS_UID(rootReference))
        return KeyedArchiveError(KeyedArchiveErrorCode::NotAnArchive, QStringLiteral("no root object"));

    KeyedUnarchiver coder;
    State& s = *coder.d;
    s.objects = objects;
    // Must follow the conversion of XML references, which frees and replaces nodes; pointers
    // collected earlier could dangle.
    s.objectNodes = arrayElements(objects);
    s.objectCount = s.objectNodes.size();
    s.allowed = allowedClasses;
    // Sized once for the whole table, so that a checked UID can index decoded and status directly.
    s.decoded.resize(s.objectCount);
    s.status.assign(s.objectCount, 0);
    // Keeps the tree alive while the factories read from it.
    s.root = std::move(*root);
    uint64_t uid = 0;
    plist_get_uid_val(rootReference, &uid);
    // Without this check object() would return an empty value without an error, and a nil root
    // would look like success.
    if (uid == 0)
        return KeyedArchiveError(KeyedArchiveErrorCode::NotAnArchive, QStringLiteral("nil root object"));
    QVariant value = KeyedUnarchiverReader(coder, s).object(uid);
    if (s.error)
        return *s.error;
    return value;
}

// Searches the innermost object being read, under the escaped form of the key. Outside a factory
// call there is no such object and the result is null.
void* KeyedUnarchiver::item(const QString& key) const
{
    if (d->current.empty())
        return nullptr;
    return plist_dict_get_item(d->current.back(), KeyedArchiveFormat::escapedKey(key).constData());
}

// Also true for a key that holds nil, for which decodeObject returns an invalid value. This is how
// a factory tells nil from a missing key.
bool KeyedUnarchiver::containsValue(const QString& key) const
{
    return item(key) != nullptr;
}

// An absent key, a stored nil and an earlier failure all give an invalid value; of these only the
// failure is an error.
QVariant KeyedUnarchiver::decodeObject(const QString& key)
{
    plist_t node = item(key);
    if (!node || d->error)
        return {};
    return KeyedUnarchiverReader(*this, *d).value(node);
}

namespace {

std::optional<double> numberOf(const QVariant& value)
{
    return realValue(value);
}

} // namespace

// Absent or nil reads as false without an error. Any number other than zero is true, 0.5 included,
// while text is a wrong type.
bool KeyedUnarchiver::decodeBool(const QString& key)
{
    const QVariant value = decodeObject(key);
    if (!value.isValid())
        return false;
    const auto number = numberOf(value);
    if (!number) {
        failWrongType(key);
        return false;
    }
    return *number != 0;
}

qint64 KeyedUnarchiver::decodeInt(const QString& key)
{
    const QVariant value = decodeObject(key);
    if (!value.isValid())
        return 0;
    // Integers are returned directly, because a double cannot hold them all: 9007199254740993
    // would come back as 9007199254740992.
    if (value.typeId() == QMetaType::LongLong)
        return value.toLongLong();
    // The comparison below is negated because NaN compares false with everything, so it is refused
    // as well. The bound lies just under 2^63, about 9.223e18, beyond which the cast would be
    // undefined.
    const auto number = numberOf(value);
    // Reals truncate, as the platform's coder does; NaN and out-of-range values are refused.
    if (!number || !(std::abs(*number) < 9.2e18)) {
        failWrongType(key);
        return 0;
    }
    // The fraction is dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
    return static_cast<qint64>(*number);
}

// Integers and booleans are accepted too. Integers beyond 2^53 may be rounded to the nearest
// double.
double KeyedUnarchiver::decodeDouble(const QString& key)
{
    const QVariant value = decodeObject(key);
    if (!value.isValid())
        return 0;
    const auto number = numberOf(value);
    if (!number) {
        failWrongType(key);
        return 0;
    }
    return *number;
}

// Follows the rules of decodeDouble for absent keys and wrong types, then narrows the result.
float KeyedUnarchiver::decodeFloat(const QString& key)
{
    return static_cast<float>(decodeDouble(key));
}

QByteArray KeyedUnarchiver::decodeBytes(const QString& key)
{
    return decodeTyped<QByteArray>(key);
}

QString KeyedUnarchiver::decodeString(const QString& key)
{
    return decodeTyped<QString>(key);
}

QDateTime KeyedUnarchiver::decodeDate(const QString& key)
{
    return decodeTyped<QDateTime>(key);
}

QUuid KeyedUnarchiver::decodeUuid(const QString& key)
{
    return decodeTyped<QUuid>(key);
}

QColor KeyedUnarchiver::decodeColor(const QString& key)
{
    return decodeTyped<QColor>(key);
}

// Rectangles are stored as text. A null text gives an empty rectangle without an error, whereas a
// text that does not parse, an empty one included, is a wrong type.
QRectF KeyedUnarchiver::decodeRect(const QString& key)
{
    const QString text = decodeString(key);
    if (text.isNull())
        return {};
    const auto rect = rectFromString(text);
    if (!rect)
        failWrongType(key);
    return rect.value_or(QRectF());
}

// Treats null and malformed text as decodeRect does, with the two-number form.
QPointF KeyedUnarchiver::decodePoint(const QString& key)
{
    const QString text = decodeString(key);
    if (text.isNull())
        return {};
    const auto point = pointFromString(text);
    if (!point)
        failWrongType(key);
    return point.value_or(QPointF());
}

// Records the error but does not interrupt the factory, which should return nullptr next. An error
// recorded earlier is kept instead of this message.
void KeyedUnarchiver::failWithError(const QString& message)
{
    d->fail(KeyedArchiveErrorCode::DecodingFailed, message);
}

// Lets a factory stop early, for example in a loop over many fields, instead of carrying on with
// default values.
bool KeyedUnarchiver::hasFailed() const
{
    return d->error.has_value();
}

// The key that was asked for becomes the detail of the error.
void KeyedUnarchiver::failWrongType(const QString& key)
{
    d->fail(KeyedArchiveErrorCode::WrongType, key);
}

namespace {

// Converts the capture groups 1 to count, so the pattern must have at least that many. One bad
// number refuses the whole text.
std::optional<QList<double>> numbersIn(const QString& text, const QRegularExpression& pattern, int count)
{
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QList<double> numbers;
    for (int i = 1; i <= count; ++i) {
        bool ok = false;
        const double number = match.captured(i).toDouble(&ok);
        if (!ok || !std::isfinite(number))
            return std::nullopt;
        numbers.append(number);
    }
    return numbers;
}

} // namespace

// Origin first, then size: "{{10, 20}, {300, 40.5}}" gives x 10, y 20, width 300 and height 40.5.
// A negative size is passed on unchanged.
std::optional<QRectF> KeyedUnarchiver::rectFromString(const QString& text)
{
    // Compiled once and reused. The anchors at both ends refuse text before or after the braces.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*,\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*\}\s*$)"));
    const auto numbers = numbersIn(text, pattern, 4);
    if (!numbers)
        return std::nullopt;
    return QRectF((*numbers)[0], (*numbers)[1], (*numbers)[2], (*numbers)[3]);
}

// "{3, -4.5}" gives x 3 and y -4.5. A rectangle's text does not match, since the groups exclude
// braces.
std::optional<QPointF> KeyedUnarchiver::pointFromString(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^\s*\{\s*([^,{}\s]+)\s*,\s*([^,{}\s]+)\s*\}\s*$)"));
    const auto numbers = numbersIn(text, pattern, 2);
    if (!numbers)
        return std::nullopt;
    return QPointF((*numbers)[0], (*numbers)[1]);
}
