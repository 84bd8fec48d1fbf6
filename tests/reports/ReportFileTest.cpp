// The report file on real files: the stored order, the newer-version question, the undo history after a load, a
// hand-written file of every kind, and the size limit.

#include "reports/ReportFile.h"
#include "platform/DocumentError.h"
#include "platform/UndoManager.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "scheme/HighlightVariable.h"
#include "services/FileVersionHeader.h"
#include "services/SystemInformation.h"
#include "services/VersionNumber.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Passes reports through files and JSON objects and checks what arrives: saveAs and readFromUrl of
// a document for the whole path, Report::load and the functions of ReportFile for single stages.
// The helper here reduces a report to the strings of its items in list order, with "-" for an item
// that is no label, so one comparison covers order, number and content. Loading can put up an
// alert, so a test that expects one creates its AlertAnswerer first. Files live in temporary
// folders that are removed when the test ends.
QStringList texts(Report& report)
{
    QStringList list;
    for (const auto& item : report.reportItems()) {
        const auto* label = dynamic_cast<const ReportItemLabel*>(item.get());
        list.append(label ? label->stringValue() : QStringLiteral("-"));
    }
    return list;
}

// Builds the record that a stored report carries under "version". The application's name and
// version vary because the question depends on both; the platform part stays fixed.
QJsonObject versionRecord(const QString& name, const QString& version)
{
    return QJsonObject { { "application", QJsonObject { { "name", name }, { "version", version } } },
        { "platform", QJsonObject { { "name", "Linux" }, { "version", "12" } } } };
}

} // namespace

// Items are stored under their index as a text key, and text order would give 0, 1, 10, 11, 2.
// With twelve items the test fails unless the reader sorts the keys as numbers.
TEST(ReportFile, TwelveItemsComeBackInNumericOrder)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Twelve.Qorlreport");
    {
        ReportDocument document;
        for (int index = 0; index < 12; ++index) {
            auto label = ReportItemLabel::create(ReportItemShapeType::None);
            label->setStringValue(QString::number(index));
            document.report()->appendItem(label);
        }
        // Starts out as an error, so the check also fails if the callback has not run by the time
        // saveAs returns.
        std::optional<Error> error = Error(QString());
        document.saveAs(path, [&error](const std::optional<Error>& result) { error = result; });
        ASSERT_FALSE(error) << error->what();
    }
    const auto stored = ReportFile::parse(fileBytes(path));
    ASSERT_TRUE(stored);
    const QJsonObject items = stored->dictionary.value("items").toObject();
    EXPECT_EQ(items.keys().size(), 12);
    EXPECT_TRUE(items.contains("11"));
    EXPECT_FALSE(fileBytes(path).contains('\n')) << "compact JSON";

    ReportDocument document;
    // readFromUrl returns an error or nothing, so false means that the file was read.
    ASSERT_FALSE(document.readFromUrl(path, reportType()));
    const QStringList expected { "0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11" };
    EXPECT_EQ(texts(*document.report()), expected);
    EXPECT_FALSE(document.isDocumentEdited());
}

// The keys count as 2, 0 and -1, which gives the order minus, zero, two. The entry under "1" is a
// string and not an object: it is passed over, and load still returns true.
TEST(ReportFile, KeysThatAreNoNumbersCountAsZero)
{
    const auto report = reportWith({});
    const QJsonObject stored = jsonObject(R"({"items": {
        "2": {"type": 0, "x": 0, "y": 0, "width": 1, "height": 1, "stringValue": "two"},
        "x": {"type": 0, "x": 0, "y": 0, "width": 1, "height": 1, "stringValue": "zero"},
        "-1": {"type": 0, "x": 0, "y": 0, "width": 1, "height": 1, "stringValue": "minus"},
        "1": "not an item"}})");
    ASSERT_TRUE(report->load(stored));
    EXPECT_EQ(texts(*report), (QStringList { "minus", "zero", "two" }));
}

