/*
 * Checks that values written by KeyedArchiver come back equal from KeyedUnarchiver, and that
 * malformed, disallowed or oversized input ends in an error code. Small test classes write their
 * own fields through encodeWithCoder and are rebuilt by a static decode, which the reader reaches
 * through the shared KeyedClassRegistry; the fixture registers them before its first test runs. A
 * read is given a set of class names it may create, so many tests run the same archive against
 * different sets. Archives that need a precise or broken layout are written out as XML by
 * handArchive, with objects referring to each other by position. One test hands an archive to a
 * Python reader, so that a mistake shared by writer and reader would still show.
 */
#include "platform/IndexSet.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedDictionary.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/PropertyList.h"
#include "tests/common/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QUrl>

#include <gtest/gtest.h>

#include <optional>

namespace {

// The smaller of the two registered classes. It has one field that may be absent, so it exercises
// both a key that is written and a key that is left out.
class TestEvent : public KeyedCoding {
public:
    QString name;
    std::optional<double> time;

    // This text goes into the archive as the class name and must equal the name passed to
    // registerClass in SetUpTestSuite and the one listed in testClasses; a mismatch in either
    // place makes the reader refuse the object.
    QString keyedClassName() const override { return QStringLiteral("Quorlane.TestEvent"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encode("name", name);
        // The key is left out when there is no time, and decode asks containsValue before reading
        // it. That keeps an event without a time apart from one whose time is 0.
        if (time)
            coder.encode("time", *time);
    }
    // Keys are matched by text, so each one here has to be spelled as in encodeWithCoder. Archives
    // without "time" are valid input: the legacy archive in ClassNamesMapOnWritingAndReading has
    // only a name.
    static std::shared_ptr<TestEvent> decode(KeyedUnarchiver& coder)
    {
        auto event = std::make_shared<TestEvent>();
        event->name = coder.decodeString("name");
        if (coder.containsValue("time"))
            event->time = coder.decodeDouble("time");
        return event;
    }
};

// Holds one field of many different kinds, including a list of other keyed objects, so that a
// single round trip passes through many of the coder's encode and decode calls. A new field needs
// a line in encodeWithCoder, one in decode and a comparison in
// ApplicationClassRoundTripsAndSharesObjects, or its loss goes unnoticed.
class TestHighlight : public KeyedCoding {
public:
    QString name;
    QColor color;
    double start = 0;
    float scale = 0;
    qint16 zIndex = 0;
    bool audio = false;
    QRectF rect;
    QUuid uuid;
    QString comment;
    std::vector<std::shared_ptr<TestEvent>> events;

    QString keyedClassName() const override { return QStringLiteral("Quorlane.TestHighlight"); }
    void encodeWithCoder(KeyedArchiver& coder) const override
    {
        coder.encode("name", name);
        coder.encode("color", color);
        coder.encode("start", start);
        coder.encode("scale", scale);
        coder.encode("zIndex", zIndex);
        coder.encode("audio", audio);
        coder.encode("rect", rect);
        coder.encode("uuid", uuid);
        // The test is isNull, not isEmpty: an empty but non-null comment is still written, and
        // only a null QString drops the key.
        if (!comment.isNull())
            coder.encode("comment", comment);
        coder.encode("events", events);
    }
    // Rebuilds the object field by field, then checks it as a whole. A refusal takes two steps,
    // reporting through failWithError and returning null, and the caller sees it as DecodingFailed
    // for the entire archive.
    static std::shared_ptr<TestHighlight> decode(KeyedUnarchiver& coder)
    {
        auto highlight = std::make_shared<TestHighlight>();
        highlight->name = coder.decodeString("name");
        highlight->color = coder.decodeColor("color");
        highlight->start = coder.decodeDouble("start");
        highlight->scale = coder.decodeFloat("scale");
        // The cast narrows the decoded integer to the field's type. It is exact for anything
        // encodeWithCoder wrote, since a qint16 lies between -32768 and 32767; the sample uses -3
        // so that a lost sign would show.
        highlight->zIndex = static_cast<qint16>(coder.decodeInt("zIndex"));
        highlight->audio = coder.decodeBool("audio");
        highlight->rect = coder.decodeRect("rect");
        highlight->uuid = coder.decodeUuid("uuid");
        highlight->comment = coder.decodeString("comment");
        highlight->events = coder.decodeObjects<TestEvent>("events");
        // The name check comes after the reads because it needs the decoded value. Encoding has no
        // such check, so a test can archive a highlight with a cleared name and watch the reader
        // refuse it.
        if (highlight->name.isEmpty()) {
            coder.failWithError("highlight without name");
            return nullptr;
        }
        return highlight;
    }
};

// Refers to itself: encoding must fail instead of recursing.
class SelfReferring : public KeyedCoding {
public:
    // A weak pointer, because a shared_ptr to itself would keep the object's count above zero and
    // it would never be freed. While the test holds its own pointer, lock() returns that same
    // object, which sends the encoder back to where it started.
    std::weak_ptr<SelfReferring> self;
    QString keyedClassName() const override { return QStringLiteral("Quorlane.SelfReferring"); }
    void encodeWithCoder(KeyedArchiver& coder) const override { coder.encode("self", self.lock()); }
};

class KeyedArchiveTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The registry is shared by the whole process,
    // so the tests depend on these names without registering them again. SelfReferring is not
    // registered, as it is only ever encoded.
    static void SetUpTestSuite()
    {
        auto& registry = KeyedClassRegistry::shared();
        registry.registerClass<TestEvent>("Quorlane.TestEvent");
        registry.registerClass<TestHighlight>("Quorlane.TestHighlight");
    }

