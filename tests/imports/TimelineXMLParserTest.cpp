/*
 * Feeds the XML timeline reader text in different encodings, with damaged markup, odd numbers and
 * foreign roots, and checks what it returns. The helpers wrap records in the marker elements,
 * encode them as UTF-8 and call read, whose outcome holds the record lists, an optional error and
 * a flag for documents of another kind. Some tests leave the marker elements out on purpose,
 * because text without them skips the cleaning step. The last test goes through a file on disk,
 * where a parse error also raises an alert.
 */
#include "imports/TimelineXMLParser.h"
#include "imports/XMLReading.h"
#include "widgets/SkinnedAlert.h"

#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A timeline file around the given instances (and rows), as the markers require.
QString timelineText(const QString& instances, const QString& rows = {})
{
    return QStringLiteral("<file><ALL_INSTANCES>%1</ALL_INSTANCES><ROWS>%2</ROWS></file>").arg(instances, rows);
}

// Always encodes as UTF-8; tests about other encodings call read with their own bytes.
TimelineXMLParser::Outcome readText(const QString& text)
{
    return TimelineXMLParser::read(text.toUtf8());
}

// Returns a reference into the outcome. Called on a temporary, as some tests do, it is valid only
// until the end of that full expression, so the field has to be compared there and not stored by
// reference. An empty list fails the expectation and yields a blank record, which avoids calling
// front on nothing.
const XMLInstance& onlyInstance(const TimelineXMLParser::Outcome& outcome)
{
    static const XMLInstance none;
    EXPECT_EQ(outcome.result.highlights->size(), 1u);
    return outcome.result.highlights->empty() ? none : outcome.result.highlights->front();
}

} // namespace

TEST(TimelineXMLParser, decodesWithTheFirstEncodingThatHoldsBothMarkers)
{
    // The declaration names Latin-1, but the bytes are UTF-8: they are read as UTF-8.
    const QByteArray latinDeclared = QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>")
        + timelineText(QStringLiteral("<instance><code>Flügel</code><start>1.0</start><end>2.0</end></instance>"))
              .toUtf8();
    const auto text = TimelineXMLParser::readText(latinDeclared);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->second, QStringConverter::Utf8);
    // Cleaning rewrites the declaration to name the encoding that was really used. If "ISO-8859-1"
    // stayed in place, it would contradict the decoded text.
    EXPECT_TRUE(TimelineXMLParser::cleanXMLText(text->first, text->second)
                    .startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><file>")));
    EXPECT_EQ(onlyInstance(TimelineXMLParser::read(latinDeclared)).code, QStringLiteral("Flügel"));

    // UTF-16 little-endian with its byte-order mark.
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    const QByteArray wide = utf16.encode(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
        + timelineText(QStringLiteral("<instance><code>Tor</code><start>1.0</start><end>2.0</end></instance>"),
            QStringLiteral("<row><code>Tor</code><R>1</R><G>2</G><B>3</B></row>")));
    const auto outcome = TimelineXMLParser::read(wide);
    EXPECT_FALSE(outcome.error);
    EXPECT_EQ(onlyInstance(outcome).code, QStringLiteral("Tor"));
    ASSERT_EQ(outcome.result.rows->size(), 1u);
    // The reader keeps the component as written; turning it into a colour is left to the import.
    EXPECT_EQ(outcome.result.rows->front().B, 3.0f);

    // Without "<ALL_INSTANCES>" the text is read as it is: a bare ampersand fails the parse.
    const auto unmarked
        = readText(QStringLiteral("<file><instance><code>A & B</code><start>1.0</start><end>2.0</end></instance></file>"));
    EXPECT_TRUE(unmarked.error);
    // All three lists are set even after a failed parse, so callers may dereference them without
    // checking the error first.
    EXPECT_TRUE(unmarked.result.highlights && unmarked.result.rows && unmarked.result.global);
}

