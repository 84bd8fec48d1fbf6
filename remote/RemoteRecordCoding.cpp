/*
 * Converts events, highlights and playlist items between plain structs and the keyed records that
 * travel in a payload. Each Archived class wraps a struct, writes it key by key and rebuilds it in
 * decode, while toVariant and fromVariant move the records in and out of payload values. Reading
 * is tolerant: the helpers at the top check the stored type, and a field that does not fit gets a
 * default instead of failing its record. Registration has to happen before records are read, and
 * the allow-list at the end names the classes a frame may hold.
 */
#include "remote/RemoteRecordCoding.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "remote/RemoteHighlightOld.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace {

// Brings one colour part into the range 0 to 1: 1.7 becomes 1 and -0.2 becomes 0. Finiteness is
// tested first because clamp would let NaN through; infinity therefore gives 0, not 1.
double recordComponent(const QVariant& value)
{
    const double component = recordNumber(value).value_or(0);
    return std::isfinite(component) ? std::clamp(component, 0.0, 1.0) : 0.0;
}

} // namespace

std::optional<double> recordNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

// Takes text only; toString alone would turn a number into its digits.
std::optional<QString> recordText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

// An identifier stored as text counts as mistyped and is not parsed.
std::optional<QUuid> recordUuid(const QVariant& value)
{
    if (value.typeId() != QMetaType::QUuid)
        return std::nullopt;
    return value.toUuid();
}

void remoteColorComponents(const QColor& color, double& red, double& green, double& blue)
{
    // Set before the validity test, so that an invalid colour comes out as black and the outputs
    // are never left unset.
    red = green = blue = 0;
    if (!color.isValid())
        return;
    // A colour held in another model, such as HSV, has to be converted before its red, green and
    // blue are read. Alpha is not handed on.
    const QColor rgb = color.toRgb();
    red = rgb.redF();
    green = rgb.greenF();
    blue = rgb.blueF();
}

// Current and legacy records both write their colour through here, so the three keys and the
// object form must stay readable for older peers as well.
void encodeRemoteColor(KeyedArchiver& coder, const QColor& color)
{
    double red = 0, green = 0, blue = 0;
    remoteColorComponents(color, red, green, blue);
    coder.encodeObject(QStringLiteral("colorRed"), QVariant(red));
    coder.encodeObject(QStringLiteral("colorGreen"), QVariant(green));
    coder.encodeObject(QStringLiteral("colorBlue"), QVariant(blue));
}

QColor remoteColorFromComponents(const QVariant& red, const QVariant& green, const QVariant& blue)
{
    // All or nothing: red 1 and green 0.5 with blue missing give black, not a mix with blue at 0.
    // Numbers out of range do not count as missing; they are clamped below.
    if (!recordNumber(red) || !recordNumber(green) || !recordNumber(blue))
        return QColor(Qt::black);
    return QColor::fromRgbF(
        float(recordComponent(red)), float(recordComponent(green)), float(recordComponent(blue)), 1.0f);
}

// --- events

void encodeRemoteEvent(KeyedArchiver& coder, const RemoteEvent& event)
{
    coder.encode(QStringLiteral("name"), event.name);
    // An untimed event leaves the key out, and decode reads a missing key back as no time. A time
    // of 0 is written and stays distinct from that.
    if (event.time)
        coder.encodeObject(QStringLiteral("time"), QVariant(*event.time));
}

void ArchivedRemoteEvent::encodeWithCoder(KeyedArchiver& coder) const
{
    encodeRemoteEvent(coder, m_event);
}

std::shared_ptr<ArchivedRemoteEvent> ArchivedRemoteEvent::decode(KeyedUnarchiver& coder)
{
    RemoteEvent event;
    // A missing or mistyped name becomes empty text and the event is kept; a time stored as the
    // integer 5 is read as 5.0.
    event.name = recordText(coder.decodeObject(QStringLiteral("name"))).value_or(QString());
    event.time = recordNumber(coder.decodeObject(QStringLiteral("time")));
    return std::make_shared<ArchivedRemoteEvent>(std::move(event));
}

// --- highlights

ArchivedRemoteHighlight::ArchivedRemoteHighlight(RemoteHighlight highlight)
    : m_highlight(std::move(highlight))
{
    // Keeps start at or before end for what is sent: 12 to 8 becomes 8 to 12. The legacy record
    // does not reorder its times.
    if (m_highlight.start > m_highlight.end)
        std::swap(m_highlight.start, m_highlight.end);
}