    // Builds the allow-list for reads that should produce the test classes. The set from
    // foundationClasses is held by value in a local variable, so unite widens only this copy and
    // tests passing foundationClasses directly still refuse the test classes.
    static KeyedUnarchiver::ClassNames testClasses()
    {
        auto classes = KeyedUnarchiver::foundationClasses();
        classes.unite({ "Quorlane.TestEvent", "Quorlane.TestHighlight" });
        return classes;
    }

    // Makes a new object on each call, so tests may alter it, as those that clear the name or
    // shorten the events do. The values are picked to show losses: a name outside ASCII, a
    // negative zIndex, fractions in the rectangle, and 0.3f, which has no exact binary form. One
    // event has a time and the other has none, which covers both branches of TestEvent.
    static std::shared_ptr<TestHighlight> sampleHighlight()
    {
        auto highlight = std::make_shared<TestHighlight>();
        highlight->name = "Attack ⚽";
        highlight->color = QColor::fromRgbF(1, 0.5, 0.25, 0.75);
        highlight->start = 12.125;
        highlight->scale = 0.3f;
        highlight->zIndex = -3;
        highlight->audio = true;
        highlight->rect = QRectF(0.5, -1, 320, 180.25);
        highlight->uuid = QUuid("{6f1c2a58-2b7e-4c43-9a51-1e0f8b7d3c21}");
        highlight->comment = "left wing";
        auto goal = std::make_shared<TestEvent>();
        goal->name = "Goal";
        goal->time = 14.5;
        auto untimed = std::make_shared<TestEvent>();
        untimed->name = "Pressing";
        highlight->events = { goal, untimed };
        return highlight;
    }

    // Writes the archive to a file and runs the independent reader over it.
    static std::optional<QJsonDocument> readWithPython(const QByteArray& archive)
    {
        // The directory and the archive in it are removed when this object goes out of scope,
        // which is after the Python process has finished reading.
        QTemporaryDir dir;
        const QString path = dir.filePath("archive.bin");
        QFile file(path);
        // A short write counts as a failure too, otherwise the script would be blamed for a
        // cut-off file. This path reports nothing itself; the caller's ASSERT_TRUE on the empty
        // result stops the test.
        if (!file.open(QIODevice::WriteOnly) || file.write(archive) != archive.size())
            return std::nullopt;
        // Closing flushes buffered bytes to disk. Without it the other process could open the file
        // and find only part of the archive.
        file.close();
        QProcess python;
        python.start("python3", { sourceDir() + QStringLiteral("/tests/platform/keyed_archive_reader.py"), path });
        // Covers an interpreter that did not start or ran out of time as well as a script that
        // returned an error. ADD_FAILURE is used because the ASSERT macros contain a plain return
        // and do not compile in a function that returns a value.
        if (!python.waitForFinished(scaledMs(30000)) || python.exitCode() != 0) {
            ADD_FAILURE() << python.readAllStandardError().toStdString();
            return std::nullopt;
        }
        return QJsonDocument::fromJson(python.readAllStandardOutput());
    }

    // An archive written out by hand in XML form: `objects` is the "$objects" array after "$null".
    static QByteArray handArchive(
        const QString& objects, const QString& root = "<dict><key>CF$UID</key><integer>1</integer></dict>")
    {
        // "$null" takes position 0 of "$objects", so the first object a test supplies is number 1,
        // which is what the default root refers to. Both texts go in through one arg call, which
        // replaces the markers in a single pass and leaves any percent sign inside the inserted
        // text alone.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
                              "<key>$archiver</key><string>NSKeyedArchiver</string>"
                              "<key>$version</key><integer>100000</integer>"
                              "<key>$top</key><dict><key>root</key>%1</dict>"
                              "<key>$objects</key><array><string>$null</string>%2</array></dict></plist>")
            .arg(root, objects)
            .toUtf8();
    }

    // The XML spelling of an object reference: a dictionary whose only key is CF$UID. uid(0)
    // refers to "$null", and therefore stands for nil.
    static QString uid(int n) { return QStringLiteral("<dict><key>CF$UID</key><integer>%1</integer></dict>").arg(n); }
};

TEST_F(KeyedArchiveTest, RoundTripsEveryBuiltInType)
{
    // The time carries 535 milliseconds, so a date cut down to whole seconds would not compare
    // equal.
    const QDateTime date = QDateTime(QDate(2026, 3, 14), QTime(15, 9, 26, 535), QTimeZone::utc());
    // Each entry covers an edge: 1 << 40 does not fit in 32 bits, 1e-300 is too small for a float,
    // and the byte array needs its explicit length of 3 because its first byte is zero and would
    // end a C string. Dollar signs appear in a value and in a key because the archive's own keys,
    // such as $class, begin with one.
    const QList<QVariant> values {
        QString("text with ünïcode and $dollar"),
        QString(),
        QVariant(qint64(-42)),
        QVariant(qint64(1) << 40),
        QVariant(3.25),
        QVariant(1e-300),
        QVariant(true),
        QVariant(false),
        QByteArray("\x00\x01\xff", 3),
        date,
        QUuid::createUuid(),
        QVariantList { 1LL, "two", QVariantList { 3.5 } },
        QVariantMap { { "a", 1LL }, { "$b", QVariantMap { { "c", QVariant::fromValue(nullptr) } } } },
        QVariantList {},
        QVariant::fromValue(nullptr),
    };
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.toString().toStdString());
        auto archive = KeyedArchiver::archivedData(value);
        ASSERT_TRUE(archive) << archive.error().what();
        auto decoded = KeyedUnarchiver::unarchivedObject(*archive, KeyedUnarchiver::foundationClasses());
        ASSERT_TRUE(decoded) << decoded.error().what();
        // The type is compared as well as the value because QVariant equality converts between
        // numeric types, so an integer 1 and a double 1.0 count as equal. The check reaches only
        // the outermost value; numbers inside lists and maps are compared by value.
        EXPECT_EQ(decoded->typeId(), value.typeId());
        EXPECT_EQ(*decoded, value);
    }

    // A float arrives as a real; colours keep their components to the 16-bit precision of QColor.
    auto floatArchive = KeyedArchiver::archivedData(QVariant(0.3f));
    // The allow-list is empty on purpose: a plain number is no class instance, so reading it needs
    // no permission.
    EXPECT_FLOAT_EQ(KeyedUnarchiver::unarchivedObject(*floatArchive, {})->toFloat(), 0.3f);
    const QColor color = QColor::fromRgbF(0.2f, 0.4f, 0.6f, 0.5f);
    auto colorArchive = KeyedArchiver::archivedData(QVariant(color));
    auto decodedColor = KeyedUnarchiver::unarchivedObject(*colorArchive, { "NSColor" });
    ASSERT_TRUE(decodedColor) << decodedColor.error().what();
    EXPECT_EQ(decodedColor->value<QColor>().rgba64(), color.rgba64());
}

