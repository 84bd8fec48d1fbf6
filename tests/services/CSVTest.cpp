/*
 * Checks how CSV text is taken apart and put together. Reading settles the encoding first, then
 * takes the delimiter from the header line and the enclosing quote from how often it occurs, and
 * finally splits the fields. Writing drops rows that do not match the headers, encloses and
 * doubles quotes, and puts a guard before texts that look like formulas. The last test joins both
 * directions: whatever is written must come back field for field, enclosed or bare.
 */
#include "services/CSV.h"

#include "tests/common/AlertAnswerer.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray csvFileBytes(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened gives no bytes, so the comparison with the expected content
    // fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ASSERT_TRUE can be used only in a function that returns void. It leaves this function alone, and
// the calling test goes on.
void writeCsvBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Turns each value into text, so that rows can be compared with plain strings whatever type the
// variants hold.
QList<QStringList> csvRows(const CSV& csv)
{
    QList<QStringList> rows;
    for (const QVariantList& row : csv.data) {
        QStringList fields;
        for (const QVariant& value : row)
            fields << value.toString();
        rows << fields;
    }
    return rows;
}

// An empty encapsulater means that no quote occurred often enough to be taken as the file's own.
// Single fields may still be enclosed in double quotes and are read that way.
struct CSVReadCase {
    const char* what;
    QByteArray bytes;
    QString delimiter;
    QString encapsulater;
    QStringList headers;
    QList<QStringList> data;
};

} // namespace

TEST(CSVTest, readsFilesWithTheDetectedDelimiterAndEncapsulater)
{
    const QString q = QStringLiteral("\"");
    // One comma and one semicolon tie, and the comma wins; it is also the choice when no candidate
    // occurs. In a header like "a;b;c",d the semicolons lie inside quotes and do not count, so one
    // comma beats them, but if the quote never closes they do count and the quote stays in the
    // field. A blank first line gives no headers and leaves the later lines as data. A carriage
    // return alone ends no line: it vanishes, and "b" and "1" become "b1". Inside quotes, CRLF
    // becomes a single line feed.
    const QList<CSVReadCase> cases {
        { "semicolons", "a;b;c\n1;2;3\n", ";", "", { "a", "b", "c" }, { { "1", "2", "3" } } },
        { "every field quoted", "\"a\",\"b\"\n\"1\",\"2\"", ",", q, { "a", "b" }, { { "1", "2" } } },
        { "a comma/semicolon tie", "a,b;c", ",", "", { "a", "b;c" }, {} },
        { "no candidate", "alpha\nbeta", ",", "", { "alpha" }, { { "beta" } } },
        { "CRLF line ends", "a;b\r\n1;2\r\n", ";", "", { "a", "b" }, { { "1", "2" } } },
        { "empty first line", "\nx,y\n1,2", ",", "", {}, { { "x", "y" }, { "1", "2" } } },
        { "one-space first line and blank lines", " \nx,y\n \n\n1,2", ",", "", {}, { { "x", "y" }, { "1", "2" } } },
        { "spaces kept, empty fields kept", "a, b\n1,,3", ",", "", { "a", " b" }, { { "1", "", "3" } } },
        { "carriage returns alone", "a,b\r1,2", ",", "", { "a", "b1", "2" }, {} },
        { "a quote too rare to enclose", "a,b\nsay \"x\",2", ",", "", { "a", "b" }, { { "say \"x\"", "2" } } },
        { "an enclosed delimiter", "\"x\",\"y\"\n\"1,5\",\"2\"", ",", q, { "x", "y" }, { { "1,5", "2" } } },
        { "doubled quotes and a line break inside", "\"a\",\"b\"\n\"say \"\"hi\"\"\",\"one\r\ntwo\"\n\"3\",\"4\"", ",",
            q, { "a", "b" }, { { "say \"hi\"", "one\ntwo" }, { "3", "4" } } },
        { "a quote inside an unenclosed field is dropped", "\"a\",\"b\",\"c\"\n\"1\",x\"y,\"3\"", ",", q,
            { "a", "b", "c" }, { { "1", "xy", "3" } } },
        { "an enclosure that never closes reads as its line", "\"a\",\"b\"\n\"1\",\"2", ",", q, { "a", "b" },
            { { "1", "2" } } },
        { "tabs", "a\tb\n1\t2", "\t", "", { "a", "b" }, { { "1", "2" } } },
        { "quoted only where a field needs it, too rarely for the counts",
            "Row,Start,End,Comment,Events\nAttack,1,3,\"Good, clean\",\"Pass,Shot\"\n"
            "Press,4,5,\"one\r\ntwo\",\"say \"\"hi\"\"\"\nB,6,7,\"\",x\n",
            ",", "", { "Row", "Start", "End", "Comment", "Events" },
            { { "Attack", "1", "3", "Good, clean", "Pass,Shot" }, { "Press", "4", "5", "one\ntwo", "say \"hi\"" },
                { "B", "6", "7", "", "x" } } },
        { "a single quote too rare to enclose", "a,b\n'x,y',2", ",", "", { "a", "b" }, { { "'x", "y'", "2" } } },
        { "single quotes by their count, and a double-quoted field", "'a';'b';'c'\n\"x;y\";'2';'3'\n'4';'5';'6'", ";",
            "'", { "a", "b", "c" }, { { "x;y", "2", "3" }, { "4", "5", "6" } } },
        // The header line alone names the delimiter: fields of the analyst's may hold any number of the others.
        { "comments with more semicolons and tabs than the file has commas",
            "Name,Comment\nA,one; two; three; four; five\nB,\"x\ty\tz\tw\"\n", ",", "", { "Name", "Comment" },
            { { "A", "one; two; three; four; five" }, { "B", "x\ty\tz\tw" } } },
        { "delimiters inside a quoted header do not count", "\"a;b;c\",d\n1,2", ",", "", { "a;b;c", "d" },
            { { "1", "2" } } },
        { "a quoted header over two lines", "\"a\nb;c;d\",e\n1,2", ",", "", { "a\nb;c;d", "e" }, { { "1", "2" } } },
        { "a header quote that never closes counts its line", "\"a;b;c\n1;2;3", ";", "", { "\"a", "b", "c" },
            { { "1", "2", "3" } } },
        { "a blank first line: the next one names it", "\na;b\n1;2,5", ";", "", {}, { { "a", "b" }, { "1", "2,5" } } },
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const CSVReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        // One name serves all the cases, because writing truncates what the last one left.
        const QString path = folder.filePath(QStringLiteral("in.csv"));
        writeCsvBytes(path, c.bytes);
        const CSV csv = CSV::read(path);
        EXPECT_FALSE(csv.error);
        EXPECT_EQ(csv.delimiter, c.delimiter);
        EXPECT_EQ(csv.encapsulater, c.encapsulater);
        EXPECT_EQ(csv.headers, c.headers);
        EXPECT_EQ(csvRows(csv), c.data);
    }
}

