/*
 * Builds a keyed archive as a flat table of objects that refer to each other by UID, then writes
 * it as a binary property list. encodeObject turns a value into table entries by recursion and
 * stores the UID in the current container, while the scalar calls write straight into that
 * container. A coded object is given its own dictionary as the container and calls back into the
 * same archiver. All of this shares one State, where the first error stops further writing.
 * finishEncoding reports that error or hands over the table, and must be called once, last.
 */
#include "platform/KeyedArchiver.h"

#include "platform/IndexSet.h"
#include "platform/KeyedArchiveFormat.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedDictionary.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"

#include <QHash>
#include <QLocale>
#include <QRgba64>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <plist/plist.h>

#include <optional>

namespace {

// The shortest text that reads back as the same double: 10.0 gives "10" and 0.1 gives "0.1".
QString number(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Scales 0 to 65535 onto 0 to 1 with at most ten significant digits: 65535 gives "1" and 32896
// gives "0.5019607843".
QByteArray colorComponent(quint16 value)
{
    return QByteArray::number(value / 65535.0, 'g', 10);
}

// Seven bits a byte, lowest first, the high bit set on every byte but the last.
void appendVarint(QByteArray& bytes, quint64 value)
{
    // For 300 the low seven bits are 0x2C, written as 0xAC with the high bit set; the remaining 2
    // ends the number as 0x02. Zero skips the loop and still takes one byte.
    while (value >= 0x80) {
        bytes.append(static_cast<char>((value & 0x7f) | 0x80));
        value >>= 7;
    }
    bytes.append(static_cast<char>(value));
}

} // namespace

// What the nested encode calls share. An entry's position in objects is its UID, so entries are
// only appended, never removed or reordered, until the archive is finished. The last element of
// containers is the dictionary now being filled; the first is the top-level one.
struct KeyedArchiver::State {
    PropertyList::Node top { plist_new_dict() };
    std::vector<PropertyList::Node> objects;
    std::vector<plist_t> containers; // the dictionary that `encode` writes into
    QHash<const KeyedCoding*, quint64> objectUids;
    // The objects written, held until the archive is done: an object made for one encode call and gone after it
    // must not lend its address, and with it its place in the archive, to a later one.
    std::vector<std::shared_ptr<KeyedCoding>> written;
    // Objects whose encodeWithCoder is running now. Meeting one of them again means a cycle, while
    // an object that is in objectUids alone is merely shared.
    QSet<const KeyedCoding*> inProgress;
    QHash<QString, quint64> stringUids;
    QHash<QString, quint64> classUids;
    std::optional<KeyedArchiveError> error;
    // Lives here and not in a local variable, so that it keeps counting when an object's
    // encodeWithCoder enters encodeObject again.
    int depth = 0;
    bool finished = false;

    State()
    {
        // Takes position 0, which makes UID 0 mean nil; the first real object gets UID 1.
        objects.emplace_back(plist_new_string("$null"));
        containers.push_back(top.get());
    }

    // Takes over the node and returns its position, which is its UID from then on.
    quint64 append(plist_t node)
    {
        objects.emplace_back(node);
        return objects.size() - 1;
    }

    void fail(KeyedArchiveErrorCode code, const QString& detail)
    {
        // Later failures are often consequences of the first, so the first is the one kept.
        if (!error)
            error = KeyedArchiveError(code, detail);
    }

    // Writes one class description for each archived name and reuses its UID afterwards, so the
    // hierarchy given at the first use of a name is the one that is stored. Both the class and its
    // ancestors go through the registry's renaming.
    quint64 classUid(const QString& className, const QStringList& hierarchy)
    {
        auto& registry = KeyedClassRegistry::shared();
        const QString name = registry.archivedName(className);
        if (auto it = classUids.constFind(name); it != classUids.constEnd())
            return *it;
        plist_t description = plist_new_dict();
        plist_dict_set_item(description, "$classname", plist_new_string(name.toUtf8().constData()));
        plist_t classes = plist_new_array();
        for (const QString& entry : hierarchy)
            plist_array_append_item(classes, plist_new_string(registry.archivedName(entry).toUtf8().constData()));
        plist_dict_set_item(description, "$classes", classes);
        const quint64 uid = append(description);
        classUids.insert(name, uid);
        return uid;
    }

