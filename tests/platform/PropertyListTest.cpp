/*
 * Takes values through PropertyList in both directions, as XML and as binary, in memory and in
 * files. What toData writes must come back equal from fromData, while damaged or hostile bytes and
 * unsupported types must give an error in place of a value. binaryList builds small binary lists
 * by hand, for faults that are easier to spell out in bytes than to cut from a valid list.
 */
#include "platform/PropertyList.h"

#include <QFile>
#include <QPointF>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

// The values already have the types that reading gives, qint64 for whole numbers and double for
// reals, and the date has no milliseconds, so the map read back can be compared as a whole. The
// byte array needs its explicit length because its first byte is NUL.
const QVariantMap& sampleSettings()
{
    static const QVariantMap settings {
        { "applicationVersion", "3.2 (ß)" },
        { "fileVersion", qint64(7) },
        { "negative", qint64(-123456789012) },
        { "largest", std::numeric_limits<qint64>::max() },
        { "ratio", 0.1 },
        { "flag", true },
        { "off", false },
        { "data", QByteArray("\x00\x01\x02\xfe", 4) },
        { "saved", QDateTime(QDate(2026, 12, 15), QTime(19, 40, 1), QTimeZone::utc()) },
        { "list", QVariantList { qint64(1), "two", QVariantList {}, QVariantMap {} } },
        { "nested", QVariantMap { { "empty string", "" }, { "deep", QVariantMap { { "x", 2.5 } } } } },
    };
    return settings;
}

TEST(PropertyListTest, RoundTripsInBothFormats)
{
    for (auto format : { PropertyList::Format::Xml, PropertyList::Format::Binary }) {
        auto data = PropertyList::toData(sampleSettings(), format);
        ASSERT_TRUE(data) << data.error().what();
        EXPECT_EQ(data->startsWith("bplist00"), format == PropertyList::Format::Binary);
        // Filled in by fromData from the bytes alone; the format is not passed to it.
        PropertyList::Format detected {};
        auto value = PropertyList::fromData(*data, &detected);
        ASSERT_TRUE(value) << value.error().what();
        EXPECT_EQ(detected, format);
        EXPECT_EQ(value->toMap(), sampleSettings());
    }
    // Other integer and real types are written as their plist kind and read back as qint64 / double.
    auto data = PropertyList::toData(
        QVariantList { QVariant(int(-5)), QVariant(quint16(9)), QVariant(0.5f) }, PropertyList::Format::Binary);
    // 0.5 has an exact binary form, so going from float to double loses nothing and plain equality
    // holds.
    EXPECT_EQ(PropertyList::fromData(*data)->toList(), QVariantList({ qint64(-5), qint64(9), 0.5 }));
}

TEST(PropertyListTest, ReadsXmlAsOtherProgramsWriteIt)
{
    const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key>
	<string>Match &amp; training</string>
	<key>count</key>
	<integer>-3</integer>
	<key>real</key>
	<real>2.5</real>
	<key>yes</key>
	<true/>
	<key>data</key>
	<data>
	AAEC
	</data>
	<key>date</key>
	<date>2001-01-01T00:01:40Z</date>
	<key>items</key>
	<array>
		<string>a</string>
	</array>
</dict>
</plist>
)";
    auto value = PropertyList::fromData(xml);
    ASSERT_TRUE(value) << value.error().what();
    const QVariantMap map = value->toMap();
    EXPECT_EQ(map.value("name").toString(), "Match & training");
    EXPECT_EQ(map.value("count").toLongLong(), -3);
    EXPECT_EQ(map.value("real").toDouble(), 2.5);
    EXPECT_EQ(map.value("yes").toBool(), true);
    // AAEC is base64 for the bytes 0, 1 and 2; the line breaks and tabs around it do not count.
    EXPECT_EQ(map.value("data").toByteArray(), QByteArray("\x00\x01\x02", 3));
    // 2001-01-01T00:00:00Z is 978307200 seconds after the Unix epoch, and the 1:40 in the text
    // adds 100.
    EXPECT_EQ(map.value("date").toDateTime(), QDateTime::fromSecsSinceEpoch(978307300, QTimeZone::utc()));
    EXPECT_EQ(map.value("items").toList(), QVariantList { "a" });
}

// A binary list by hand: `objects` are the encoded objects in order, references one byte wide.
QByteArray binaryList(const QList<QByteArray>& objects, quint8 top = 0)
{
    QByteArray data("bplist00");
    QList<int> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(data.size());
        data += object;
    }
    const int tableOffset = data.size();
    for (int offset : offsets)
        data += static_cast<char>(offset);
    // The trailer gives the width of an offset and of a reference, both 1, then three big-endian
    // 8-byte numbers: object count, top object and start of the offset table. Only the last byte
    // of each is set.
    QByteArray trailer(32, '\0');
    trailer[6] = 1;
    trailer[7] = 1;
    trailer[15] = static_cast<char>(objects.size());
    trailer[23] = static_cast<char>(top);
    trailer[31] = static_cast<char>(tableOffset);
    return data + trailer;
}