TEST_F(KeyedArchiveTest, UrlsRoundTripOnlyWhenAllowedAndAbsolute)
{
    // The path has a space and a non-ASCII letter, so the text form has to survive percent
    // encoding in both directions.
    const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/a project ü.Qorlproject"));
    auto archive = KeyedArchiver::archivedData(QVariantMap { { "document", url } });
    ASSERT_TRUE(archive) << archive.error().what();
    auto allowed = KeyedUnarchiver::jsonClasses();
    // The dictionary around the URL is already allowed here, so the refusal comes from the URL
    // alone. Adding NSURL below is the only change between this read and the one that succeeds.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(*archive, allowed));
    allowed.insert(QStringLiteral("NSURL"));
    auto decoded = KeyedUnarchiver::unarchivedObject(*archive, allowed);
    ASSERT_TRUE(decoded) << decoded.error().what();
    EXPECT_EQ(decoded->toMap().value("document").toUrl(), url);

    // A relative URL or one with a base is refused: its text would not say where it points.
    const auto urlObject = [](const QString& base, const QString& relative) {
        return handArchive(
            QStringLiteral("<dict><key>$class</key>%1<key>NS.base</key>%2<key>NS.relative</key>%3</dict>"
                           "<dict><key>$classname</key><string>NSURL</string><key>$classes</key><array>"
                           "<string>NSURL</string><string>NSObject</string></array></dict>"
                           "<string>file:///etc/passwd</string><string>passwd</string>")
                .arg(uid(2), base, relative));
    };
    // Nil base with absolute text is the accepted form. The next line keeps the nil base but uses
    // the bare name. The last one repeats the absolute text and adds a base, which is refused even
    // though the text alone would be complete.
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObject(urlObject(uid(0), uid(3)), { "NSURL" }));
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(urlObject(uid(0), uid(4)), { "NSURL" }));
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(urlObject(uid(3), uid(3)), { "NSURL" }));
}

TEST_F(KeyedArchiveTest, DictionariesWithNumberKeysKeepTheirKeysAndOrder)
{
    // The keys are a fraction, an integer and a text, in an order that no sorting would give. A
    // QVariantMap could hold neither the number keys nor this order, hence the list of pairs.
    KeyedDictionary dictionary;
    dictionary.entries = { { QVariant(300.5), QVariantList { QColor(Qt::green) } }, { QVariant(qint64(5)), QVariantList {} },
        { QVariant(QStringLiteral("five")), QVariant(true) } };
    auto archive = KeyedArchiver::archivedData(QVariant::fromValue(dictionary));
    ASSERT_TRUE(archive) << archive.error().what();
    auto decoded = KeyedUnarchiver::unarchivedObject(*archive, KeyedUnarchiver::foundationClasses());
    ASSERT_TRUE(decoded) << decoded.error().what();
    // The variant's type is checked before value() is called, because value() on another type
    // would hand back an empty default and hide what really arrived.
    ASSERT_EQ(decoded->metaType(), QMetaType::fromType<KeyedDictionary>());
    const auto entries = decoded->value<KeyedDictionary>().entries;
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].first, QVariant(300.5));
    EXPECT_EQ(entries[1].first, QVariant(qint64(5)));
    EXPECT_EQ(entries[2].first, QVariant(QStringLiteral("five")));
    EXPECT_EQ(entries[0].second.toList().value(0).value<QColor>(), QColor(Qt::green));
    // Text keys alone still read as a map.
    auto texts = KeyedArchiver::archivedData(QVariant(QVariantMap { { "a", 1 } }));
    EXPECT_EQ(KeyedUnarchiver::unarchivedObject(*texts, { "NSDictionary" })->typeId(), QMetaType::QVariantMap);

    // A key that is a collection is refused.
    const QString classDictionary = "<dict><key>$classname</key><string>NSDictionary</string><key>$classes</key>"
                                    "<array><string>NSDictionary</string><string>NSObject</string></array></dict>";
    const QString classArray = "<dict><key>$classname</key><string>NSArray</string><key>$classes</key>"
                               "<array><string>NSArray</string><string>NSObject</string></array></dict>";
    // Object 1 is a dictionary whose single key and single value are both object 3, an empty
    // array; 2 and 4 are the two class entries. Apart from the kind of the key the archive is well
    // formed, and both classes are allowed, so WrongType can only come from the key.
    const QByteArray arrayKey = handArchive(
        QString("<dict><key>NS.keys</key><array>%1</array><key>NS.objects</key><array>%1</array><key>$class</key>%2"
                "</dict>%3<dict><key>NS.objects</key><array/><key>$class</key>%4</dict>%5")
            .arg(uid(3), uid(2), classDictionary, uid(4), classArray));
    auto refused = KeyedUnarchiver::unarchivedObject(arrayKey, KeyedUnarchiver::jsonClasses());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), KeyedArchiveErrorCode::WrongType);
}