TEST(TimelineXMLParser, cleansAmpersandsFlagsAndDeclarations)
{
    // The capitalised declaration and the flag tags that are never closed are not well-formed XML,
    // so this parses only because the text is cleaned first.
    const auto outcome = readText(QStringLiteral("<?XML version=\"1.0\"?>")
        + timelineText(QStringLiteral("<instance><code>A & B &amp; C &lt;D&gt; &#60;</code><flag><flag> "
                                      "<start>1.0</start><end>2.0</end></instance>")));
    EXPECT_FALSE(outcome.error) << outcome.error.value_or(QString()).toStdString();
    // The bare ampersand and the escaped one end up the same, and the named and numeric forms of
    // "<" both become the character.
    EXPECT_EQ(onlyInstance(outcome).code, QStringLiteral("A & B & C <D> <"));

    // Writers put characters outside their encoding as numeric references; they read as the characters. What the
    // reader cannot decode without a document type stays as written.
    struct Case {
        const char* written;
        const char* read;
    };
    // The second half holds references that must survive unchanged: null and a lone surrogate are
    // not valid characters, and the others have a capital X, no digits, a stray letter or no
    // semicolon. Decoding happens once, so "&amp;amp;" gives "&amp;" and not "&". The emoji is
    // written in hex and in decimal, 1F600 being 128512, and lies outside the range of a single
    // UTF-16 unit.
    const Case references[] = {
        { "Receiver: Klaas N&#xF8;me", "Receiver: Klaas Nøme" },
        { "Jos&#233; &quot;Pepe&quot; &apos;10&apos;", "José \"Pepe\" '10'" },
        { "&#x1F600; &#128512;", "\U0001F600 \U0001F600" },
        { "&nbsp;&copy; &#0; &#xD800; &#X41; &#x; &#12a; &#;", "&nbsp;&copy; &#0; &#xD800; &#X41; &#x; &#12a; &#;" },
        { "Tom &amp;amp; Jerry & &", "Tom &amp; Jerry & &" },
        { "no end &#x41", "no end &#x41" },
    };
    for (const Case& each : references) {
        const auto read = readText(timelineText(QStringLiteral("<instance><code>Pass</code><start>1</start><end>2</end>"
                                                               "<label><text>%1</text></label></instance>")
                .arg(QString::fromUtf8(each.written))));
        ASSERT_FALSE(read.error) << each.written;
        ASSERT_EQ(onlyInstance(read).labels.size(), 1u) << each.written;
        EXPECT_EQ(onlyInstance(read).labels[0].text, QString::fromUtf8(each.read)) << each.written;
    }

    // Without an encoding the added declaration names none. The open flag tag is closed as an
    // empty element and the space after it goes.
    const QString cleaned = TimelineXMLParser::cleanXMLText(QStringLiteral("<a><flag> x</a>"), std::nullopt);
    EXPECT_EQ(cleaned, QStringLiteral("<?xml version=\"1.0\"?><a><flag></flag>x</a>"));
}

