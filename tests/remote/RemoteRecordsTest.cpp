/*
 * Drives remote-link records through the same steps a received message takes and checks what comes
 * out. Most tests fill a RawRecord with chosen keys, archive it, read it back against the allowed
 * classes, and turn the resulting variant into a plain struct with fromVariant. This lets them
 * state missing, mistyped or swapped values that the real record types would not write. Further
 * tests call the legacy and colour helpers directly, compare hosts, and convert XML property lists
 * to the binary form for RemoteFrame::handlePayload. The record classes have to be registered
 * before an archive is read, which decoded() does on each call.
 */
#include "remote/RemoteFrame.h"
#include "remote/RemoteHighlightOld.h"
#include "remote/RemoteHost.h"
#include "remote/RemoteRecordCoding.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

#include <plist/plist.h>

#include <cmath>

namespace {

// A record as another peer may write it: any class name, keys stored as scalars or as objects.
class RawRecord final : public KeyedCoding {
public:
    // One key of the record. Two members in a brace list give an object value, as { "end", 7.0 };
    // a third member of false writes a scalar instead.
    struct Field {
        QString key;
        QVariant value;
        bool asObject = true;
    };
    RawRecord(QString className, std::vector<Field> fields)
        : m_className(std::move(className))
        , m_fields(std::move(fields))
    {
    }
    // The name belongs to the instance, so this one C++ type can be archived under the name of any
    // record class, and the reader picks its own class by that name.
    QString keyedClassName() const override { return m_className; }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        for (const Field& field : m_fields) {
            // Only a double is written as a floating-point scalar. Other scalars go through
            // toLongLong, so the int in { "type", 1, false } is stored as a 64-bit integer.
            if (!field.asObject && field.value.typeId() == QMetaType::Double)
                coder.encode(field.key, field.value.toDouble());
            else if (!field.asObject)
                coder.encode(field.key, field.value.toLongLong());
            else
                coder.encodeObject(field.key, field.value);
        }
    }

private:
    QString m_className;
    std::vector<Field> m_fields;
};

// Archives the record and reads it back. A failed read is reported as a test failure and gives an
// invalid QVariant, so the caller goes on. The checks are EXPECT because ASSERT can only be used
// in functions that return void.
QVariant decoded(const std::shared_ptr<KeyedCoding>& record)
{
    registerRemoteRecordClasses();
    const auto archive = KeyedArchiver::archivedData(KeyedCoding::toVariant(record));
    EXPECT_TRUE(archive);
    const auto value = KeyedUnarchiver::unarchivedObject(archive.value(), remoteLinkClasses());
    EXPECT_TRUE(value) << value.error().localizedDescription().toStdString();
    return value ? *value : QVariant();
}

// Writes the fields under the highlight's class name and reads them as a highlight. When the value
// is no highlight the result is a default RemoteHighlight.
RemoteHighlight decodedHighlight(std::vector<RawRecord::Field> fields)
{
    return ArchivedRemoteHighlight::fromVariant(
        decoded(std::make_shared<RawRecord>("Quorlane.RemoteHighlight", std::move(fields))))
        .value_or(RemoteHighlight {});
}

// Wraps the event as a variant without archiving it, so that it can stand in an "events" list and
// be archived as part of the outer record.
QVariant eventObject(std::vector<RawRecord::Field> fields)
{
    return KeyedCoding::toVariant(std::make_shared<RawRecord>("Quorlane.RemoteEvent", std::move(fields)));
}