TEST_F(KeyedArchiveTest, ApplicationClassRoundTripsAndSharesObjects)
{
    // The same pointer is put into the list twice. The reader has to return one object for both
    // places, which the comparison of the two shared pointers below tests by identity rather than
    // by content.
    auto highlight = sampleHighlight();
    auto archive = KeyedArchiver::archivedData(QVariantMap { { "action", 3LL },
        { "highlights", QVariantList { KeyedCoding::toVariant(highlight), KeyedCoding::toVariant(highlight) } } });
    ASSERT_TRUE(archive) << archive.error().what();

    auto decoded = KeyedUnarchiver::unarchivedObject(*archive, testClasses());
    ASSERT_TRUE(decoded) << decoded.error().what();
    const QVariantList list = decoded->toMap().value("highlights").toList();
    ASSERT_EQ(list.size(), 2);
    auto first = KeyedCoding::fromVariantAs<TestHighlight>(list[0]);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, KeyedCoding::fromVariantAs<TestHighlight>(list[1])) << "one object, referred to twice";
    EXPECT_EQ(first->name, highlight->name);
    EXPECT_EQ(first->color.rgba64(), highlight->color.rgba64());
    EXPECT_EQ(first->start, highlight->start);
    // An exact comparison works for 0.3f because every float fits in a double without rounding, so
    // widening and narrowing again gives the same bits.
    EXPECT_EQ(first->scale, highlight->scale);
    EXPECT_EQ(first->zIndex, highlight->zIndex);
    EXPECT_EQ(first->audio, highlight->audio);
    EXPECT_EQ(first->rect, highlight->rect);
    EXPECT_EQ(first->uuid, highlight->uuid);
    EXPECT_EQ(first->comment, highlight->comment);
    ASSERT_EQ(first->events.size(), 2u);
    EXPECT_EQ(first->events[0]->name, "Goal");
    EXPECT_EQ(first->events[0]->time, 14.5);
    EXPECT_FALSE(first->events[1]->time.has_value());

    auto typed = KeyedUnarchiver::unarchivedObjectOfClass<TestHighlight>(
        *KeyedArchiver::archivedData(highlight), testClasses());
    ASSERT_TRUE(typed) << typed.error().what();
    EXPECT_EQ((*typed)->name, highlight->name);
    // TestHighlight is on the allow-list, so this read gets past the class check and fails only
    // because the object is not the TestEvent that was asked for. That is why the code is
    // WrongType and not UnknownClass.
    auto wrongClass
        = KeyedUnarchiver::unarchivedObjectOfClass<TestEvent>(*KeyedArchiver::archivedData(highlight), testClasses());
    ASSERT_FALSE(wrongClass);
    EXPECT_EQ(wrongClass.error().code(), KeyedArchiveErrorCode::WrongType);

    // The class's own refusal fails the whole archive.
    highlight->name.clear();
    auto refused = KeyedUnarchiver::unarchivedObject(*KeyedArchiver::archivedData(highlight), testClasses());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code(), KeyedArchiveErrorCode::DecodingFailed);
    EXPECT_TRUE(refused.error().localizedDescription().contains("highlight without name"));
}

TEST_F(KeyedArchiveTest, ClassNamesMapOnWritingAndReading)
{
    // The mappings made in this test go into the shared registry and are not taken back at the
    // end. Quorlane.OldEvent and Legacy.Event therefore belong to this test alone and should not
    // be reused by others.
    auto& registry = KeyedClassRegistry::shared();
    // Inherits encodeWithCoder from TestEvent and changes only the name, so whatever differs in
    // the archive is due to the name mapping.
    class OldEvent : public TestEvent {
    public:
        QString keyedClassName() const override { return "Quorlane.OldEvent"; }
    };
    registry.setArchivedName("Quorlane.OldEvent", "Quorlane.TestEvent");
    auto old = std::make_shared<OldEvent>();
    old->name = "Corner";
    auto archive = KeyedArchiver::archivedData(old);
    ASSERT_TRUE(archive);
    // Looks for the class names in the raw bytes, which works because a binary property list
    // stores ASCII text one byte per character.
    EXPECT_TRUE(archive->contains("Quorlane.TestEvent"));
    EXPECT_FALSE(archive->contains("Quorlane.OldEvent"));
    auto asCurrent = KeyedUnarchiver::unarchivedObjectOfClass<TestEvent>(*archive, testClasses());
    ASSERT_TRUE(asCurrent) << asCurrent.error().what();
    EXPECT_EQ((*asCurrent)->name, "Corner");

    // A legacy name read with the current class, checked against the allow-list as that class.
    auto legacy = handArchive(QStringLiteral(
        "<dict><key>name</key>%1<key>$class</key>%2</dict><string>Free kick</string>"
        "<dict><key>$classname</key><string>Legacy.Event</string>"
        "<key>$classes</key><array><string>Legacy.Event</string><string>NSObject</string></array></dict>")
                                  .arg(uid(2), uid(3)));
    // Before the mapping is set, the same bytes must be refused. This shows that the later success
    // comes from setClassForArchivedName and not from a tolerant reader.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(legacy, testClasses()));
    registry.setClassForArchivedName("Legacy.Event", "Quorlane.TestEvent");
    auto mapped = KeyedUnarchiver::unarchivedObjectOfClass<TestEvent>(legacy, testClasses());
    ASSERT_TRUE(mapped) << mapped.error().what();
    EXPECT_EQ((*mapped)->name, "Free kick");
    // The mapped name, Quorlane.TestEvent, is not among the foundation classes. A mapping
    // therefore translates a name but grants no permission.
    EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(legacy, KeyedUnarchiver::foundationClasses()));
}

