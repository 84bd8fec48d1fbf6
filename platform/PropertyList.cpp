/*
 * Converts between property-list bytes, libplist trees and QVariant values. Reading passes through
 * parseNode, which limits the size and runs a validator for the detected format before libplist
 * sees a byte; toVariant then copies the tree into Qt types. Writing runs the other way:
 * fromVariant builds a tree and writeNode serializes it. Trees are held in Node, whose deleter
 * frees the whole tree, while buffers that libplist hands out are freed where they are copied. The
 * same depth limit applies to validation and to both recursive conversions.
 */
#include "platform/PropertyList.h"

#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Seconds between the Unix epoch and the property-list epoch (2001-01-01 UTC).
constexpr qint64 referenceDateOffset = 978307200;

using ReadFailure = PropertyList::ReadFailure;

Error tooLargeError()
{
    return Error(localized("The property list is too large or too deeply nested.", "error reading a settings file"));
}

// The reason as the reader's parts give it, some with a full stop of their own ("Premature end of document."): put in
// a sentence, it carries none.
ReadFailure damaged(const QString& detail)
{
    // Trims first, so that a full stop followed by a line break is found too; the loop also
    // removes several in a row.
    QString reason = detail.trimmed();
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    return { reason,
        Error(localized("The property list is damaged (%@).", "error reading a settings or archive file", reason)) };
}

ReadFailure tooLarge()
{
    return { localized("it is too large or too deeply nested", "why a property list was not read"), tooLargeError() };
}