TEST(TimelineXMLParser, readsRecordsByLowerCasedNamesAndStrictNumbers)
{
    // The first instance mixes letter case and contains elements that do not belong where they
    // stand: a colour component and a group directly in the instance, and a code inside a label.
    // None of them may overwrite the fields of the record. The three "Bad" instances hold number
    // forms that must be refused: spaces before or after, a decimal or thousands comma, "inf" and
    // hexadecimal.
    const auto outcome = readText(timelineText(
        QStringLiteral("<Instance><Code>Goal</Code><Start>5.5</Start><END>-1e1</END><Free_Text>note</Free_Text>"
                       "<R>7</R><group>ignored</group>"
                       "<Label><code>ignored</code><GROUP>Team</GROUP><Text>Home</Text><TIME>6.25</TIME></Label>"
                       "<label><text>Untimed</text></label></Instance>"
                       "<instance><code>Bad</code><start> 12.5</start><end>12,5</end></instance>"
                       "<instance><code>Bad</code><start>12.5 </start><end>1,000</end></instance>"
                       "<instance><code>Bad</code><start>inf</start><end>0x10</end></instance>"
                       "<global><text>Kick-off</text><time>3.0</time></global>"),
        QStringLiteral("<ROW><CODE>Goal</CODE><r>65536</r><g>0</g><b>0</b><start>9</start></ROW>")));
    ASSERT_FALSE(outcome.error);
    ASSERT_EQ(outcome.result.highlights->size(), 4u);
    const XMLInstance& goal = outcome.result.highlights->front();
    EXPECT_EQ(goal.code, QStringLiteral("Goal"));
    EXPECT_EQ(goal.start, 5.5);
    // Exponents are accepted, so "-1e1" is -10. The reader does not mind that the end lies before
    // the start.
    EXPECT_EQ(goal.end, -10.0);
    EXPECT_EQ(goal.free_text, QStringLiteral("note"));
    ASSERT_EQ(goal.labels.size(), 2u);
    EXPECT_EQ(goal.labels[0].text, QStringLiteral("Home"));
    EXPECT_EQ(goal.labels[0].group, QStringLiteral("Team"));
    EXPECT_EQ(goal.labels[0].time, 6.25);
    EXPECT_FALSE(goal.labels[1].time);
    // Starts at 1 to pass over the good record. An unreadable number leaves the field unset but
    // does not drop the instance, so a caller has to allow for records without times.
    for (std::size_t index = 1; index < 4; ++index) {
        SCOPED_TRACE(index);
        EXPECT_FALSE((*outcome.result.highlights)[index].start);
        EXPECT_FALSE((*outcome.result.highlights)[index].end);
    }
    ASSERT_EQ(outcome.result.rows->size(), 1u);
    EXPECT_EQ(outcome.result.rows->front().code, QStringLiteral("Goal"));
    EXPECT_EQ(outcome.result.rows->front().R, 65536.0f);
    ASSERT_EQ(outcome.result.global->size(), 1u);
    EXPECT_EQ(outcome.result.global->front().text, QStringLiteral("Kick-off"));
    EXPECT_EQ(outcome.result.global->front().time, 3.0);
}

// The CDATA part is dropped and not joined to the text around it, so the code is "Shown" and not
// "HiddenShown". The line breaks and indentation between elements must not end up in a field
// either.
TEST(TimelineXMLParser, skipsCharacterDataAndTheTextBetweenRecords)
{
    const auto outcome = readText(timelineText(QStringLiteral(
        "\n  <instance>\n    <code><![CDATA[Hidden]]>Shown</code>\n    <start>1.0</start><end>2.0</end>\n  </instance>\n")));
    EXPECT_EQ(onlyInstance(outcome).code, QStringLiteral("Shown"));
    EXPECT_FALSE(onlyInstance(outcome).free_text);
}

// A file of another kind parses, but its root is not a timeline's: no records and no parse failure, so that the
// import refuses it with its own message.
TEST(TimelineXMLParser, aDocumentOfAnotherKindGivesNoRecords)
{
    // The second and third documents contain complete instance elements, the third even a whole
    // timeline below another root. Only the outermost element decides, so none of these instances
    // may be picked up.
    for (const char* other : { R"(<?xml version="1.0"?><Games><Game id="1"><Event type_id="1" min="1" sec="0"/>
                                   </Game></Games>)",
             "<SoccerFeed><instance><code>A</code><start>1</start><end>2</end></instance></SoccerFeed>",
             "<games><file><ALL_INSTANCES><instance><code>A</code><start>1</start><end>2</end></instance>"
             "</ALL_INSTANCES></file></games>" }) {
        const auto outcome = TimelineXMLParser::read(QByteArray(other));
        // Another kind of document is reported through its own flag and not as an error, which
        // lets a caller tell it from a damaged timeline.
        EXPECT_TRUE(outcome.otherKind) << other;
        EXPECT_FALSE(outcome.error) << other;
        EXPECT_TRUE(outcome.result.highlights && outcome.result.highlights->empty()) << other;
        EXPECT_TRUE(outcome.result.rows && outcome.result.rows->empty()) << other;
    }
    // Capitals in the root, and a converter's UTF-16 file without declaration or byte-order mark, are timelines.
    QStringEncoder utf16(QStringConverter::Utf16LE);
    const QByteArray wide = utf16.encode(
        timelineText(QStringLiteral("<instance><ID>1</ID><code>Pass</code><start>1</start><end>2</end>"
                                    "<label><text>Klaas N&#xF8;me</text></label></instance>")));
    // The first document has no marker elements and is still accepted, because its root is "file"
    // apart from the letter case.
    for (const QByteArray& timeline : { QByteArray("<FILE><instance><code>A</code><start>1</start><end>2</end>"
                                                   "</instance></FILE>"),
             wide }) {
        const auto outcome = TimelineXMLParser::read(timeline);
        EXPECT_FALSE(outcome.otherKind);
        EXPECT_FALSE(outcome.error);
        EXPECT_EQ(outcome.result.highlights->size(), 1u);
    }
    EXPECT_EQ(onlyInstance(TimelineXMLParser::read(wide)).labels.at(0).text, QStringLiteral("Klaas Nøme"));
}