TEST(RemoteRecords, TimesAreOrderedAndReadFromScalarsOrNumberObjects)
{
    // Each row gives the stored fields and the times expected after reading. Numbers count whether
    // stored as scalars or objects, integers included; texts such as "1" are not converted and
    // leave 0.
    const struct {
        const char* what;
        std::vector<RawRecord::Field> fields;
        double start, end;
    } cases[] = {
        { "swapped scalars", { { "start", 12.0, false }, { "end", 5.0, false } }, 5.0, 12.0 },
        { "legacy number objects", { { "start", 3.5 }, { "end", 7.0 } }, 3.5, 7.0 },
        { "missing", {}, 0, 0 },
        { "zero start", { { "start", 0.0, false }, { "end", 8.0, false } }, 0, 8.0 },
        { "integer objects", { { "start", qint64(20) }, { "end", qint64(10) } }, 10, 20 },
        { "texts", { { "start", "1" }, { "end", "2" } }, 0, 0 },
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        const RemoteHighlight highlight = decodedHighlight(each.fields);
        // Exact comparison is possible because values such as 3.5 have an exact binary form and
        // are not calculated with on the way.
        EXPECT_EQ(highlight.start, each.start);
        EXPECT_EQ(highlight.end, each.end);
    }
    // The times are put in order when the record is built from a struct too, with no archive
    // involved: 12 and 5 become 5 and 12.
    const RemoteHighlight made
        = ArchivedRemoteHighlight(RemoteHighlight { "Shot", Qt::red, 12, 5, {}, {} }).highlight();
    EXPECT_EQ(made.start, 5);
    EXPECT_EQ(made.end, 12);
}

TEST(RemoteRecords, TheColourNeedsAllThreeNumbers)
{
    // QColor keeps 16 bits for a component, so 0.5 comes back as 32768/65535, about 0.500008. The
    // components are therefore compared with a tolerance.
    const RemoteHighlight full = decodedHighlight({ { "colorRed", 1.0 }, { "colorGreen", 0.5 }, { "colorBlue", 0.0 } });
    EXPECT_NEAR(full.color.redF(), 1.0, 1e-4);
    EXPECT_NEAR(full.color.greenF(), 0.5, 1e-4);
    EXPECT_EQ(full.color.alphaF(), 1.0);
    // One missing or mistyped component discards the others. Red and blue at 1.0 without green
    // give black, not magenta.
    EXPECT_EQ(decodedHighlight({ { "colorRed", 1.0 }, { "colorBlue", 1.0 } }).color, QColor(Qt::black));
    EXPECT_EQ(decodedHighlight({ { "colorRed", 1.0 }, { "colorGreen", "1" }, { "colorBlue", 1.0 } }).color,
        QColor(Qt::black));

    // Written as sRGB components; a colour without one as 0, 0, 0, which arrives black.
    const auto sent = ArchivedRemoteHighlight::fromVariant(
        decoded(std::make_shared<ArchivedRemoteHighlight>(RemoteHighlight { "Shot", QColor(), 1, 2, {}, {} })));
    ASSERT_TRUE(sent);
    // An invalid QColor does not equal black, so this also shows that the colour became a valid
    // one on the way.
    EXPECT_EQ(sent->color, QColor(Qt::black));
    // The colour starts in HSV form. QColor's equality compares the form as well as the
    // components, so a match with Qt::red needs an RGB colour to come back.
    const auto red = ArchivedRemoteHighlight::fromVariant(decoded(std::make_shared<ArchivedRemoteHighlight>(
        RemoteHighlight { "Shot", QColor::fromHsvF(0, 1, 1), 1, 2, {}, {} })));
    EXPECT_EQ(red->color, QColor(Qt::red));
}

TEST(RemoteRecords, MistypedValuesTakeTheirDefaultsAndEventsMayBeUntimed)
{
    // A number stored as the name is not turned into the text "5"; the name falls back to empty
    // and the comment to none.
    const RemoteHighlight highlight = decodedHighlight({
        { "name", qint64(5) },
        { "comment", 3.0 },
        { "events",
            QVariantList { eventObject({ { "name", "Goal" } }), eventObject({ { "name", "Save" }, { "time", "soon" } }),
                eventObject({ { "name", "Shot" }, { "time", 4.25 } }) } },
    });
    EXPECT_EQ(highlight.name, "");
    EXPECT_FALSE(highlight.comment);
    // An event whose time is unreadable is kept without a time, so all three remain at their
    // positions. The size is asserted because the indexes below depend on it.
    ASSERT_EQ(highlight.events.size(), 3u);
    EXPECT_FALSE(highlight.events[0].time);
    EXPECT_FALSE(highlight.events[1].time);
    EXPECT_EQ(highlight.events[2].time, 4.25);
    // A list entry that is no event record, by contrast, gives no event.
    EXPECT_TRUE(decodedHighlight({ { "events", QVariantList { "not an event" } } }).events.empty());
}