// Reads the most significant byte first: 01 02 gives 1 * 256 + 2 = 258. The size may be at most 8,
// or the upper bytes are shifted out; callers check that the range lies inside the data.
quint64 readBigEndian(const uchar* bytes, int size)
{
    quint64 value = 0;
    for (int i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Checks a binary property list before libplist parses it: every reachable object lies inside the
// object area, every reference is in range, nothing contains itself, and the tree that shared
// references expand to stays within the depth and node limits.
class BinaryValidator {
public:
    // Keeps a pointer into the data without copying it, so the bytes must outlive the validator.
    explicit BinaryValidator(const QByteArray& data)
        : m_bytes(reinterpret_cast<const uchar*>(data.constData()))
        , m_size(static_cast<quint64>(data.size()))
    {
    }

    // Checks the frame of the file before following any object, since walk and parse rely on the
    // sizes and offsets accepted here. An empty result means the list passed.
    std::optional<ReadFailure> validate()
    {
        constexpr quint64 headerSize = 8;
        constexpr quint64 trailerSize = 32;
        if (m_size < headerSize + trailerSize + 1 || std::memcmp(m_bytes, "bplist00", headerSize) != 0)
            return damaged(QStringLiteral("header"));
        const uchar* trailer = m_bytes + m_size - trailerSize;
        m_offsetSize = trailer[6];
        m_referenceSize = trailer[7];
        m_objectCount = readBigEndian(trailer + 8, 8);
        const quint64 top = readBigEndian(trailer + 16, 8);
        m_tableOffset = readBigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_referenceSize < 1 || m_referenceSize > 8)
            return damaged(QStringLiteral("trailer"));
        const quint64 tableEnd = m_size - trailerSize;
        // The table offset is compared with tableEnd first, so the subtraction cannot wrap below
        // zero. Dividing the room by the entry size, rather than multiplying the count, keeps a
        // huge count from overflowing. It also bounds the two vectors allocated below by the size
        // of the file.
        if (m_tableOffset < headerSize || m_tableOffset > tableEnd || m_objectCount == 0
            || m_objectCount > (tableEnd - m_tableOffset) / m_offsetSize || top >= m_objectCount)
            return damaged(QStringLiteral("offset table"));
        // One-byte references can name 256 objects, so a count of 300 with that size is refused.
        // Size 8 is left out because shifting a 64-bit value by 64 is undefined.
        if (m_referenceSize < 8 && m_objectCount > (quint64(1) << (8 * m_referenceSize)))
            return damaged(QStringLiteral("reference size"));
        m_state.assign(m_objectCount, Unvisited);
        m_nodeCounts.assign(m_objectCount, 0);
        return walk(top);
    }

private:
    // Unvisited objects have not been parsed, OnStack ones are ancestors of the current object or
    // the object itself, and Done ones have a final entry in m_nodeCounts.
    enum State : uchar { Unvisited, OnStack, Done };
    // What the walk needs of a parsed object. Scalars keep the zero defaults and so finish at
    // once; for a dictionary referenceCount covers keys and values together.
    struct Object {
        quint64 referencesOffset = 0;
        quint64 referenceCount = 0;
        bool isDictionary = false;
    };
    // One level of the walk: next is the reference to follow, and nodes counts the expanded tree
    // so far, starting at 1 for the object itself.
    struct Frame {
        quint64 index;
        Object object;
        quint64 next = 0;
        qint64 nodes = 1;
    };

    // Depth-first walk with a stack of its own, so nesting in the data does not use up the call
    // stack. Each object is parsed once; a later reference to it adds its stored count. Objects
    // that the top one does not reach are not examined.
    std::optional<ReadFailure> walk(quint64 top)
    {
        std::vector<Frame> stack;
        auto push = [&](quint64 index) -> std::optional<ReadFailure> {
            // The top object takes the first of the 256 places, so the 257th nested level is
            // refused.
            if (stack.size() >= static_cast<size_t>(PropertyList::maximumDepth))
                return tooLarge();
            auto object = parse(index);
            if (!object)
                return damaged(QStringLiteral("object %1").arg(index));
            m_state[index] = OnStack;
            stack.push_back({ index, *object });
            return std::nullopt;
        };
        if (auto error = push(top))
            return error;
        while (!stack.empty()) {
            Frame& frame = stack.back();
            if (frame.next == frame.object.referenceCount) {
                // All children are counted by now, so the total is final and can be reused for
                // shared references.
                m_state[frame.index] = Done;
                m_nodeCounts[frame.index] = frame.nodes;
                const qint64 nodes = frame.nodes;
                stack.pop_back();
                // Capped at one above the limit: enough to be recognised as too large, while sums
                // cannot overflow however often counts are added.
                if (!stack.empty())
                    stack.back().nodes = std::min(stack.back().nodes + nodes, PropertyList::maximumNodeCount + 1);
                if (nodes > PropertyList::maximumNodeCount)
                    return tooLarge();
                continue;
            }
            const quint64 position = frame.object.referencesOffset + frame.next * m_referenceSize;
            const quint64 child = readBigEndian(m_bytes + position, m_referenceSize);
            // A dictionary stores all its key references before its value references: with three
            // entries, references 0 to 2 are keys and 3 to 5 values.
            const bool isKey = frame.object.isDictionary && frame.next < frame.object.referenceCount / 2;
            ++frame.next;
            if (child >= m_objectCount)
                return damaged(QStringLiteral("reference %1").arg(child));
            if (isKey) {
                // Keys must be strings (markers 0x5 and 0x6). The marker is read here before parse
                // has seen the child, so the offset needs its own range check first.
                const quint64 keyOffset = offsetOf(child);
                if (keyOffset < 8 || keyOffset >= m_tableOffset
                    || ((m_bytes[keyOffset] >> 4) != 0x5 && (m_bytes[keyOffset] >> 4) != 0x6))
                    return damaged(QStringLiteral("dictionary key"));
            }
            switch (m_state[child]) {
            case OnStack:
                // A child still on the stack is an ancestor or the object itself, so expanding it
                // would never end.
                return damaged(QStringLiteral("cycle at object %1").arg(child));
            case Done:
                // A shared object counts again at every reference, as it does in the expanded
                // tree. Twenty arrays, each holding the next one twice and the last a scalar
                // twice, are 21 objects but expand to 2,097,151 nodes, above the limit.
                frame.nodes = std::min(frame.nodes + m_nodeCounts[child], PropertyList::maximumNodeCount + 1);
                break;
            case Unvisited:
                // push may reallocate the stack, so frame must not be used after this call.
                if (auto error = push(child))
                    return error;
                break;
            }
        }
        return std::nullopt;
    }

    // The index must be below m_objectCount; validate has made sure that the table holds that many
    // entries.
    quint64 offsetOf(quint64 index) const
    {
        return readBigEndian(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
    }

    // The object's extent must end before the offset table; containers report their references.
    std::optional<Object> parse(quint64 index) const
    {
        const quint64 offset = offsetOf(index);
        if (offset < 8 || offset >= m_tableOffset)
            return std::nullopt;
        // At least 1 after the check above, so the marker byte can be read.
        const quint64 available = m_tableOffset - offset;
        const uchar marker = m_bytes[offset];
        const uchar kind = marker >> 4;
        const uchar low = marker & 0x0F;
        auto fits = [&](quint64 size) { return size <= available; };
        switch (kind) {
        case 0x0:
            if (marker == 0x08 || marker == 0x09)
                return Object {};
            return std::nullopt;
        case 0x1:
            // The low bits are a power of two: 0x12 is an integer of 4 bytes and takes 5 with its
            // marker. Sixteen bytes is the largest accepted.
            if (low > 4 || !fits(1 + (quint64(1) << low)))
                return std::nullopt;
            return Object {};
        case 0x2:
            if ((low != 2 && low != 3) || !fits(1 + (quint64(1) << low)))
                return std::nullopt;
            return Object {};
        case 0x3:
            if (marker != 0x33 || !fits(9))
                return std::nullopt;
            return Object {};
        case 0x8:
            // A UID stores its length less one: low 0 means one byte, two with the marker.
            if (!fits(2 + quint64(low)))
                return std::nullopt;
            return Object {};
        case 0x4:
        case 0x5:
        case 0x6:
        case 0xA:
        case 0xD: {
            quint64 headerSize = 1;
            quint64 count = low;
            // Low bits of 15 mean that the count follows as an integer object. AF 11 01 00 is an
            // array of 256 elements: power is 1, so the count takes 2 bytes and the header 4.
            if (low == 0x0F) {
                if (!fits(2))
                    return std::nullopt;
                const uchar countMarker = m_bytes[offset + 1];
                const uchar power = countMarker & 0x0F;
                if ((countMarker >> 4) != 0x1 || power > 3 || !fits(2 + (quint64(1) << power)))
                    return std::nullopt;
                headerSize = 2 + (quint64(1) << power);
                count = readBigEndian(m_bytes + offset + 2, 1 << power);
            }
            // Cannot wrap, because the header was found to fit.
            const quint64 room = available - headerSize;
            quint64 unit = 1;
            if (kind == 0x6)
                unit = 2;
            else if (kind == 0xA)
                unit = m_referenceSize;
            else if (kind == 0xD)
                unit = 2 * quint64(m_referenceSize);
            // Divides instead of multiplying, so a count near the 64-bit maximum cannot overflow
            // and seem to fit. The doubling below relies on this too.
            if (count > room / unit)
                return std::nullopt;
            if (kind == 0xA || kind == 0xD)
                return Object { offset + headerSize, kind == 0xD ? 2 * count : count, kind == 0xD };
            // libplist keeps strings NUL-terminated and aborts on an inner NUL.
            const uchar* text = m_bytes + offset + headerSize;
            if (kind == 0x5 && std::memchr(text, 0, count))
                return std::nullopt;
            if (kind == 0x6) {
                // Looks at whole two-byte units: a single zero byte is normal here, as in 00 41
                // for "A".
                for (quint64 i = 0; i < count; ++i) {
                    if (text[2 * i] == 0 && text[2 * i + 1] == 0)
                        return std::nullopt;
                }
            }
            return Object {};
        }
        default:
            return std::nullopt;
        }
    }

    const uchar* m_bytes;
    quint64 m_size;
    int m_offsetSize = 0;
    int m_referenceSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_tableOffset = 0;
    std::vector<State> m_state;
    std::vector<qint64> m_nodeCounts;
};

// Well-formedness, depth and size of an XML list, checked with Qt's reader before libplist's own.
std::optional<ReadFailure> validateXml(const QByteArray& data)
{
    // XML has no NUL character; libplist keeps one inside a string and then aborts reading it.
    if (data.contains('\0'))
        return damaged(QStringLiteral("NUL character"));
    QXmlStreamReader reader(data);
    int depth = 0;
    qint64 elements = 0;
    bool sawPlist = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // Only the outermost element has to be plist; the names inside are left to libplist.
            if (depth == 0 && reader.name() != QLatin1String("plist"))
                return damaged(QStringLiteral("root element"));
            sawPlist = true;
            // The plist element itself takes one level, hence the extra one. Key elements and
            // plist count toward the node limit as well.
            if (++depth > PropertyList::maximumDepth + 1 || ++elements > PropertyList::maximumNodeCount)
                return tooLarge();
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        // Predefined entities such as &amp; arrive as ordinary text, so only a name the reader
        // cannot resolve ends up here.
        case QXmlStreamReader::EntityReference:
            return damaged(QStringLiteral("entity"));
        case QXmlStreamReader::DTD:
            // Entities the list declares itself are never expanded, by Qt's reader or by libplist's.
            if (!reader.entityDeclarations().isEmpty())
                return damaged(QStringLiteral("entity declarations are not read"));
            break;
        default:
            break;
        }
    }
    // The loop also ends on a parse error, because atEnd is then true, so the error must be asked
    // for afterwards.
    if (reader.hasError())
        return damaged(reader.errorString());
    if (!sawPlist)
        return damaged(QStringLiteral("no plist element"));
    return std::nullopt;
}