TEST(CSVTest, detectsTheEncodingAndRefusesWhatIsNoText)
{
    const QString text = QStringLiteral("Spieler;Größe\nMüller;1,80");
    // QStringEncoder writes no byte-order mark unless asked to, so the mark is put in front by
    // hand.
    const auto withMark = [&](QByteArray mark, QStringConverter::Encoding encoding) {
        return mark + QStringEncoder(encoding).encode(text);
    };
    // The UTF-32 little-endian mark begins with the UTF-16 one, FF FE, so the longer mark has to
    // be recognised first. Its zero bytes would end a C string, hence the explicit lengths. The
    // last sample has no mark and is not valid UTF-8, since its umlauts are single bytes, and is
    // still read, as Latin-1.
    for (const QByteArray& bytes : QList<QByteArray> { text.toUtf8(), QByteArray("\xEF\xBB\xBF") + text.toUtf8(),
             withMark("\xFF\xFE", QStringConverter::Utf16LE), withMark("\xFE\xFF", QStringConverter::Utf16BE),
             withMark(QByteArray("\xFF\xFE\x00\x00", 4), QStringConverter::Utf32LE),
             withMark(QByteArray("\x00\x00\xFE\xFF", 4), QStringConverter::Utf32BE), text.toLatin1() }) {
        const CSV csv = CSV::fromBytes(bytes);
        EXPECT_FALSE(csv.error) << bytes.toHex().constData();
        EXPECT_EQ(csv.headers, (QStringList { "Spieler", "Größe" })) << bytes.toHex().constData();
        EXPECT_EQ(csvRows(csv), (QList<QStringList> { { "Müller", "1,80" } }));
    }

    QTemporaryDir folder;
    const QString lines = QString(QLatin1Char('\n')).repeated(CSV::maximumLines + 1);
    // A missing file, a folder, bytes with a zero and a control character, half a UTF-16 surrogate
    // pair, and more lines than the maximum all end in the same error.
    for (const CSV& csv : QList<CSV> { CSV::read(folder.filePath(QStringLiteral("missing.csv"))),
             CSV::read(folder.path()), CSV::fromBytes(QByteArray("a,b\n\0\x01", 6)),
             CSV::fromBytes(QByteArray("\xFF\xFE\x00\xD8", 4)), CSV::fromText(lines) }) {
        ASSERT_TRUE(csv.error);
        EXPECT_EQ(csvErrorDescription(*csv.error), QStringLiteral("The CSV file was unreadable by the system."));
        // A failed read hands over nothing partial: no headers, no rows, and the comma as
        // delimiter.
        EXPECT_TRUE(csv.headers.isEmpty());
        EXPECT_TRUE(csv.data.isEmpty());
        EXPECT_EQ(csv.delimiter, QStringLiteral(","));
    }
}