TEST(RemoteRecords, PlaylistItemsKeepTheirIdentityKindAndParent)
{
    const QUuid uuid = QUuid::createUuid();
    const QUuid parent = QUuid::createUuid();
    // Reads one playlist item. Here value() throws when the record is not accepted, so a refused
    // record cannot pass for a default item.
    const auto item = [&](std::vector<RawRecord::Field> fields) {
        return ArchivedRemotePlaylistHighlight::fromVariant(
            decoded(std::make_shared<RawRecord>("Quorlane.RemotePlaylistHighlight", std::move(fields))))
            .value();
    };
    // A type outside the known kinds becomes 0, as 7 and -1 do, while 3 is kept.
    for (const auto& [raw, expected] : std::vector<std::pair<qint64, qint64>> { { 7, 0 }, { -1, 0 }, { 3, 3 } })
        EXPECT_EQ(item({ { "type", raw, false } }).type, expected) << raw;
    const RemotePlaylistHighlight full
        = item({ { "uuid", uuid }, { "parent", parent }, { "type", 1, false }, { "name", "Group" } });
    EXPECT_EQ(full.uuid, uuid);
    EXPECT_EQ(full.parent, parent);
    EXPECT_EQ(full.name, "Group");
    // Without a stored uuid each read makes a new one, so two reads of the same empty record
    // differ. A missing parent stays absent.
    const RemotePlaylistHighlight bare = item({});
    EXPECT_FALSE(bare.uuid.isNull());
    EXPECT_NE(item({}).uuid, bare.uuid);
    EXPECT_FALSE(bare.parent);

    // Read where a highlight is expected it is one, with its own fields kept.
    RemotePlaylistHighlight sent;
    sent.name = "Clip";
    sent.uuid = uuid;
    sent.type = 3;
    // The one decoded value is read both ways. The relation does not hold in reverse: a plain
    // highlight is not accepted as a playlist item, as the last check shows.
    const QVariant value = decoded(std::make_shared<ArchivedRemotePlaylistHighlight>(sent));
    EXPECT_EQ(ArchivedRemoteHighlight::fromVariant(value)->name, "Clip");
    EXPECT_EQ(ArchivedRemotePlaylistHighlight::fromVariant(value)->type, 3);
    EXPECT_FALSE(ArchivedRemotePlaylistHighlight::fromVariant(
        decoded(std::make_shared<ArchivedRemoteHighlight>(RemoteHighlight {}))));
}

TEST(RemoteRecords, LegacyRecordsCopyTheHighlightAndItsEventsInOrder)
{
    // The second event has no time, so the copy must carry the absence over and not a 0.
    const RemoteHighlight highlight { "Shot", Qt::red, 12.0, 15.5, QString("c"), { { "Goal", 13.0 }, { "Save", {} } } };
    const RemoteHighlightOld old(highlight);
    EXPECT_EQ(old.highlight().start, 12.0);
    EXPECT_EQ(old.highlight().end, 15.5);
    ASSERT_EQ(old.highlight().events.size(), 2u);
    EXPECT_EQ(old.highlight().events[0].name, "Goal");
    EXPECT_FALSE(old.highlight().events[1].time);
}