// Copies the tree into Qt values; the node stays with the caller. The first failing element ends
// the conversion and its failure is passed up unchanged.
Expected<QVariant, ReadFailure> toVariant(plist_t node, int depth)
{
    if (depth > PropertyList::maximumDepth)
        return tooLarge();
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
    case PLIST_STRING:
    case PLIST_DATA:
    case PLIST_DATE:
        return PropertyList::scalarValue(node);
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        // A map with this one key keeps a UID apart from a plain integer. fromVariant has no
        // reverse case: it writes such a map as an ordinary dictionary.
        return QVariant(QVariantMap { { QStringLiteral("CF$UID"), QVariant(static_cast<qint64>(value)) } });
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            auto element = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!element)
                return element;
            list.append(std::move(*element));
        }
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            if (!key)
                break;
            const QString name = QString::fromUtf8(key);
            // Each key is a copy made by libplist for the caller, while the value still belongs to
            // the dictionary and must not be freed.
            std::free(key);
            auto element = toVariant(value, depth + 1);
            if (!element) {
                // The iterator is allocated by libplist, so this early return has to free it just
                // as the normal end does.
                std::free(it);
                return element;
            }
            map.insert(name, std::move(*element));
        }
        std::free(it);
        return QVariant(map);
    }
    default:
        return damaged(QStringLiteral("value type"));
    }
}