TEST(PropertyListTest, RefusesDamagedAndHostileInput)
{
    const QByteArray valid = *PropertyList::toData(sampleSettings(), PropertyList::Format::Binary);
    QByteArray nestedXml = "<plist>";
    for (int i = 0; i < PropertyList::maximumDepth + 10; ++i)
        nestedXml += "<array>";
    // 40 arrays, each holding the next one twice: 2^40 nodes once expanded.
    QList<QByteArray> doubling;
    // a2 opens an array of two references, and both name the next object; the last array points at
    // object 40, the `true` appended after the loop.
    for (int i = 0; i < 40; ++i)
        doubling.append(QByteArray::fromHex("a2") + char(i + 1) + char(i + 1));
    doubling.append(QByteArray::fromHex("09"));

    // In the hex, the high half of an object's first byte is its kind and the low half its count.
    // a100 is an array whose one reference is object 0, itself; a105 refers to object 5 in a list
    // of one. d10101 takes the integer in object 1 as its key. 5f10ff announces 255 characters,
    // but three follow. The XML cases with a NUL pass their lengths, 35 and 48, because a plain
    // literal would end at the NUL.
    const struct {
        const char* name;
        QByteArray data;
    } cases[] = {
        { "empty", QByteArray() },
        { "text", "just some words" },
        { "truncated binary", valid.left(valid.size() - 5) },
        { "binary header only", "bplist00" },
        { "unclosed XML", "<plist><dict><key>a</key><string>b</string>" },
        { "XML of another kind", "<html><body/></html>" },
        { "XML nested too deep", nestedXml },
        { "array containing itself", binaryList({ QByteArray::fromHex("a100") }) },
        { "reference out of range", binaryList({ QByteArray::fromHex("a105") }) },
        { "dictionary key that is no string",
            binaryList({ QByteArray::fromHex("d10101"), QByteArray::fromHex("1001") }) },
        { "string with an inner NUL", binaryList({ QByteArray::fromHex("53610062") }) },
        { "XML string with an inner NUL", QByteArray("<plist><string>a\0b</string></plist>", 35) },
        { "XML key with an inner NUL", QByteArray("<plist><dict><key>a\0</key><true/></dict></plist>", 48) },
        { "length past the end", binaryList({ QByteArray::fromHex("5f10ff") + "abc" }) },
        { "offset table past the end", valid.left(valid.size() - 32) + QByteArray(31, '\x7f') + '\x7f' },
        { "shared references that expand without bound", binaryList(doubling) },
        { "too large", QByteArray(PropertyList::maximumDataSize + 1, ' ') },
        // Declared entities, used or not, internal, external, parameter or unparsed, are refused before either
        // reader could expand them.
        { "internal entity", "<!DOCTYPE plist [<!ENTITY a \"x\">]><plist><string>&a;</string></plist>" },
        { "entity declared, never used", "<!DOCTYPE plist [<!ENTITY a \"x\">]><plist><true/></plist>" },
        { "entities that expand without bound",
            "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
            "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><plist><string>&c;&c;&c;</string></plist>" },
        { "external entity", "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><plist><string>&e;</string></plist>" },
        { "parameter entity", "<!DOCTYPE plist [<!ENTITY % p \"<!ENTITY q 'x'>\"> %p;]><plist><true/></plist>" },
        { "unparsed entity", "<!DOCTYPE plist [<!NOTATION n SYSTEM \"n\"><!ENTITY u SYSTEM \"u\" NDATA n>]><plist><true/></plist>" },
    };
    for (const auto& c : cases) {
        auto value = PropertyList::fromData(c.data);
        EXPECT_FALSE(value) << c.name;
        if (!value) {
            EXPECT_FALSE(value.error().localizedDescription().isEmpty()) << c.name;
        }
    }
    // The same hand-made layout with a well-formed tree reads, so the cases above fail for their fault.
    auto good = PropertyList::fromData(binaryList({ QByteArray::fromHex("a20101"), QByteArray::fromHex("09") }));
    ASSERT_TRUE(good) << good.error().what();
    EXPECT_EQ(good->toList(), QVariantList({ true, true }));
}

TEST(PropertyListTest, RefusesValuesItCannotWrite)
{
    // The quint64 maximum is beyond qint64 and sits inside a list, so one bad element must refuse
    // the whole value. The last entry is an invalid date.
    for (const QVariant& value : QVariantList { QVariant(), QVariant::fromValue(QPointF(1, 2)),
             QVariant(QVariantList { QVariant(std::numeric_limits<quint64>::max()) }), QVariant(QDateTime()) }) {
        auto data = PropertyList::toData(value, PropertyList::Format::Xml);
        EXPECT_FALSE(data) << value.typeName();
    }
}

TEST(PropertyListTest, FilesAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("project.plist");
    // writeFile returns an error or nothing, so false means success.
    EXPECT_FALSE(PropertyList::writeFile(path, sampleSettings()));
    PropertyList::Format format {};
    auto read = PropertyList::readFile(path, &format);
    ASSERT_TRUE(read) << read.error().what();
    // No format was passed to writeFile, which then writes XML.
    EXPECT_EQ(format, PropertyList::Format::Xml);
    EXPECT_EQ(read->toMap(), sampleSettings());

    // A value that cannot be written leaves the old file as it was.
    const auto error = PropertyList::writeFile(path, QVariantMap { { "bad", QVariant::fromValue(QPointF()) } });
    ASSERT_TRUE(error);
    EXPECT_EQ(PropertyList::readFile(path)->toMap(), sampleSettings());

    auto missing = PropertyList::readFile(dir.filePath("missing.plist"));
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().localizedDescription().contains("missing.plist"));
}

} // namespace