TEST(ReportFile, NewerVersionsOfThisProductAreAskedAbout)
{
    const VersionNumber running = VersionNumber::fromText(appVersionString());
    const QString newer = QStringLiteral("%1.%2.0 (1)").arg(running.major).arg(running.minor + 1);
    // Same major and minor number, but a higher last number and build. Such a difference must not
    // bring up the question.
    const QString same = QStringLiteral("%1.%2.9 (99)").arg(running.major).arg(running.minor);
    const struct {
        QJsonObject version;
        bool asks;
    } cases[] = {
        { versionRecord("Quorlane", newer), true },
        { versionRecord("Quorlane", same), false },
        { versionRecord("Another product", newer), false },
    };
    for (const auto& item : cases) {
        // Answer 0 goes on with the load and 1 declines it. Where no question is expected, both
        // answers must give the same result.
        for (const int answer : { 0, 1 }) {
            SCOPED_TRACE(testing::Message() << item.asks << answer);
            // The report starts with one label without text and the stored object has two items.
            // That tells a loaded report, "stored" and an empty text, from one left alone, a
            // single empty text.
            const auto report = reportWith({ ReportItemLabel::create(ReportItemShapeType::None) });
            QJsonObject stored = jsonObject(R"({"items": {"0": {"type": 0, "x": 0, "y": 0, "width": 1, "height": 1,
                "stringValue": "stored"}, "1": {"type": 0, "x": 0, "y": 0, "width": 1, "height": 1}}})");
            stored.insert("version", item.version);
            AlertAnswerer alerts([answer](const QString&, const QStringList&) { return answer; });
            const bool loaded = report->load(stored);
            EXPECT_EQ(alerts.shown, item.asks ? 1 : 0);
            if (item.asks) {
                EXPECT_EQ(alerts.texts.value(0), Report::newerVersionMessage());
            }
            const bool declined = item.asks && answer == 1;
            EXPECT_EQ(loaded, !declined);
            EXPECT_EQ(texts(*report), (declined ? QStringList { "" } : QStringList { "stored", "" }));
            // The flag has to be down again after a declined load as well as after a full one.
            EXPECT_FALSE(report->isImporting());
        }
    }
}

TEST(ReportFile, TheUndoHistoryIsEmptyAfterALoad)
{
    ReportDocument document;
    UndoManager* undo = document.undoManager();
    // An empty action is enough to fill the history. The event loop then has to run, so that the
    // step is closed before canUndo is checked.
    undo->registerUndo(&document, [] {});
    spinEventLoop(10);
    ASSERT_TRUE(undo->canUndo());
    ASSERT_TRUE(document.report()->load(jsonObject(R"({"items": {}})")));
    EXPECT_FALSE(undo->canUndo());
    // If a load left registration switched off, later edits could not be undone.
    EXPECT_TRUE(undo->isUndoRegistrationEnabled());
}

TEST(ReportFile, AHandWrittenFileOfEveryKindReads)
{
    // Its item of type 9 is left out and told, and the file kept beside its copy here.
    QTemporaryDir folder;
    const QString path = folder.filePath("AllKinds.Qorlreport");
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/reports/AllKinds.Qorlreport"), path));
    // Has to exist before the read, since the skipped item is told in an alert while reading.
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    ReportDocument document;
    ASSERT_FALSE(document.readFromUrl(path, reportType()));
    // Filtering by part of the text keeps other alerts out of the count.
    EXPECT_EQ(answerer.texts.filter("1 item could not be read").size(), 1) << answerer.texts.join("\n").toStdString();
    Report& report = *document.report();
    const auto& items = report.reportItems();
    ASSERT_EQ(items.size(), 5u) << "the entry of type 9 is skipped";

    // The cast gives null for another kind of item, so the ASSERT after it must end the test
    // before the pointer is used.
    const auto label = std::dynamic_pointer_cast<ReportItemLabel>(items[0]);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame(), QRectF(10, 20, 150, 25));
    EXPECT_EQ(label->valueFormatter(), ReportValueFormatterType::MinutesSeconds);
    EXPECT_EQ(label->stringValue(), "Goals [Team]");
    EXPECT_FALSE(label->stringValueResult());
    EXPECT_EQ(label->textColor(), QColor(255, 0, 0));
    EXPECT_EQ(label->alignment(), TextContextAlignment::minYRight);
    // rgb() leaves out the alpha, so colour and opacity are checked apart. QColor keeps alpha as a
    // 16 bit integer, which cannot hold 0.25 exactly, hence the tolerance.
    EXPECT_EQ(label->backgroundColor().rgb(), QColor(0, 255, 0).rgb());
    EXPECT_NEAR(label->backgroundColor().alphaF(), 0.25, 1e-3);
    EXPECT_EQ(label->fontSize(), 14);
    EXPECT_TRUE(label->bold());
    EXPECT_TRUE(label->underline());
    EXPECT_TRUE(label->textColorResult());
    EXPECT_FALSE(label->backgroundColorResult());
    EXPECT_EQ(label->shape(), ReportItemShapeType::Oval);
    EXPECT_EQ(label->drawStyle(), ReportItemDrawStyle::Fill);
    EXPECT_DOUBLE_EQ(label->rotation(), 0.5);
    ASSERT_EQ(label->vpBlocks().size(), 3u);
    // The blocks form a chain, 0 into 1 into 2. Comparing pointers shows that the inputs are the
    // label's own blocks and not copies with equal content.
    EXPECT_EQ(label->vpBlocks()[1]->inputs().front(), label->vpBlocks()[0]);
    EXPECT_EQ(label->vpBlocks()[2]->inputs().front(), label->vpBlocks()[1]);
    EXPECT_EQ(label->vpBlocks()[1]->params().value("color").value<QColor>(), QColor(0, 0, 255));
    // "[Team]" is replaced by the value of the selector, which stands later in the list, so the
    // shown text must reflect items read after the label.
    EXPECT_EQ(label->displayText(), "Goals Home");

    const auto chart = std::dynamic_pointer_cast<ReportItemChart>(items[1]);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->chartType(), ReportItemChartType::HorizontalBar);
    EXPECT_EQ(chart->resultOrder(), ReportItemResultOrder::ValueAsc);
    EXPECT_TRUE(chart->options().showLegend);
    EXPECT_FALSE(chart->options().showValueLabels);
    EXPECT_FALSE(chart->options().barShowGrid) << "a missing flag reads false";
    EXPECT_TRUE(chart->options().barStacked);
    EXPECT_EQ(chart->options().pieHoleRadius, 30);
    EXPECT_EQ(chart->options().pieMaxAngle, 180);
    EXPECT_EQ(chart->options().titlesFontSize, 9);
    EXPECT_TRUE(chart->vpBlocks().empty());

    const auto image = std::dynamic_pointer_cast<ReportItemImage>(items[2]);
    ASSERT_NE(image, nullptr);
    ASSERT_TRUE(image->image().has_value());
    EXPECT_EQ(image->image()->size(), QSize(2, 1));
    EXPECT_EQ(image->stringValue(), "Logo");

    const auto selector = std::dynamic_pointer_cast<ReportItemVariableSelector>(items[3]);
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->variableName(), "Team");
    EXPECT_EQ(selector->variableValue(), "Home");
    EXPECT_TRUE(selector->showCustomValues());
    EXPECT_EQ(selector->customValues(), (QStringList { "Home", "Away" }));

    // The blocks' "[Half] of [Venue]", then the selectors: Team with its value, Venue without one.
    QStringList names;
    // "-" marks a variable without a replacement. Venue comes from a block and from a selector but
    // is listed once, at its first place.
    for (const auto& variable : report.variables())
        names.append(variable->name() + "=" + variable->replacementName().value_or("-"));
    EXPECT_EQ(names, (QStringList { "Half=-", "Venue=-", "Team=Home" }));
}