TEST(RemoteRecords, ColourDictionariesTurnColoursIntoHexTextAndBack)
{
    // Any value that is a colour is converted, whatever its key. A component of 0.5 becomes 80 in
    // hex, the alpha of 0.2 leaves no trace, an invalid colour gives 000000, and a text passes
    // through as it is.
    const QVariantMap hex = RemoteHighlightOld::dictionaryWithHexColor({
        { "color", QColor(Qt::red) },
        { "half", QColor::fromRgbF(0.5, 0.5, 0.5, 0.2) },
        { "invalid", QColor() },
        { "text", "FF0000" },
    });
    EXPECT_EQ(hex.value("color"), QVariant("FF0000"));
    EXPECT_EQ(hex.value("half"), QVariant("808080"));
    EXPECT_EQ(hex.value("invalid"), QVariant("000000"));
    EXPECT_EQ(hex.value("text"), QVariant("FF0000"));

    // The way back looks at the key: only "color" is turned into a colour, and the same text under
    // "other" stays a text.
    const QVariantMap colours
        = RemoteHighlightOld::dictionaryWithColor({ { "color", "00FF00" }, { "other", "00FF00" } });
    EXPECT_EQ(colours.value("color").value<QColor>(), QColor(Qt::green));
    EXPECT_EQ(colours.value("other"), QVariant("00FF00"));
    // A text that names no colour is left in place and not replaced by an invalid colour.
    EXPECT_EQ(
        RemoteHighlightOld::dictionaryWithColor({ { "color", "no colour" } }).value("color"), QVariant("no colour"));
}

TEST(RemoteRecords, HostsAreEqualByNameAddressAndPort)
{
    // The first pair differs in its port alone and the last in its name alone; an absent name is
    // not equal to a given one.
    EXPECT_NE(RemoteHost(std::nullopt, "10.0.0.2", 4365), RemoteHost(std::nullopt, "10.0.0.2", 4366));
    EXPECT_EQ(RemoteHost(std::nullopt, "10.0.0.2", 4365), RemoteHost(std::nullopt, "10.0.0.2", 4365));
    EXPECT_NE(RemoteHost(QString("a"), "10.0.0.2", 4365), RemoteHost(std::nullopt, "10.0.0.2", 4365));

    // This archive is read without decoded(), so the class is registered here, before the name in
    // the archive has to be resolved.
    RemoteHost::registerKeyedClass();
    const auto archive = KeyedArchiver::archivedData(std::make_shared<RemoteHost>(QString("Mac"), "10.0.0.2", 4365));
    ASSERT_TRUE(archive);
    const auto host = KeyedUnarchiver::unarchivedObjectOfClass<RemoteHost>(*archive, { "Quorlane.RemoteHost" });
    ASSERT_TRUE(host);
    // The first dereference opens the result, the second the pointer in it, so the hosts are
    // compared by value and not by address.
    EXPECT_EQ(**host, RemoteHost(QString("Mac"), "10.0.0.2", 4365));
}