TEST_F(KeyedArchiveTest, IndependentReaderSeesThePlatformLayout)
{
    if (QStandardPaths::findExecutable("python3").isEmpty())
        GTEST_SKIP() << "python3 is not installed";
    auto highlight = sampleHighlight();
    // Keeps only the timed event "Goal", the one whose fields are checked at the end of the test.
    highlight->events.resize(1);
    // The date is given as 978307200 + 100 seconds of Unix time and is expected back as 100, since
    // archived dates count from a zero point that lies 978307200 seconds after the Unix epoch.
    const QVariantMap message {
        { "action", 7LL },
        { "ratio", 0.5 },
        { "flag", true },
        { "when", QDateTime::fromSecsSinceEpoch(978307200 + 100, QTimeZone::utc()) },
        { "id", QUuid("{00112233-4455-6677-8899-aabbccddeeff}") },
        { "bytes", QByteArray("ab") },
        { "none", QVariant::fromValue(nullptr) },
        { "point", QPointF(1.5, -2) },
        { "pair", QVariantList { KeyedCoding::toVariant(highlight), KeyedCoding::toVariant(highlight) } },
    };
    auto archive = KeyedArchiver::archivedData(message);
    ASSERT_TRUE(archive) << archive.error().what();
    auto json = readWithPython(*archive);
    ASSERT_TRUE(json);
    const QVariantMap root = json->toVariant().toMap();

    // Values JSON cannot express arrive wrapped in a map with one marker key. The bytes "ab"
    // become the hex text 6162, and the UUID becomes its 32 hex digits without braces or hyphens.
    const QVariantMap expectedScalars { { "action", 7 }, { "ratio", 0.5 }, { "flag", true },
        { "when", QVariantMap { { "$date", 100.0 } } },
        { "id", QVariantMap { { "$uuid", "00112233445566778899aabbccddeeff" } } },
        { "bytes", QVariantMap { { "$data", "6162" } } }, { "none", QVariantMap { { "$null", true } } },
        { "point", "{1.5, -2}" } };
    for (auto it = expectedScalars.begin(); it != expectedScalars.end(); ++it)
        EXPECT_EQ(QJsonDocument::fromVariant(root.value(it.key())).toJson().toStdString(),
            QJsonDocument::fromVariant(it.value()).toJson().toStdString())
            << it.key().toStdString();

    const QVariantList pair = root.value("pair").toList();
    ASSERT_EQ(pair.size(), 2);
    EXPECT_EQ(pair[0], pair[1]) << "the shared object is one entry of $objects";
    const QVariantMap object = pair[0].toMap();
    EXPECT_EQ(object.value("$class").toString(), "Quorlane.TestHighlight");
    EXPECT_EQ(object.value("$classes").toStringList(), QStringList({ "Quorlane.TestHighlight", "NSObject" }));
    const QVariantMap fields = object.value("fields").toMap();
    EXPECT_EQ(fields.value("name").toString(), "Attack ⚽");
    EXPECT_EQ(fields.value("start").toDouble(), 12.125);
    EXPECT_FLOAT_EQ(fields.value("scale").toFloat(), 0.3f);
    EXPECT_EQ(fields.value("zIndex").toInt(), -3);
    EXPECT_EQ(fields.value("audio").toBool(), true);
    EXPECT_EQ(fields.value("rect").toString(), "{{0.5, -1}, {320, 180.25}}");
    EXPECT_EQ(fields.value("color").toMap().value("$color").toInt(), 2);
    const QVariantList rgb = fields.value("color").toMap().value("rgb").toList();
    ASSERT_EQ(rgb.size(), 4);
    // A tolerance is needed because QColor keeps 16 bits per component: 0.5 is stored as 32768 of
    // 65535, which reads back as about 0.5000076.
    EXPECT_NEAR(rgb[1].toDouble(), 0.5, 1e-4);
    EXPECT_NEAR(rgb[3].toDouble(), 0.75, 1e-4);
    const QVariantMap event = fields.value("events").toList().value(0).toMap();
    EXPECT_EQ(event.value("$class").toString(), "Quorlane.TestEvent");
    EXPECT_EQ(event.value("fields").toMap().value("time").toDouble(), 14.5);
}