TEST(TimelineXMLParser, refusesDeepNestingAndDeclaredEntities)
{
    QString deep;
    // Each pass adds one enclosing level, so the innermost element is at least five levels past
    // the limit even before the two outer elements are counted.
    for (int level = 0; level < TimelineXMLParser::maximumDepth + 5; ++level)
        deep = QStringLiteral("<x>") + deep + QStringLiteral("</x>");
    EXPECT_TRUE(readText(timelineText(deep)).error);

    // Unmarked text is read as it is; the entities it declares are refused, not expanded.
    const auto declared = readText(QStringLiteral("<!DOCTYPE file [<!ENTITY big \"Boom\">]><file><instance><code>&big;"
                                                  "</code><start>1.0</start><end>2.0</end></instance></file>"));
    EXPECT_TRUE(declared.error);
    // The instance that uses the entity is not kept with an empty or partial code.
    EXPECT_TRUE(declared.result.highlights->empty());
}

TEST(TimelineXMLParser, aPartialFileAlertsAndKeepsTheRecordsBeforeTheError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("partial.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Cut off inside the closing part of the second instance. The first is complete and must be
    // kept; the second has a code and a start but never ends, so it is dropped.
    file.write(QStringLiteral("<file><ALL_INSTANCES><instance><code>A</code><start>1.0</start><end>2.0</end></instance>"
                              "<instance><code>B</code><start>3.0</start><en")
                   .toUtf8());
    // Closing flushes the buffered bytes, so the parser finds the whole text when it opens the
    // same path.
    file.close();

    QStringList alerts;
    // The button press is queued so that it follows the responder's return, once the alert is
    // processing events.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        alerts << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    const XMLTimelineResult result = TimelineXMLParser(path).parse();
    // The responder refers to the local list, so it must not stay installed after the test ends.
    SkinnedAlert::setTestResponder({});
    ASSERT_EQ(alerts.size(), 1);
    // The column is left open by checking only the beginning and the end of the message. The line
    // is 1 because the text was written without line breaks.
    EXPECT_TRUE(alerts[0].startsWith(
        "XML parsing failed. The timeline was not completely imported. Please check and fix your XML! “"
        + QFileInfo(path).fileName() + "”: line 1, column "))
        << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].endsWith("Premature end of document.")) << alerts[0].toStdString();
    ASSERT_EQ(result.highlights->size(), 1u);
    EXPECT_EQ(result.highlights->front().code, QStringLiteral("A"));

    // A file over the bound is not read at all.
    const auto bounded = XMLReading::readFile(path, 16);
    EXPECT_TRUE(bounded.opened);
    EXPECT_TRUE(bounded.error);
    EXPECT_TRUE(bounded.bytes.isEmpty());
    EXPECT_EQ(XMLReading::readFile(path, 4096).bytes.size(), QFileInfo(path).size());

    // A file that cannot be opened: three empty lists and no alert.
    const XMLTimelineResult missing = TimelineXMLParser(folder.filePath(QStringLiteral("missing.xml"))).parse();
    EXPECT_TRUE(missing.rows && missing.rows->empty() && missing.highlights && missing.highlights->empty()
        && missing.global && missing.global->empty());
    EXPECT_EQ(alerts.size(), 1);
}