TEST(CSVTest, writesEnclosedFieldsAndDropsRowsOfTheWrongLength)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    CSV csv({ "A", "B" }, { { "x", "y" }, { "z" }, { 1, 2.5 } });
    ASSERT_TRUE(csv.write(path));
    // Numbers are enclosed like text, and no line break follows the last row.
    EXPECT_EQ(csvFileBytes(path), QByteArray("\"A\",\"B\"\n\"x\",\"y\"\n\"1\",\"2.5\""));
    // The short row is gone from the object as well as from the file, so callers must expect write
    // to change the data.
    ASSERT_EQ(csv.data.size(), 2);
    EXPECT_EQ(csv.data[1], (QVariantList { 1, 2.5 }));

    CSV empty({}, { { "x" } });
    const QString none = folder.filePath(QStringLiteral("none.csv"));
    // Without headers there is nothing to write: the call fails, no file is made, and the row is
    // dropped because its length is not 0.
    EXPECT_FALSE(empty.write(none));
    EXPECT_FALSE(QFile::exists(none));
    EXPECT_TRUE(empty.data.isEmpty());

    // Read from a file without quotes, written back bare.
    writeCsvBytes(path, "a;b\n1;2");
    CSV bare = CSV::read(path);
    // The delimiter and the missing encapsulater found while reading are used again for writing,
    // so the bytes do not change.
    ASSERT_TRUE(bare.write(path));
    EXPECT_EQ(csvFileBytes(path), QByteArray("a;b\n1;2"));
}

TEST(CSVTest, numbersAreWrittenInTheirShortestFormWithAPoint)
{
    // A double keeps a decimal to set it apart from an integer: 2.0 gives "2.0", while 7 gives
    // "7". The float 0.1f must be shortened as a float; widened to double first, it would show
    // digits such as 0.10000000149.
    const QList<std::pair<QVariant, QString>> cases { { 2.0, "2.0" }, { 0.25, "0.25" }, { 0.1f, "0.1" },
        { 1e20, "1e+20" }, { -3.5, "-3.5" }, { 7, "7" }, { qint64(-9000000000), "-9000000000" },
        { QStringLiteral("2"), "2" }, { true, "true" } };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(CSV::valueText(value), text) << value.typeName();
}

TEST(CSVTest, quotesDelimitersAndFormulasAreWrittenSafely)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.csv"));
    // Holds a delimiter, quotes and a line break at once, each of which would split or end the
    // field if it were written bare.
    const QString comment = QStringLiteral("Good, \"clean\" pass\nthen a shot");
    CSV csv({ "Row", "Comment" }, { { "Attack", comment }, { "B", "2" } });
    ASSERT_TRUE(csv.write(path));
    EXPECT_EQ(csvFileBytes(path),
        QByteArray("\"Row\",\"Comment\"\n\"Attack\",\"Good, \"\"clean\"\" pass\nthen a shot\"\n\"B\",\"2\""));
    const CSV back = CSV::read(path);
    EXPECT_EQ(back.headers, (QStringList { "Row", "Comment" }));
    EXPECT_EQ(csvRows(back), (QList<QStringList> { { "Attack", comment }, { "B", "2" } }));

    // Without an encapsulater, only the fields that need it are enclosed.
    CSV bare({ "A", "B" }, { { "x,y", "say \"hi\"" }, { "plain", "1" } });
    // An empty encapsulater means enclosing on demand: "x,y" needs it for its comma, while "plain"
    // and "1" stay bare.
    bare.encapsulater.clear();
    EXPECT_EQ(bare.text(), QStringLiteral("A,B\n\"x,y\",\"say \"\"hi\"\"\"\nplain,1"));

    // Text a spreadsheet would run as a formula gets an apostrophe; numbers do not.
    CSV formulas({ "=cmd" }, { { "=SUM(A1:A9)" }, { "+1+2" }, { "@x" }, { "-5" }, { "+2.5e3" }, { -5 }, { "a=b" } });
    formulas.encapsulater.clear();
    // The first character alone does not decide: "-5" and "+2.5e3" are complete numbers and stay
    // as they are, while "+1+2" is not one and gets the guard. "a=b" has its sign inside and is
    // left alone. Headers are guarded like fields.
    EXPECT_EQ(formulas.text(), QStringLiteral("'=cmd\n'=SUM(A1:A9)\n'+1+2\n'@x\n-5\n+2.5e3\n-5\na=b"));
    formulas.guardsFormulas = false;
    EXPECT_EQ(formulas.text(), QStringLiteral("=cmd\n=SUM(A1:A9)\n+1+2\n@x\n-5\n+2.5e3\n-5\na=b"));
}