// The XML form spells a reference {"CF$UID": n}; the binary form has a node of its own for it.
void referencesToUids(plist_t node)
{
    // Replaces references in place, depth first. An item swapped for another at the same index
    // leaves the array's size unchanged, so the loop can go on counting.
    if (PLIST_IS_ARRAY(node)) {
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            plist_t item = plist_array_get_item(node, i);
            // The lookup may come before the type check, since libplist returns null for a node
            // that is no dictionary and PLIST_IS_UINT takes null as false.
            plist_t uid = plist_dict_get_item(item, "CF$UID");
            if (PLIST_IS_DICT(item) && PLIST_IS_UINT(uid)) {
                uint64_t value = 0;
                plist_get_uint_val(uid, &value);
                // Setting the item frees the old one and hands the new node to the array. The
                // number must be read out first, and item must not be touched afterwards.
                plist_array_set_item(node, plist_new_uid(value), i);
            } else {
                referencesToUids(item);
            }
        }
        return;
    }
    if (!PLIST_IS_DICT(node))
        return;
    // The entries are collected before any is replaced, because a replacement frees the old value
    // node while the iterator could still be standing on it.
    std::vector<std::pair<std::string, plist_t>> items;
    plist_dict_iter it = nullptr;
    plist_dict_new_iter(node, &it);
    // A null key marks the end of the dictionary. A returned key is a copy that belongs to the
    // caller, so it is freed once the string has taken its text.
    for (char* key = nullptr;; key = nullptr) {
        plist_t item = nullptr;
        plist_dict_next_item(node, it, &key, &item);
        if (!key)
            break;
        items.emplace_back(key, item);
        std::free(key);
    }
    std::free(it);
    for (const auto& [key, item] : items) {
        // An entry such as "$class": {"CF$UID": 3} becomes "$class" with a UID node of 3; other
        // values are searched further down.
        plist_t uid = PLIST_IS_DICT(item) ? plist_dict_get_item(item, "CF$UID") : nullptr;
        if (PLIST_IS_UINT(uid)) {
            uint64_t value = 0;
            plist_get_uint_val(uid, &value);
            plist_dict_set_item(node, key.c_str(), plist_new_uid(value));
        } else {
            referencesToUids(item);
        }
    }
}

// Returns the binary property list for an XML fixture. A missing file or unreadable XML is
// reported as a test failure.
QByteArray binaryFromXml(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    const QByteArray xml = file.readAll();
    plist_t root = nullptr;
    plist_from_xml(xml.constData(), uint32_t(xml.size()), &root);
    EXPECT_NE(root, nullptr);
    // This has to come before plist_to_bin, or the references would be written as ordinary
    // dictionaries with one entry.
    referencesToUids(root);
    char* binary = nullptr;
    uint32_t length = 0;
    plist_to_bin(root, &binary, &length);
    // The QByteArray copies the bytes, so libplist's buffer can be freed right after.
    QByteArray bytes(binary, qsizetype(length));
    std::free(binary);
    plist_free(root);
    return bytes;
}

// The fixtures are written by hand in the other archiver's XML form: a "highlights" message with one highlight (times
// stored swapped, a timed and an untimed event) and a capture date; and a message whose record names another class.
TEST(RemoteRecords, AnArchiveOfAnotherArchiverDecodesAndOtherClassesAreRefused)
{
    const QByteArray archive = binaryFromXml(sourceDir() + QStringLiteral("/tests/fixtures/remote/highlights-message.xml"));
    const auto message = RemoteFrame::handlePayload(archive);
    ASSERT_TRUE(message) << message.error().localizedDescription().toStdString();
    EXPECT_EQ(message->action, RemoteConnectionAction::highlights);
    const auto highlights = ArchivedRemoteHighlight::listFromVariant(message->payload.value("highlights"));
    ASSERT_EQ(highlights.size(), 1u);
    EXPECT_EQ(highlights[0].name, "Corner");
    EXPECT_EQ(highlights[0].start, 5.0);
    EXPECT_EQ(highlights[0].end, 12.0);
    EXPECT_EQ(highlights[0].comment, QString("short"));
    EXPECT_NEAR(highlights[0].color.blueF(), 1.0, 1e-4);
    ASSERT_EQ(highlights[0].events.size(), 2u);
    EXPECT_EQ(highlights[0].events[0].name, "Header");
    EXPECT_EQ(highlights[0].events[0].time, 6.5);
    EXPECT_FALSE(highlights[0].events[1].time);
    // A date in the payload arrives as a QDateTime, with no record class around it.
    EXPECT_EQ(message->payload.value("captureStart").typeId(), QMetaType::QDateTime);

    const auto refused = RemoteFrame::handlePayload(
        binaryFromXml(sourceDir() + QStringLiteral("/tests/fixtures/remote/other-class-message.xml")));
    // A class that is not allowed fails the whole message with an error; it does not come through
    // as a message with fewer highlights.
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), RemoteConnectionErrorCode::UnknownData);
}

} // namespace