TEST_F(KeyedArchiveTest, ReadsColoursOfBothRgbSpacesAndWhite)
{
    // Some texts end in a zero byte that is counted in the length, as in "1 0.5 0" with 7
    // characters and a length of 8, and one has none; both must parse. Three RGB numbers mean an
    // opaque colour and a fourth is the alpha. A single white value of 0.5 becomes the grey with
    // 0.5 in each component.
    const struct {
        int space;
        const char* key;
        QByteArray text;
        QColor expected;
    } cases[] = {
        { 1, "NSRGB", QByteArray("1 0.5 0\0", 8), QColor::fromRgbF(1, 0.5, 0) },
        { 2, "NSRGB", QByteArray("0 0 1 0.25\0", 11), QColor::fromRgbF(0, 0, 1, 0.25) },
        { 2, "NSRGB", QByteArray("0.2 0.4 0.6"), QColor::fromRgbF(0.2, 0.4, 0.6) },
        { 3, "NSWhite", QByteArray("0.5\0", 4), QColor::fromRgbF(0.5, 0.5, 0.5) },
    };
    for (const auto& c : cases) {
        // The first arg call fills %1 with the number, and the second then fills the three markers
        // that are left, in ascending order. The colour text goes in as base64 because that is how
        // a property list in XML holds data.
        const QString objects = QStringLiteral(
            "<dict><key>NSColorSpace</key><integer>%1</integer><key>%2</key><data>%3</data>"
            "<key>$class</key>%4</dict><dict><key>$classname</key><string>NSColor</string>"
            "<key>$classes</key><array><string>NSColor</string><string>NSObject</string></array></dict>")
                                    .arg(c.space)
                                    .arg(c.key, QString::fromLatin1(c.text.toBase64()), uid(2));
        auto color = KeyedUnarchiver::unarchivedObject(handArchive(objects), { "NSColor" });
        ASSERT_TRUE(color) << color.error().what();
        EXPECT_EQ(color->value<QColor>().rgba64(), c.expected.rgba64()) << c.text.constData();
    }
}

TEST_F(KeyedArchiveTest, HostileArchivesFailCleanly)
{
    // The class calls itself Evil but lists NSDictionary, an allowed class, as its parent. The
    // expected UnknownClass means that an allowed parent does not admit an unknown class.
    const QString classEvil = "<dict><key>$classname</key><string>Evil</string><key>$classes</key><array><string>Evil</"
                              "string><string>NSDictionary</string></array></dict>";
    const QString classArray
        = "<dict><key>$classname</key><string>NSMutableArray</string><key>$classes</key><array><string>NSMutableArray</"
          "string><string>NSArray</string><string>NSObject</string></array></dict>";
    // Each case pairs bytes with the exact error code. Examples: UID 99 points past the last
    // object, number 2; the array containing itself is object 1 listing uid(1); the two arrays
    // lead from 1 to 2 and back. The oversized input is one byte over the limit and also no
    // property list, so getting TooLarge instead of NotAnArchive requires the size to be checked
    // before parsing. The cases shown all keep the default allow-list.
    const struct {
        const char* name;
        QByteArray data;
        KeyedArchiveErrorCode code;
        KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::jsonClasses();
    } cases[] = {
        { "unknown class", handArchive(QString("<dict><key>$class</key>%1</dict>%2").arg(uid(2), classEvil)),
            KeyedArchiveErrorCode::UnknownClass },
        { "class outside the allow-list", *KeyedArchiver::archivedData(QUuid::createUuid()),
            KeyedArchiveErrorCode::UnknownClass },
        { "registered class outside the allow-list", *KeyedArchiver::archivedData(sampleHighlight()),
            KeyedArchiveErrorCode::UnknownClass },
        { "UID out of range",
            handArchive(QString("<dict><key>NS.objects</key><array>%1</array><key>$class</key>%2</dict>%3")
                            .arg(uid(99), uid(2), classArray)),
            KeyedArchiveErrorCode::BadReference },
        { "root out of range", handArchive("", uid(5)), KeyedArchiveErrorCode::BadReference },
        { "class UID out of range", handArchive(QString("<dict><key>$class</key>%1</dict>").arg(uid(1000))),
            KeyedArchiveErrorCode::BadReference },
        { "array containing itself",
            handArchive(QString("<dict><key>NS.objects</key><array>%1</array><key>$class</key>%2</dict>%3")
                            .arg(uid(1), uid(2), classArray)),
            KeyedArchiveErrorCode::CyclicReference },
        { "two arrays containing each other",
            handArchive(QString("<dict><key>NS.objects</key><array>%1</array><key>$class</key>%2</dict>"
                                "<dict><key>NS.objects</key><array>%3</array><key>$class</key>%2</dict>%4")
                            .arg(uid(2), uid(3), uid(1), classArray)),
            KeyedArchiveErrorCode::CyclicReference },
        { "root that is no reference", handArchive("<string>x</string>", "<string>x</string>"),
            KeyedArchiveErrorCode::NotAnArchive },
        { "nil root", handArchive("", uid(0)), KeyedArchiveErrorCode::NotAnArchive },
        { "other archiver", handArchive("<string>x</string>").replace("NSKeyedArchiver", "Other"),
            KeyedArchiveErrorCode::NotAnArchive },
        { "plain property list", *PropertyList::toData(QVariantMap { { "root", 1 } }, PropertyList::Format::Binary),
            KeyedArchiveErrorCode::NotAnArchive },
        { "not a property list", QByteArray("hello, this is text"), KeyedArchiveErrorCode::NotAnArchive },
        { "empty", QByteArray(), KeyedArchiveErrorCode::NotAnArchive },
        { "truncated", KeyedArchiver::archivedData(QVariantList { 1, 2, 3 })->left(40),
            KeyedArchiveErrorCode::NotAnArchive },
        { "too large", QByteArray(KeyedUnarchiver::maximumArchiveSize + 1, 'x'), KeyedArchiveErrorCode::TooLarge },
    };
    for (const auto& c : cases) {
        auto result = KeyedUnarchiver::unarchivedObject(c.data, c.allowed);
        ASSERT_FALSE(result) << c.name;
        EXPECT_EQ(result.error().code(), c.code) << c.name << ": " << result.error().what();
        EXPECT_FALSE(result.error().localizedDescription().isEmpty());
    }
}