TEST(CSVTest, aFailedWriteSaysWhichFileAndWhyAndTheLongestNameStillWrites)
{
    QTemporaryDir folder;
    // The longest name a file may have: its temporary's name is cut, so the file is replaced all the same.
    const QString longest = folder.filePath(QString(250, QLatin1Char('a')) + QStringLiteral(".csv"));
    // 250 letters and the extension make 254 characters, so a temporary name formed by adding to
    // it would pass the usual limit of 255.
    writeCsvBytes(longest, "old");
    // Answers each alert with 0 and records its text, so the failing write below can be checked
    // without anyone at the screen.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    CSV csv({ "A" }, { { "new" } });
    EXPECT_TRUE(csv.write(longest));
    EXPECT_TRUE(csvFileBytes(longest).contains("new"));
    // A successful write shows no alert, so the text recorded below belongs to the failure.
    EXPECT_EQ(answerer.shown, 0);

    // The folder in between does not exist, so the file cannot be created.
    const QString path = folder.filePath(QStringLiteral("missing/out.csv"));
    EXPECT_FALSE(csv.write(path));
    ASSERT_EQ(answerer.texts.size(), 1);
    // The message names the file and the reason.
    EXPECT_TRUE(answerer.texts[0].startsWith("Error creating the CSV file.\n\n" + QDir::toNativeSeparators(path)));
    // Compared by length only, since the wording of the reason depends on the system: something
    // must follow the path.
    EXPECT_GT(answerer.texts[0].size(), QString("Error creating the CSV file.\n\n" + path + "\n").size());
    EXPECT_FALSE(QFileInfo::exists(path));
}

// Every table the application writes, its fields enclosed or bare, reads back field for field: delimiters, quotes
// and line breaks inside fields, and texts a spreadsheet would run as formulas, whose guard the reader takes off.
TEST(CSVTest, whatTheApplicationWritesReadsBackFieldForField)
{
    // "'=x" and "''+1" already look guarded. They come back whole only if the reader takes off no
    // more than the writer put on, so both sides must use the same rule.
    const QStringList texts { "Good, clean", "say \"hi\"", "one\ntwo", "=SUM(A1:A9)", "'=x", "''+1", "-5", "- pressing",
        "'quoted'", "", " spaced ", "a;b", "tab\there", "Pass,Shot,Goal", "'", "\"", "\"\"", "@home",
        "\"starts quoted\" then not" };
    QList<QVariantList> rows;
    QList<QStringList> expected;
    for (const QString& text : texts) {
        rows << QVariantList { text, 2.5, 7 };
        // Reading gives text, so the numbers are expected in the form in which they were written.
        expected << QStringList { text, "2.5", "7" };
    }
    for (const bool enclosed : { true, false }) {
        SCOPED_TRACE(enclosed ? "every field enclosed" : "enclosed where needed");
        // "=Number" takes the guard and its removal through the header line as well.
        CSV csv({ "Field", "=Number", "Count" }, rows);
        if (!enclosed)
            csv.encapsulater.clear();
        const CSV back = CSV::fromText(csv.text());
        EXPECT_FALSE(back.error);
        // The comma has to be recognised again even though some fields hold semicolons and tabs.
        EXPECT_EQ(back.delimiter, QStringLiteral(","));
        EXPECT_EQ(back.headers, (QStringList { "Field", "=Number", "Count" }));
        EXPECT_EQ(csvRows(back), expected);
    }
}