// Compares two loaded reports and not the bytes of two files: the fixture is written by hand and
// has an entry that is skipped, so its text need not match what saveAs writes.
TEST(ReportFile, AWrittenReportReadsBackTheSame)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Copy.Qorlreport");
    const QString fixture = folder.filePath("AllKinds.Qorlreport");
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/reports/AllKinds.Qorlreport"), fixture));
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    ReportDocument original;
    ASSERT_FALSE(original.readFromUrl(fixture, reportType()));
    // No callback is passed here, so the check that the file exists has to show that the save
    // worked.
    original.saveAs(path);
    ASSERT_TRUE(QFile::exists(path));

    ReportDocument copy;
    ASSERT_FALSE(copy.readFromUrl(path, reportType()));
    const auto& before = original.report()->reportItems();
    const auto& after = copy.report()->reportItems();
    // Must hold before the loop, which uses the indexes of one list to read the other.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t index = 0; index < before.size(); ++index) {
        SCOPED_TRACE(index);
        // Comparing dictionaries covers what each kind of item stores without naming its getters.
        EXPECT_EQ(after[index]->dictionary(), before[index]->dictionary());
    }
    const auto names = [](Report& report) {
        QStringList list;
        for (const auto& variable : report.variables())
            list.append(variable->name() + "=" + variable->replacementName().value_or("-"));
        return list;
    };
    EXPECT_EQ(names(*copy.report()), names(*original.report()));
    // The saved file must carry the header of the running program.
    const QJsonObject version = ReportFile::parse(fileBytes(path))->dictionary.value("version").toObject();
    EXPECT_EQ(version, fileVersionHeader());
}

TEST(ReportFile, AFileOverTheLimitIsRefusedUnread)
{
    QTemporaryDir folder;
    const QString path = folder.filePath("Large.Qorlreport");
    {
        // One byte over the limit is the smallest size that has to be refused. The inner block
        // closes the file before it is read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: the size is there without the bytes.
        ASSERT_TRUE(file.resize(ReportFile::maximumFileSize + 1));
    }
    const auto bytes = ReportFile::readBytes(path);
    EXPECT_FALSE(bytes);
    ReportDocument document;
    // Here the result must hold an error, and its text has to name the limit so that the user
    // learns the reason.
    const auto error = document.readFromUrl(path, reportType());
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->localizedDescription().contains("64 MB")) << error->what();
    EXPECT_FALSE(ReportFile::parse(QByteArray(ReportFile::maximumFileSize + 1, ' ')));
}