Error cannotWrite(const QString& what)
{
    return Error(
        localized("A value of type %@ cannot be stored in a property list.", "error writing a settings file", what));
}

// Builds a new tree that the caller owns. When a nested value fails, the Node holding the partly
// built container frees everything added so far.
Expected<PropertyList::Node> fromVariant(const QVariant& value, int depth)
{
    using Node = PropertyList::Node;
    if (depth > PropertyList::maximumDepth)
        return tooLargeError();
    switch (value.typeId()) {
    case QMetaType::Bool:
        return Node(plist_new_bool(value.toBool() ? 1 : 0));
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Negative numbers travel as their 64-bit pattern: -1 becomes 2^64 - 1, and the cast in
        // scalarValue turns that node value into -1 again.
        return Node(plist_new_uint(static_cast<uint64_t>(value.toLongLong())));
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
        const quint64 number = value.toULongLong();
        // A larger number would come back negative, since integers are read as qint64.
        if (number > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return Error(localized("The number %@ is too large for a property list.", "error writing a settings file",
                QString::number(number)));
        return Node(plist_new_uint(number));
    }
    case QMetaType::Float:
    case QMetaType::Double:
        return Node(plist_new_real(value.toDouble()));
    case QMetaType::QString:
        return Node(plist_new_string(value.toString().toUtf8().constData()));
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return Node(plist_new_data(bytes.constData(), static_cast<uint64_t>(bytes.size())));
    }
    case QMetaType::QDateTime: {
        const QDateTime date = value.toDateTime();
        if (!date.isValid())
            return cannotWrite(QStringLiteral("invalid date"));
        const qint64 ms = date.toMSecsSinceEpoch() - referenceDateOffset * 1000;
        // Rounds down, not toward zero, so the remainder is never negative: 1500 ms before 2001
        // gives -2 seconds and 500,000 microseconds.
        const qint64 seconds = static_cast<qint64>(std::floor(ms / 1000.0));
        if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max())
            return cannotWrite(QStringLiteral("date out of range"));
        return Node(plist_new_date(static_cast<int32_t>(seconds), static_cast<int32_t>((ms - seconds * 1000) * 1000)));
    }
    case QMetaType::QStringList:
    case QMetaType::QVariantList: {
        Node array(plist_new_array());
        for (const QVariant& element : value.toList()) {
            auto child = fromVariant(element, depth + 1);
            if (!child)
                return child;
            // The array takes ownership here; without release the element would be freed twice.
            plist_array_append_item(array.get(), child->release());
        }
        return array;
    }
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash: {
        Node dict(plist_new_dict());
        // A hash goes through a map as well, so its entries are added in key order rather than in
        // hash order.
        const QVariantMap map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it) {
            auto child = fromVariant(it.value(), depth + 1);
            if (!child)
                return child;
            plist_dict_set_item(dict.get(), it.key().toUtf8().constData(), child->release());
        }
        return dict;
    }
    default:
        return cannotWrite(QString::fromLatin1(value.isValid() ? value.typeName() : "null"));
    }
}

} // namespace