TEST_F(KeyedArchiveTest, DeepNestingIsBoundedBothWays)
{
    // Starts from one empty list and wraps it maximumDepth + 5 times, so the nesting is over the
    // limit by a small margin and the writer itself has to refuse it.
    QVariant nested = QVariantList {};
    for (int i = 0; i < KeyedUnarchiver::maximumDepth + 5; ++i)
        nested = QVariantList { nested };
    auto tooDeep = KeyedArchiver::archivedData(nested);
    ASSERT_FALSE(tooDeep);
    EXPECT_EQ(tooDeep.error().code(), KeyedArchiveErrorCode::TooLarge);

    // A chain of 2000 arrays, each holding the next.
    QString objects = "<dict><key>$classname</key><string>NSArray</string><key>$classes</key><array><string>NSArray</"
                      "string><string>NSObject</string></array></dict>";
    // The class entry is object 1 and the arrays are numbers 2 to 2001, each referring to the
    // next. The last one refers to 2002, the text "end" added after the loop. No reference is
    // circular or out of range, which leaves the depth as the reason for TooLarge.
    for (int i = 2; i < 2002; ++i)
        objects += QString("<dict><key>NS.objects</key><array>%1</array><key>$class</key>%2</dict>")
                       .arg(uid(i + 1), uid(1));
    objects += "<string>end</string>";
    auto chain = KeyedUnarchiver::unarchivedObject(handArchive(objects, uid(2)), KeyedUnarchiver::jsonClasses());
    ASSERT_FALSE(chain);
    EXPECT_EQ(chain.error().code(), KeyedArchiveErrorCode::TooLarge);

    auto cyclic = std::make_shared<SelfReferring>();
    // Can only be set once the shared_ptr exists, since the weak pointer is made from it.
    cyclic->self = cyclic;
    auto encoded = KeyedArchiver::archivedData(cyclic);
    ASSERT_FALSE(encoded);
    EXPECT_EQ(encoded.error().code(), KeyedArchiveErrorCode::EncodingFailed);
}

TEST_F(KeyedArchiveTest, DamagedBytesNeverCrash)
{
    const QByteArray archive = *KeyedArchiver::archivedData(sampleHighlight());
    // Tries every seventh length from 0 up, which keeps the run short. Any prefix shorter than the
    // archive has to be refused, the empty one included.
    for (qsizetype length = 0; length < archive.size(); length += 7)
        EXPECT_FALSE(KeyedUnarchiver::unarchivedObject(archive.left(length), testClasses())) << length;
    // Every byte changed in turn: the reader either decodes or fails, never crashes.
    int decoded = 0;
    for (qsizetype i = 0; i < archive.size(); ++i) {
        // The masks flip the lowest bit, the highest bit and all eight bits of the byte. A byte of
        // 0x41 thus becomes 0x40, 0xC1 and 0xBE.
        for (char flip : { '\x01', '\x80', '\xff' }) {
            QByteArray damaged = archive;
            damaged[i] = static_cast<char>(damaged[i] ^ flip);
            decoded += KeyedUnarchiver::unarchivedObject(damaged, testClasses()).hasValue();
        }
    }
    // Some changes still decode, for instance one that turns a letter of a name into another, so
    // the count is not expected to be zero. There are three attempts per byte, and at least one of
    // them must have been refused.
    EXPECT_LT(decoded, archive.size() * 3);
}

TEST_F(KeyedArchiveTest, ReadsTheHandBuiltFixtures)
{
    // The expected values below mirror the content of the stored file, so the two have to be
    // changed together. This input does not come from the writer in the same run, which catches a
    // change that writer and reader make in step.
    const QString folder = fixturesDir() + QStringLiteral("/keyed-archives");
    QFile dictionary(folder + "/message.archive");
    ASSERT_TRUE(dictionary.open(QIODevice::ReadOnly));
    auto message = KeyedUnarchiver::unarchivedObject(dictionary.readAll(), KeyedUnarchiver::foundationClasses());
    ASSERT_TRUE(message) << message.error().what();
    const QVariantMap map = message->toMap();
    EXPECT_EQ(map.value("action").toLongLong(), 11);
    EXPECT_EQ(map.value("row").toString(), "Attack");
    EXPECT_EQ(map.value("times").toList(), QVariantList({ 1.5, -2LL }));
    EXPECT_EQ(map.value("id").toUuid(), QUuid("{00112233-4455-6677-8899-aabbccddeeff}"));
    EXPECT_EQ(map.value("color").value<QColor>().rgba64(), QColor::fromRgbF(1, 0, 0, 1).rgba64());
}

} // namespace