    // For "NSDate" with no superclasses the stored hierarchy is NSDate, NSObject.
    quint64 foundationClassUid(const char* name, std::initializer_list<const char*> superclasses)
    {
        QStringList hierarchy { QString::fromLatin1(name) };
        for (const char* superclass : superclasses)
            hierarchy.append(QString::fromLatin1(superclass));
        hierarchy.append(QStringLiteral("NSObject"));
        return classUid(QString::fromLatin1(name), hierarchy);
    }

    // An object dictionary: reserves its UID before its contents, as readers expect the
    // container before what it holds; the class description comes last.
    template <typename Fill>
    quint64 object(const char* className, std::initializer_list<const char*> superclasses, Fill fill)
    {
        const quint64 uid = append(plist_new_dict());
        // The handle is fetched before fill runs because fill may append further objects and make
        // the vector reallocate. That moves the wrappers, while the node behind the handle stays
        // where it is.
        plist_t dict = objects[uid].get();
        fill(dict);
        plist_dict_set_item(dict, "$class", plist_new_uid(foundationClassUid(className, superclasses)));
        return uid;
    }
};

KeyedArchiver::KeyedArchiver()
    : d(std::make_unique<State>())
{
}

// Defined here because the unique_ptr needs the complete State to delete it, and the header only
// declares that type.
KeyedArchiver::~KeyedArchiver() = default;

Expected<QByteArray, KeyedArchiveError> KeyedArchiver::archivedData(const QVariant& rootObject)
{
    KeyedArchiver archiver;
    // encodeObject returns nothing; a failure in it is kept in the state and comes out of
    // finishEncoding.
    archiver.encodeObject(QString::fromLatin1(rootKey), rootObject);
    return archiver.finishEncoding();
}

Expected<QByteArray, KeyedArchiveError> KeyedArchiver::finishEncoding()
{
    // A second call has nothing left to write, since the first gave its nodes away. If the first
    // call had already failed, its error is returned again.
    if (d->finished)
        d->fail(KeyedArchiveErrorCode::EncodingFailed, QStringLiteral("finished twice"));
    d->finished = true;
    if (d->error)
        return *d->error;
    PropertyList::Node root(plist_new_dict());
    plist_dict_set_item(root.get(), "$version", plist_new_uint(100000));
    plist_dict_set_item(root.get(), "$archiver", plist_new_string("NSKeyedArchiver"));
    // From here the root owns the top dictionary, but containers still holds the bare handle. The
    // finished flag is what keeps later encode calls from writing through it.
    plist_dict_set_item(root.get(), "$top", d->top.release());
    plist_t objects = plist_new_array();
    // Appended in table order, so that each array index equals the UID handed out earlier.
    for (auto& node : d->objects)
        plist_array_append_item(objects, node.release());
    d->objects.clear();
    plist_dict_set_item(root.get(), "$objects", objects);
    auto data = PropertyList::writeNode(root.get(), PropertyList::Format::Binary);
    if (!data)
        return KeyedArchiveError(KeyedArchiveErrorCode::EncodingFailed, data.error().localizedDescription());
    return *data;
}

void KeyedArchiver::encode(const QString& key, bool value)
{
    // After a failure or after finishing, the encode calls do nothing, so callers need not check
    // for errors between them.
    if (!d->error && !d->finished)
        plist_dict_set_item(d->containers.back(), KeyedArchiveFormat::escapedKey(key).constData(), plist_new_bool(value ? 1 : 0));
}

void KeyedArchiver::encodeInteger(const QString& key, qint64 value)
{
    if (!d->error && !d->finished)
        plist_dict_set_item(
            d->containers.back(), KeyedArchiveFormat::escapedKey(key).constData(), plist_new_uint(static_cast<uint64_t>(value)));
}

void KeyedArchiver::encodeUnsignedInteger(const QString& key, quint64 value)
{
    // Binary property lists hold signed 64-bit integers; larger values would read back negative.
    if (value > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
        // The largest accepted value is 2^63 - 1; from 2^63 on the whole archive fails, with the
        // key as the detail.
        d->fail(KeyedArchiveErrorCode::EncodingFailed, key);
        return;
    }
    encodeInteger(key, static_cast<qint64>(value));
}

void KeyedArchiver::encode(const QString& key, double value)
{
    if (!d->error && !d->finished)
        plist_dict_set_item(d->containers.back(), KeyedArchiveFormat::escapedKey(key).constData(), plist_new_real(value));
}

void KeyedArchiver::encode(const QString& key, float value)
{
    // Widening is exact but shows the float's own rounding: 0.1f is stored as about 0.10000000149.
    encode(key, static_cast<double>(value));
}

void KeyedArchiver::encodeBytes(const QString& key, const QByteArray& bytes)
{
    if (!d->error && !d->finished)
        plist_dict_set_item(d->containers.back(), KeyedArchiveFormat::escapedKey(key).constData(),
            plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size())));
}