void PropertyList::NodeDeleter::operator()(void* node) const
{
    if (node)
        plist_free(static_cast<plist_t>(node));
}

// The one way into libplist's parsers. The order matters: the size limit comes first and keeps the
// length within 32 bits, and validation must succeed before parsing, since it refuses input on
// which libplist would abort.
Expected<PropertyList::Node, ReadFailure> PropertyList::parseNode(const QByteArray& data, Format* format)
{
    if (data.size() > maximumDataSize)
        return tooLarge();
    if (data.isEmpty())
        return ReadFailure { localized("it is empty", "why a property list was not read"),
            Error(localized("The property list is empty.", "error reading a settings file")) };
    // Anything without this prefix is treated as XML, so arbitrary bytes fail with the XML
    // reader's reason.
    const bool binary = data.startsWith("bplist");
    if (auto failure = binary ? BinaryValidator(data).validate() : validateXml(data))
        return *failure;
    plist_t root = nullptr;
    const auto length = static_cast<uint32_t>(data.size());
    if (binary)
        plist_from_bin(data.constData(), length, &root);
    else
        plist_from_xml(data.constData(), length, &root);
    if (!root)
        return damaged(binary ? QStringLiteral("binary") : QStringLiteral("XML"));
    // Written only on success; after a failure the caller's variable is unchanged.
    if (format)
        *format = binary ? Format::Binary : Format::Xml;
    return Node(root);
}