// The fixture can be used here although its unnamed namespace is closed, because names from such a
// namespace stay visible in the rest of the same file.
TEST_F(KeyedArchiveTest, IndexSetsRoundTripAndBadRangesFail)
{
    const KeyedUnarchiver::ClassNames allowed { QStringLiteral("NSIndexSet") };
    // A range starting here with length 3 ends exactly at maximumEnd and is accepted in the list
    // below. The same start with length 4 goes one further and must be refused by fromRanges.
    const auto big = IndexSet::maximumEnd - 3;
    // The third set is given unsorted and with 2 twice. It stands for the ranges 0 to 2, 5 and 9,
    // so indexesBelow(6) further down gives 0, 1, 2, 5.
    const IndexSet sets[] = {
        IndexSet(),
        IndexSet::fromIndexes({ 2 }),
        IndexSet::fromIndexes({ 5, 0, 1, 2, 9, 2 }),
        *IndexSet::fromRanges({ { 3, 200 }, { 1000, 1 }, { big, 3 } }),
    };
    for (const IndexSet& set : sets) {
        const auto data = KeyedArchiver::archivedData(QVariant::fromValue(set));
        ASSERT_TRUE(data) << data.error().what();
        const auto read = KeyedUnarchiver::unarchivedObject(*data, allowed);
        ASSERT_TRUE(read) << read.error().what();
        ASSERT_EQ(read->metaType(), QMetaType::fromType<IndexSet>());
        EXPECT_EQ(read->value<IndexSet>(), set);
    }
    EXPECT_EQ(sets[2].indexesBelow(6), (std::vector<std::size_t> { 0, 1, 2, 5 }));
    EXPECT_EQ(sets[3].indexesBelow(5), (std::vector<std::size_t> { 3, 4 }));
    // The refusals cover two ranges that share index 5, a range of length 0, and one that runs
    // past maximumEnd.
    EXPECT_FALSE(IndexSet::fromRanges({ { 4, 2 }, { 5, 1 } }));
    EXPECT_FALSE(IndexSet::fromRanges({ { 4, 0 } }));
    EXPECT_FALSE(IndexSet::fromRanges({ { big, 4 } }));

    // Not admitted unless asked for.
    const auto plain = KeyedUnarchiver::unarchivedObject(
        *KeyedArchiver::archivedData(QVariant::fromValue(sets[1])), KeyedUnarchiver::foundationClasses());
    ASSERT_FALSE(plain);
    EXPECT_EQ(plain.error().code(), KeyedArchiveErrorCode::UnknownClass);

    // The archive names NSMutableIndexSet while the allow-list holds only NSIndexSet. Since the
    // read called good has to succeed, the mutable class is admitted under the plain name.
    const QString indexSetClass = "<dict><key>$classname</key><string>NSMutableIndexSet</string><key>$classes</key>"
                                  "<array><string>NSMutableIndexSet</string><string>NSIndexSet</string>"
                                  "<string>NSObject</string></array></dict>";
    // Builds the layout for several ranges: object 1 is the set, 2 its class and 3 the packed
    // bytes. The count is passed separately from the bytes so that a test can make the two
    // disagree.
    const auto packed = [&](const QByteArray& bytes, int count) {
        return handArchive(QString("<dict><key>NSRangeCount</key><integer>%1</integer><key>NSRangeData</key>%2"
                                   "<key>$class</key>%3</dict>%4<data>%5</data>")
                               .arg(count)
                               .arg(uid(3), uid(2), indexSetClass, QString::fromLatin1(bytes.toBase64())));
    };
    // Builds the layout for one range, where location and length are plain integers and there is
    // no packed data. They are taken as text so that a case can use any number it likes.
    const auto single = [&](const char* location, const char* length) {
        return handArchive(QString("<dict><key>NSRangeCount</key><integer>1</integer><key>NSLocation</key>"
                                   "<integer>%1</integer><key>NSLength</key><integer>%2</integer><key>$class</key>%3"
                                   "</dict>%4")
                               .arg(location, length, uid(2), indexSetClass));
    };
    // A set written by another writer (Python's plistlib): ranges {0, 2}, {5, 1}, {133, 129}.
    QFile seed(sourceDir() + QStringLiteral("/fuzz/corpus/keyed-unarchiver/index-set-ranges.bplist"));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const auto seeded = KeyedUnarchiver::unarchivedObject(seed.readAll(), allowed);
    ASSERT_TRUE(seeded) << seeded.error().what();
    // In this file 133 and 129 are above 127 and so take two bytes each when packed, which tests
    // multi-byte numbers written by other code.
    EXPECT_EQ(seeded->value<IndexSet>(), *IndexSet::fromRanges({ { 0, 2 }, { 5, 1 }, { 133, 129 } }));

    // Each number is stored seven bits at a time, lowest bits first, and a set high bit means
    // another byte follows. So 0x85 0x01 is 5 + 128 = 133, and the five bytes read as the ranges
    // {1, 2} and {133, 3}.
    const auto good = KeyedUnarchiver::unarchivedObject(packed(QByteArray("\x01\x02\x85\x01\x03", 5), 2), allowed);
    ASSERT_TRUE(good) << good.error().what();
    EXPECT_EQ(good->value<IndexSet>().indexesBelow(1000), (std::vector<std::size_t> { 1, 2, 133, 134, 135 }));
    // Most cases break one rule of the packed form. With a count of 2, the bytes 1 2 5 1 7 leave
    // the 7 unread; 0x81 at the end promises a byte that never comes; 1 5 3 1 gives a second range
    // inside the first; and nine 0xff bytes followed by 0x7f carry 70 bits. In the single form,
    // 9223372036854775800 + 100 is more than a signed 64-bit integer can hold.
    const struct {
        const char* name;
        QByteArray data;
    } bad[] = {
        { "more ranges than bytes", packed(QByteArray("\x01\x02", 2), 5) },
        { "bytes left over", packed(QByteArray("\x01\x02\x05\x01\x07", 5), 2) },
        { "truncated number", packed(QByteArray("\x01\x02\x85\x81", 4), 2) },
        { "overlapping ranges", packed(QByteArray("\x01\x05\x03\x01", 4), 2) },
        { "ranges out of order", packed(QByteArray("\x09\x01\x03\x01", 4), 2) },
        { "empty range", packed(QByteArray("\x01\x00\x03\x01", 4), 2) },
        { "number beyond 64 bits", packed(QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\xff\x7f\x01\x01\x01", 13), 2) },
        { "range past the end", single("9223372036854775800", "100") },
        { "negative count", single("-1", "2") },
    };
    for (const auto& c : bad) {
        const auto result = KeyedUnarchiver::unarchivedObject(c.data, allowed);
        ASSERT_FALSE(result) << c.name;
        // The code must be DecodingFailed, which shows that the class was accepted and the content
        // was refused. UnknownClass here would mean that the ranges were never looked at.
        EXPECT_EQ(result.error().code(), KeyedArchiveErrorCode::DecodingFailed) << c.name << ": " << result.error().what();
    }
}