void ArchivedRemoteHighlight::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("name"), m_highlight.name);
    encodeRemoteColor(coder, m_highlight.color);
    // Start and end are plain scalars here, where the legacy record writes number objects;
    // decodeHighlightFields accepts the two forms.
    coder.encode(QStringLiteral("start"), m_highlight.start);
    coder.encode(QStringLiteral("end"), m_highlight.end);
    if (m_highlight.comment)
        coder.encode(QStringLiteral("comment"), *m_highlight.comment);
    QVariantList events;
    events.reserve(static_cast<qsizetype>(m_highlight.events.size()));
    for (const RemoteEvent& event : m_highlight.events)
        events.append(KeyedCoding::toVariant(std::make_shared<ArchivedRemoteEvent>(event)));
    coder.encode(QStringLiteral("events"), events);
}

// Reads the fields shared by highlights and playlist items, which is why it returns the plain
// struct and leaves building the record to each decode.
RemoteHighlight ArchivedRemoteHighlight::decodeHighlightFields(KeyedUnarchiver& coder)
{
    RemoteHighlight highlight;
    highlight.name = recordText(coder.decodeObject(QStringLiteral("name"))).value_or(QString());
    highlight.color = remoteColorFromComponents(coder.decodeObject(QStringLiteral("colorRed")),
        coder.decodeObject(QStringLiteral("colorGreen")), coder.decodeObject(QStringLiteral("colorBlue")));
    // Scalars and number objects (the legacy form) read alike here.
    const double start = recordNumber(coder.decodeObject(QStringLiteral("start"))).value_or(0);
    const double end = recordNumber(coder.decodeObject(QStringLiteral("end"))).value_or(0);
    // Orders the times after the defaults are in place, so a start of 12 with no end gives 0 to
    // 12.
    highlight.start = std::min(start, end);
    highlight.end = std::max(start, end);
    highlight.comment = recordText(coder.decodeObject(QStringLiteral("comment")));
    const QVariant events = coder.decodeObject(QStringLiteral("events"));
    if (events.typeId() == QMetaType::QVariantList) {
        for (const QVariant& element : events.toList()) {
            const auto event = KeyedCoding::fromVariantAs<ArchivedRemoteEvent>(element);
            if (!event) {
                // One element that is not an event discards the whole list, including those
                // already read, so a highlight never carries part of its events. The name, colour,
                // times and comment are kept.
                highlight.events.clear();
                break;
            }
            highlight.events.push_back(event->event());
        }
    }
    return highlight;
}

std::shared_ptr<ArchivedRemoteHighlight> ArchivedRemoteHighlight::decode(KeyedUnarchiver& coder)
{
    return std::make_shared<ArchivedRemoteHighlight>(decodeHighlightFields(coder));
}

QVariant ArchivedRemoteHighlight::toVariant(const RemoteHighlight& highlight)
{
    return KeyedCoding::toVariant(std::make_shared<ArchivedRemoteHighlight>(highlight));
}

QVariant ArchivedRemoteHighlight::toVariant(const std::vector<RemoteHighlight>& highlights)
{
    QVariantList list;
    list.reserve(static_cast<qsizetype>(highlights.size()));
    for (const RemoteHighlight& highlight : highlights)
        list.append(toVariant(highlight));
    return list;
}

std::optional<RemoteHighlight> ArchivedRemoteHighlight::fromVariant(const QVariant& value)
{
    if (const auto record = KeyedCoding::fromVariantAs<ArchivedRemoteHighlight>(value))
        return record->highlight();
    return std::nullopt;
}

std::vector<RemoteHighlight> ArchivedRemoteHighlight::listFromVariant(const QVariant& value)
{
    std::vector<RemoteHighlight> highlights;
    if (value.typeId() != QMetaType::QVariantList)
        return highlights;
    for (const QVariant& element : value.toList()) {
        // Elements that are not highlights are skipped one by one, so the result can be shorter
        // than the list and positions in the two need not match.
        if (auto highlight = fromVariant(element))
            highlights.push_back(std::move(*highlight));
    }
    return highlights;
}

// --- playlist items

ArchivedRemotePlaylistHighlight::ArchivedRemotePlaylistHighlight(const RemotePlaylistHighlight& item)
    : ArchivedRemoteHighlight(static_cast<const RemoteHighlight&>(item))
    , m_uuid(item.uuid)
    , m_type(item.type)
    , m_parent(item.parent)
{
}

RemotePlaylistHighlight ArchivedRemotePlaylistHighlight::item() const
{
    RemotePlaylistHighlight item;
    // Assigning through the base reference fills just the inherited highlight fields; the item's
    // own three follow.
    static_cast<RemoteHighlight&>(item) = highlight();
    item.uuid = m_uuid;
    item.type = m_type;
    item.parent = m_parent;
    return item;
}