void KeyedArchiver::failWithError(const QString& message)
{
    d->fail(KeyedArchiveErrorCode::EncodingFailed, message);
}

bool KeyedArchiver::hasFailed() const
{
    return d->error.has_value();
}

// Can be entered again while it runs: encodeValue calls an object's encodeWithCoder, which calls
// encodeObject for its members. Each such call writes into the container on top of the stack, so
// pushes and pops must balance before the UID is stored at the end.
void KeyedArchiver::encodeObject(const QString& key, const QVariant& object)
{
    if (d->error || d->finished)
        return;
    State& s = *d;
    // Writes one value into "$objects" and returns its UID; 0 is nil.
    auto encodeValue = [this, &s](const QVariant& value, bool inCollection, auto& self) -> quint64 {
        // Once something has failed, the recursion unwinds quickly. The zeros returned on the way
        // do no harm, because finishEncoding returns the error and not the table.
        if (s.error)
            return 0;
        // Lowers the depth again on every return path. The pre-increment yields the counter
        // itself, so the guard's reference is bound to the shared depth and not to a copy.
        struct DepthGuard {
            int& depth;
            ~DepthGuard() { --depth; }
        } guard { ++s.depth };
        // Uses the unarchiver's own limit, so that nesting beyond it is refused at writing time.
        if (s.depth > KeyedUnarchiver::maximumDepth) {
            s.fail(KeyedArchiveErrorCode::TooLarge, QString());
            return 0;
        }
        const int type = value.typeId();
        // An explicit nullptr becomes NSNull everywhere, but an invalid value does so only inside
        // a collection, where it has to hold its place. Every NSNull is a new entry and is not
        // shared.
        if (!value.isValid() || type == QMetaType::Nullptr) {
            if (!value.isValid() && !inCollection)
                return 0;
            return s.object("NSNull", {}, [](plist_t) {});
        }
        // Registered types get their ids at run time, so they are compared by meta type here and
        // cannot be case labels in the switch below.
        if (value.metaType() == QMetaType::fromType<std::shared_ptr<KeyedCoding>>()) {
            const auto object = value.value<std::shared_ptr<KeyedCoding>>();
            if (!object)
                return inCollection ? s.object("NSNull", {}, [](plist_t) {}) : 0;
            // Must come before the lookup of known UIDs: an object being written already has one,
            // and the lookup would accept the cycle as an ordinary shared reference.
            if (s.inProgress.contains(object.get())) {
                s.fail(KeyedArchiveErrorCode::EncodingFailed,
                    QStringLiteral("%1 contains itself").arg(object->keyedClassName()));
                return 0;
            }
            if (auto it = s.objectUids.constFind(object.get()); it != s.objectUids.constEnd())
                return *it;
            const quint64 uid = s.append(plist_new_dict());
            plist_t dict = s.objects[uid].get();
            s.objectUids.insert(object.get(), uid);
            s.written.push_back(object);
            s.inProgress.insert(object.get());
            // Sends the encode calls made by encodeWithCoder into this object's dictionary.
            s.containers.push_back(dict);
            // An exception is turned into an archive error here, so that the container is still
            // popped and the in-progress mark removed below.
            try {
                object->encodeWithCoder(*this);
            } catch (const std::exception& exception) {
                s.fail(KeyedArchiveErrorCode::EncodingFailed, QString::fromUtf8(exception.what()));
            }
            s.containers.pop_back();
            s.inProgress.remove(object.get());
            plist_dict_set_item(
                dict, "$class", plist_new_uid(s.classUid(object->keyedClassName(), object->keyedClassHierarchy())));
            return uid;
        }
        if (value.metaType() == QMetaType::fromType<IndexSet>()) {
            // One range inline, more as their packed form.
            const IndexSet set = value.value<IndexSet>();
            const auto& ranges = set.ranges();
            // The ranges (3, length 2) and (300, length 1) are packed as the bytes 03 02 AC 02 01.
            QByteArray packed;
            if (ranges.size() > 1) {
                for (const IndexSet::Range& range : ranges) {
                    appendVarint(packed, range.location);
                    appendVarint(packed, range.length);
                }
            }
            return s.object("NSIndexSet", {}, [&](plist_t dict) {
                // An empty set stores only the count 0. The packed form is a data object of its
                // own, referred to by UID.
                plist_dict_set_item(dict, "NSRangeCount", plist_new_uint(ranges.size()));
                if (ranges.size() == 1) {
                    plist_dict_set_item(dict, "NSLocation", plist_new_uint(ranges.front().location));
                    plist_dict_set_item(dict, "NSLength", plist_new_uint(ranges.front().length));
                } else if (ranges.size() > 1) {
                    plist_dict_set_item(dict, "NSRangeData", plist_new_uid(self(QVariant(packed), false, self)));
                }
            });
        }
        if (value.metaType() == QMetaType::fromType<KeyedDictionary>()) {
            const KeyedDictionary dictionary = value.value<KeyedDictionary>();
            return s.object("NSDictionary", {}, [&](plist_t dict) {
                // Keys and values are two parallel arrays matched by index, so both loops must
                // walk the entries in the same order.
                plist_t keys = plist_new_array();
                for (const auto& entry : dictionary.entries)
                    plist_array_append_item(keys, plist_new_uid(self(entry.first, true, self)));
                plist_dict_set_item(dict, "NS.keys", keys);
                plist_t values = plist_new_array();
                for (const auto& entry : dictionary.entries)
                    plist_array_append_item(values, plist_new_uid(self(entry.second, true, self)));
                plist_dict_set_item(dict, "NS.objects", values);
            });
        }
        switch (type) {
        case QMetaType::QString: {
            const QString text = value.toString();
            // Equal texts share one entry, including the text forms of rectangles, points and
            // URLs. Numbers and data get a new entry each time.
            if (auto it = s.stringUids.constFind(text); it != s.stringUids.constEnd())
                return *it;
            const quint64 uid = s.append(plist_new_string(text.toUtf8().constData()));
            s.stringUids.insert(text, uid);
            return uid;
        }
        case QMetaType::Bool:
            return s.append(plist_new_bool(value.toBool() ? 1 : 0));
        case QMetaType::Char:
        case QMetaType::SChar:
        case QMetaType::UChar:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
            return s.append(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
        case QMetaType::ULong:
        case QMetaType::ULongLong:
            if (value.toULongLong() > static_cast<quint64>(std::numeric_limits<qint64>::max())) {
                s.fail(KeyedArchiveErrorCode::EncodingFailed, QStringLiteral("integer out of range"));
                return 0;
            }
            return s.append(plist_new_uint(value.toULongLong()));
        case QMetaType::Float:
        case QMetaType::Double:
            return s.append(plist_new_real(value.toDouble()));
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            return s.append(plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size())));
        }
        case QMetaType::QDateTime: {
            const QDateTime date = value.toDateTime();
            // An invalid date fails the archive, unlike an invalid colour, which is written as nil
            // or NSNull.
            if (!date.isValid()) {
                s.fail(KeyedArchiveErrorCode::EncodingFailed, QStringLiteral("invalid date"));
                return 0;
            }
            // Half past the first second of 2001 UTC gives 1.5; earlier dates come out negative.
            const double seconds = (date.toMSecsSinceEpoch() - KeyedArchiveFormat::referenceDateOffsetMs) / 1000.0;
            return s.object(
                "NSDate", {}, [&](plist_t dict) { plist_dict_set_item(dict, "NS.time", plist_new_real(seconds)); });
        }
        case QMetaType::QUuid: {
            const QByteArray bytes = value.toUuid().toRfc4122();
            return s.object("NSUUID", {}, [&](plist_t dict) {
                plist_dict_set_item(dict, "NS.uuidbytes", plist_new_data(bytes.constData(), bytes.size()));
            });
        }
        case QMetaType::QUrl: {
            // An absolute URL: no base, the whole text as the relative part, as the platform's URL writes it.
            const QString text = value.toUrl().toString(QUrl::FullyEncoded);
            // Encoded before the NSURL object is reserved, so a new text gets a lower UID than the
            // URL that refers to it.
            const quint64 relative = self(QVariant(text), true, self);
            return s.object("NSURL", {}, [&](plist_t dict) {
                plist_dict_set_item(dict, "NS.base", plist_new_uid(0));
                plist_dict_set_item(dict, "NS.relative", plist_new_uid(relative));
            });
        }
        case QMetaType::QColor: {
            const QColor color = value.value<QColor>();
            if (!color.isValid())
                return inCollection ? s.object("NSNull", {}, [](plist_t) {}) : 0;
            // Colours given in another model, such as HSV, are converted to RGB first. Opaque red
            // becomes "1 0 0 1" and, with its NUL, eight bytes.
            const QRgba64 rgba = color.toRgb().rgba64();
            // Device RGB, components as "r g b a" text with a trailing NUL, as the platform's colour writes them.
            QByteArray text = colorComponent(rgba.red()) + ' ' + colorComponent(rgba.green()) + ' '
                + colorComponent(rgba.blue()) + ' ' + colorComponent(rgba.alpha());
            text.append('\0');
            return s.object("NSColor", {}, [&](plist_t dict) {
                plist_dict_set_item(dict, "NSColorSpace", plist_new_uint(2));
                plist_dict_set_item(dict, "NSRGB", plist_new_data(text.constData(), text.size()));
            });
        }
        case QMetaType::QRectF:
        case QMetaType::QRect: {
            // A rectangle at the origin, 10 wide and 20.5 high, becomes the string "{{0, 0}, {10,
            // 20.5}}"; integer rectangles take the same path.
            const QRectF rect = value.toRectF();
            return self(
                QVariant(QStringLiteral("{{%1, %2}, {%3, %4}}")
                             .arg(number(rect.x()), number(rect.y()), number(rect.width()), number(rect.height()))),
                inCollection, self);
        }
        case QMetaType::QPointF:
        case QMetaType::QPoint: {
            const QPointF point = value.toPointF();
            return self(
                QVariant(QStringLiteral("{%1, %2}").arg(number(point.x()), number(point.y()))), inCollection, self);
        }
        case QMetaType::QStringList:
        case QMetaType::QVariantList: {
            const QVariantList list = value.toList();
            return s.object("NSArray", {}, [&](plist_t dict) {
                plist_t uids = plist_new_array();
                for (const QVariant& element : list)
                    plist_array_append_item(uids, plist_new_uid(self(element, true, self)));
                plist_dict_set_item(dict, "NS.objects", uids);
            });
        }
        case QMetaType::QVariantMap:
        case QMetaType::QVariantHash: {
            // A hash is turned into a map as well, so its keys are written in sorted order and not
            // in the hash's own, which can differ between runs.
            const QVariantMap map = value.toMap();
            return s.object("NSDictionary", {}, [&](plist_t dict) {
                plist_t keys = plist_new_array();
                for (auto it = map.begin(); it != map.end(); ++it)
                    plist_array_append_item(keys, plist_new_uid(self(QVariant(it.key()), true, self)));
                plist_dict_set_item(dict, "NS.keys", keys);
                plist_t values = plist_new_array();
                for (auto it = map.begin(); it != map.end(); ++it)
                    plist_array_append_item(values, plist_new_uid(self(it.value(), true, self)));
                plist_dict_set_item(dict, "NS.objects", values);
            });
        }
        default:
            // The detail names the type that was refused.
            s.fail(KeyedArchiveErrorCode::EncodingFailed,
                QStringLiteral("a value of type %1").arg(QString::fromLatin1(value.typeName())));
            return 0;
        }
    };
    const quint64 uid = encodeValue(object, false, encodeValue);
    // The error is tested again because encoding the value may have failed. A nil value still
    // writes its key, with UID 0.
    if (!d->error)
        plist_dict_set_item(d->containers.back(), KeyedArchiveFormat::escapedKey(key).constData(), plist_new_uid(uid));
}