Expected<PropertyList::Node> PropertyList::readNode(const QByteArray& data, Format* format)
{
    auto root = parseNode(data, format);
    if (!root)
        return root.error().error;
    return std::move(*root);
}

// Borrows the node. The const is cast away only because libplist's functions take a non-const
// handle.
Expected<QByteArray> PropertyList::writeNode(const void* node, Format format)
{
    char* bytes = nullptr;
    uint32_t length = 0;
    auto* plist = const_cast<plist_t>(node);
    if (format == Format::Binary)
        plist_to_bin(plist, &bytes, &length);
    else
        plist_to_xml(plist, &bytes, &length);
    if (!bytes)
        return Error(localized("The property list could not be written.", "error writing a settings file"));
    QByteArray data(bytes, static_cast<qsizetype>(length));
    // The bytes are already copied into data; each format's buffer goes back through its own free
    // function.
    if (format == Format::Binary)
        plist_to_bin_free(bytes);
    else
        plist_to_xml_free(bytes);
    return data;
}

Expected<QVariant, ReadFailure> PropertyList::read(const QByteArray& data, Format* format)
{
    auto root = parseNode(data, format);
    if (!root)
        return root.error();
    return toVariant(root->get(), 0);
}

// Does the same work as read but keeps only the full sentence of a failure, dropping the separate
// reason.
Expected<QVariant> PropertyList::fromData(const QByteArray& data, Format* format)
{
    auto value = read(data, format);
    if (!value)
        return value.error().error;
    return std::move(*value);
}

Expected<QByteArray> PropertyList::toData(const QVariant& value, Format format)
{
    auto root = fromVariant(value, 0);
    if (!root)
        return root.error();
    return writeNode(root->get(), format);
}

Expected<QVariant> PropertyList::readFile(const QString& path, Format* format)
{
    const auto bytes = RegularFile::read(path, maximumDataSize);
    // Gives an oversized file the same sentence as oversized bytes, instead of the general one
    // about opening.
    if (!bytes && bytes.error().kind == RegularFile::Failure::Kind::tooLarge)
        return tooLargeError();
    if (!bytes)
        return Error(localized("The file “%@” could not be opened: %@", "error reading a settings file", path,
            RegularFile::describe(bytes.error(), maximumDataSize)));
    return fromData(*bytes, format);
}

std::optional<Error> PropertyList::writeFile(const QString& path, const QVariant& value, Format format)
{
    // Converts everything before touching the disk, so a value that cannot be stored leaves the
    // existing file alone.
    auto data = toData(value, format);
    if (!data)
        return data.error();
    if (auto reason = AtomicFile::write(path, *data))
        return Error(
            localized("The file “%@” could not be written: %@", "error writing a settings file", path, *reason));
    return std::nullopt;
}

// The node is borrowed. Strings and data come from libplist as copies, which are freed here once
// Qt has its own.
QVariant PropertyList::scalarValue(const void* constNode)
{
    auto node = const_cast<plist_t>(constNode);
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        char* value = nullptr;
        plist_get_string_val(node, &value);
        QString text = QString::fromUtf8(value ? value : "");
        std::free(value);
        return QVariant(text);
    }
    case PLIST_DATA: {
        char* value = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &value, &length);
        // A null buffer becomes an empty array whatever length was reported.
        QByteArray bytes(value ? value : "", value ? static_cast<qsizetype>(length) : 0);
        std::free(value);
        return QVariant(bytes);
    }
    case PLIST_DATE: {
        int32_t seconds = 0;
        int32_t microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        // Moves from the 2001 epoch to the Unix one: 0 seconds gives 978,307,200,000 ms. Fractions
        // below a millisecond are dropped.
        const qint64 ms = (referenceDateOffset + seconds) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()));
    }
    default:
        return {};
    }
}