QStringList ArchivedRemotePlaylistHighlight::keyedClassHierarchy() const
{
    // Runs from the most derived name to the root and has to follow the C++ base class; a class
    // put in between needs its name here too.
    return { QString::fromLatin1(archivedClassName), QString::fromLatin1(ArchivedRemoteHighlight::archivedClassName),
        QStringLiteral("NSObject") };
}

void ArchivedRemotePlaylistHighlight::encodeWithCoder(KeyedArchiver& coder) const
{
    // The base fields and the item's own are written to the same coder, so a key added here must
    // not repeat one the highlight uses, such as "name" or "start".
    ArchivedRemoteHighlight::encodeWithCoder(coder);
    coder.encode(QStringLiteral("uuid"), m_uuid);
    coder.encode(QStringLiteral("type"), m_type);
    if (m_parent)
        coder.encode(QStringLiteral("parent"), *m_parent);
}

std::shared_ptr<ArchivedRemotePlaylistHighlight> ArchivedRemotePlaylistHighlight::decode(KeyedUnarchiver& coder)
{
    RemotePlaylistHighlight item;
    const auto uuid = recordUuid(coder.decodeObject(QStringLiteral("uuid")));
    // A missing or mistyped parent means the item belongs to no group.
    item.parent = recordUuid(coder.decodeObject(QStringLiteral("parent")));
    const QVariant type = coder.decodeObject(QStringLiteral("type"));
    const qint64 raw = type.typeId() == QMetaType::LongLong ? type.toLongLong() : 0;
    // Only the kinds 0 to 3 pass; a 7 or a -1 is read as 0, a clip, so later code does not meet an
    // unknown kind.
    item.type = raw >= 0 && raw <= 3 ? raw : 0;
    // An item without a usable identity gets a fresh random one, so decoding the same archive
    // twice gives two different identities.
    item.uuid = uuid.value_or(QUuid::createUuid());
    static_cast<RemoteHighlight&>(item) = decodeHighlightFields(coder);
    return std::make_shared<ArchivedRemotePlaylistHighlight>(item);
}

QVariant ArchivedRemotePlaylistHighlight::toVariant(const RemotePlaylistHighlight& item)
{
    return KeyedCoding::toVariant(std::make_shared<ArchivedRemotePlaylistHighlight>(item));
}

std::optional<RemotePlaylistHighlight> ArchivedRemotePlaylistHighlight::fromVariant(const QVariant& value)
{
    if (const auto record = KeyedCoding::fromVariantAs<ArchivedRemotePlaylistHighlight>(value))
        return record->item();
    return std::nullopt;
}

// --- registration

void registerRemoteRecordClasses()
{
    static std::once_flag once;
    // handlePayload calls this for every frame. The first caller registers, callers on other
    // threads wait until that is done, and later calls do nothing.
    std::call_once(once, [] {
        auto& registry = KeyedClassRegistry::shared();
        registry.registerClass<ArchivedRemoteEvent>(QString::fromLatin1(ArchivedRemoteEvent::archivedClassName));
        registry.registerClass<ArchivedRemoteHighlight>(
            QString::fromLatin1(ArchivedRemoteHighlight::archivedClassName));
        registry.registerClass<ArchivedRemotePlaylistHighlight>(
            QString::fromLatin1(ArchivedRemotePlaylistHighlight::archivedClassName));
        // Old peers know only the current names.
        registry.setArchivedName(QString::fromLatin1(RemoteHighlightOld::className),
            QString::fromLatin1(ArchivedRemoteHighlight::archivedClassName));
        // Both legacy names need their mapping, since an archived legacy highlight contains legacy
        // events.
        registry.setArchivedName(QString::fromLatin1(RemoteEventOld::className),
            QString::fromLatin1(ArchivedRemoteEvent::archivedClassName));
    });
}

// The class names the unarchiver accepts in a frame. A new record type has to be named here as
// well as registered above; otherwise handlePayload answers UnknownData for the whole frame that
// holds it. The set is built on first use and returned by reference.
const KeyedUnarchiver::ClassNames& remoteLinkClasses()
{
    static const KeyedUnarchiver::ClassNames classes {
        QStringLiteral("NSDictionary"),
        QStringLiteral("NSArray"),
        QStringLiteral("NSString"),
        QStringLiteral("NSNumber"),
        QStringLiteral("NSDate"),
        QStringLiteral("NSData"),
        QStringLiteral("NSUUID"),
        QString::fromLatin1(ArchivedRemoteEvent::archivedClassName),
        QString::fromLatin1(ArchivedRemoteHighlight::archivedClassName),
        QString::fromLatin1(ArchivedRemotePlaylistHighlight::archivedClassName),
        // The scheme's variables, which the application sends; the scheme registers them.
        QStringLiteral("Quorlane.HighlightVariable"),
        QStringLiteral("Quorlane.HighlightVariableColor"),
    };
    return classes;
}
