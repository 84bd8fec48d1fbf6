// Search and replace over a report read from a file: which items each kind of match selects, the masked references,
// replace-all with its questions as one undo step, and how the report shows and hides items while it searches.

#include "reports/ReportSearchReplace.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/ReportItemVPBlock.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportTimeline.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StringExtensions.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using ReportSearchPrefs = PreferenceIdentifier::SearchReplace;

// Preferences the search options are stored under. The fixture removes each of these before and
// after every test, because a new report takes its options from them and a value left behind would
// change the defaults that other tests count on. A key for a further search option belongs here
// too.
const char* const reportSearchKeys[] = { ReportSearchPrefs::SearchReplaceOptionsIgnoreCase,
    ReportSearchPrefs::SearchReplaceOptionsFullWordMatch, ReportSearchPrefs::SearchReplaceOptionsOnlyInSelection,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchLabel,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchImage,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchVPBlocks,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchVariables,
    ReportSearchPrefs::Report::ReportSearchReplaceSearchVariableCustomValues };

std::shared_ptr<ReportItemLabel> reportSearchLabel(const QString& text)
{
    auto label = ReportItemLabel::create(ReportItemShapeType::None);
    label->setStringValue(text);
    return label;
}

// A chart whose first block has these parameters.
std::shared_ptr<ReportItemChart> reportSearchChart(const QVariantMap& params)
{
    // Relies on a new pie chart already having a block, since front() on an empty list is
    // undefined. The parameters are replaced as a whole, so the block holds just the texts and
    // numbers a test passes in.
    auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    chart->vpBlocks().front()->setParams(params);
    return chart;
}

// Options in the order of the panel's boxes.
struct ReportSearchOptions {
    // As constructed, these options look for the query anywhere in label and image text, with case
    // kept. A fresh report ignores case, as OptionsComeFromTheSettingsWithTheirDefaults shows, so
    // a test that calls search() without apply() runs under a different case rule than one that
    // passes these options unchanged.
    bool ignoreCase = false;
    bool fullWordMatch = false;
    bool onlyInSelection = false;
    bool label = true;
    bool image = true;
    bool blocks = false;
    bool variables = false;
    bool customValues = false;
};

// Shared ground for the tests: open() or openStandard() fills `report`, apply() sets the options
// and starts the search, and filtered(), textAt(), blockText() and selector() read the outcome.
// `report` is null until one of the open calls has run, so helpers that go through it must come
// after.
struct ReportSearch : ::testing::Test {
    void SetUp() override
    {
        for (const char* key : reportSearchKeys)
            Preferences::remove(QString::fromLatin1(key));
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to
        // write into a directory that could not be made.
        ASSERT_TRUE(directory.isValid());
    }
    void TearDown() override
    {
        for (const char* key : reportSearchKeys)
            Preferences::remove(QString::fromLatin1(key));
    }

    // The items written to a report file and read back by a document, which records the undo.
    void open(const std::vector<std::shared_ptr<ReportItem>>& items)
    {
        // The round trip through a file gives the tests a report owned by a document, whose undo
        // manager they use. The objects in `items` are the ones written, not the ones read back,
        // so a test has to look at report->storedItems() to see a change.
        const auto written = reportWith(items);
        const QString path = directory.filePath(QStringLiteral("search.Qorlreport"));
        writeBytes(path, *written->data());
        // The result is false when reading succeeded. A failed ASSERT here leaves open() but not
        // the test that called it, so that test still runs on, with `report` unset.
        ASSERT_FALSE(document.readFromUrl(path, reportType()));
        report = document.report();
        // Tests address items by position, so a dropped or added item would make the later index
        // checks misleading.
        ASSERT_EQ(report->storedItems().size(), items.size());
    }
    // The report of the standard items below.
    void openStandard()
    {
        // Positions the tests rely on: 0 "Goals", 1 "Goals [Team]", 2 "Total [Goals]", 3 "GOALS",
        // 4 the image, 5 the chart whose name is a lone reference and whose count is the number 7,
        // 6 the chart labelled "Goals by half", 7 the selector. The selector has to stay last
        // because selector() takes the back of the list, and inserting an item shifts the expected
        // indexes.
        auto selector = ReportItemVariableSelector::create();
        selector->setVariableName(QStringLiteral("Goals"));
        selector->setCustomValues({ QStringLiteral("Home goals"), QStringLiteral("Away") });
        auto image = ReportItemImage::create();
        image->setStringValue(QStringLiteral("Goals picture [Player]"));
        open({ reportSearchLabel(QStringLiteral("Goals")), reportSearchLabel(QStringLiteral("Goals [Team]")),
            reportSearchLabel(QStringLiteral("Total [Goals]")), reportSearchLabel(QStringLiteral("GOALS")), image,
            reportSearchChart(
                { { QStringLiteral("name"), QStringLiteral("[Goals]") }, { QStringLiteral("count"), 7 } }),
            reportSearchChart({ { QStringLiteral("label"), QStringLiteral("Goals by half") } }), selector });
    }
    // Dereferences without a check, so it needs an opened report that has a search. A
    // multi-project report that has not been loaded returns null here, which is why the last test
    // does not use this helper.
    ReportSearchReplace& search() { return *report->searchReplace(); }
    void apply(const ReportSearchOptions& options, const QString& query)
    {
        // Sets all eight options, so nothing carries over from an earlier apply() on the same
        // report. The query goes last so that the new search starts with the complete set rather
        // than with a mix of old and new options.
        ReportSearchReplace& s = search();
        s.setIgnoreCase(options.ignoreCase);
        s.setFullWordMatch(options.fullWordMatch);
        s.setOnlyInSelection(options.onlyInSelection);
        s.setSearchLabel(options.label);
        s.setSearchImage(options.image);
        s.setSearchVPBlocks(options.blocks);
        s.setSearchVariables(options.variables);
        s.setSearchVariableCustomValues(options.customValues);
        s.search(query);
    }
    // Indexes in the stored list of what the filter selects, in its order.
    std::vector<int> filtered()
    {
        // Indexes come out in the order of the matches, not ascending: { 0, 1, 4, 2, 7, 5 } is a
        // valid answer. An item listed twice would show up twice, and one that is not in the
        // stored list would give items.size(), so both faults fail the comparison.
        const auto& items = report->storedItems();
        std::vector<int> indexes;
        for (const auto& item : search().filterItems(items))
            indexes.push_back(static_cast<int>(std::find(items.begin(), items.end(), item) - items.begin()));
        return indexes;
    }
    std::shared_ptr<ReportItemLabel> labelAt(int index)
    {
        // Null when the item at that index is no label, and textAt() dereferences it unchecked. An
        // index past the end throws from at() instead.
        return std::dynamic_pointer_cast<ReportItemLabel>(report->storedItems().at(index));
    }
    QString textAt(int index) { return labelAt(index)->stringValue(); }
    QString blockText(int index, const char* key)
    {
        // Looks at the first block alone. A missing key yields an empty string, so a wrong key
        // shows as a failed comparison and not as a crash.
        return report->storedItems().at(index)->vpBlocks().front()->params().value(QLatin1String(key)).toString();
    }
    std::shared_ptr<ReportItemVariableSelector> selector()
    {
        return std::dynamic_pointer_cast<ReportItemVariableSelector>(report->storedItems().back());
    }
    // The whole report as bytes, so that one comparison covers texts, block parameters, selector
    // names and custom values. QJsonObject keeps its keys sorted, which makes equal content give
    // equal bytes.
    QByteArray stored() { return QJsonDocument(report->dictionary()).toJson(QJsonDocument::Compact); }

    // Members are destroyed in reverse order: the report reference goes first, then the document,
    // and the directory with the file it was read from is removed last.
    QTemporaryDir directory;
    ReportDocument document;
    std::shared_ptr<Report> report;
};

TEST_F(ReportSearch, EachKindOfMatchSelectsItsItemsOnceInTheFiltersOrder)
{
    openStandard();
    ReportSearchOptions full;
    full.fullWordMatch = true;
    ReportSearchOptions fullIgnoringCase = full;
    fullIgnoringCase.ignoreCase = true;
    ReportSearchOptions labelsOnly;
    labelsOnly.image = false;
    ReportSearchOptions variables;
    variables.variables = true;
    ReportSearchOptions blocksAndVariables;
    blocksAndVariables.label = blocksAndVariables.image = false;
    blocksAndVariables.blocks = blocksAndVariables.variables = true;
    ReportSearchOptions blocks;
    blocks.label = blocks.image = false;
    blocks.blocks = true;
    ReportSearchOptions customValues;
    customValues.label = customValues.image = false;
    customValues.customValues = customValues.ignoreCase = true;
    ReportSearchOptions selectionOnly;
    // Turns on the other kinds of match as well, so that the empty result comes from the missing
    // selection and not from an option that was off.
    selectionOnly.onlyInSelection = selectionOnly.variables = selectionOnly.blocks = selectionOnly.customValues = true;

    // The expected order is texts, references in labels, selectors, then blocks. With variables
    // on, "Goals" gives 0, 1 and 4 for their text, 2 for its [Goals], 7 for the selector's name
    // and 5 for the block reference; 6 is absent because block text is off. The asterisk finds 1,
    // 2 and 4 because their references read as [******] once masked.
    const struct {
        const char* what;
        ReportSearchOptions options;
        const char* query;
        std::vector<int> expected;
    } cases[] = {
        { "full word: a text with a reference never equals", full, "Goals", { 0 } },
        { "full word ignoring case", fullIgnoringCase, "goals", { 0, 3 } },
        { "full word, case kept", full, "goals", {} },
        { "contains: the reference is masked", labelsOnly, "Goals", { 0, 1 } },
        { "an image counts as image text", ReportSearchOptions {}, "picture", { 4 } },
        { "variables in labels, selectors and blocks after the texts", variables, "Goals", { 0, 1, 4, 2, 7, 5 } },
        { "a lone asterisk matches every masked reference", ReportSearchOptions {}, "*", { 1, 2, 4 } },
        { "block texts and variables", blocksAndVariables, "Goals", { 2, 7, 5, 6 } },
        { "block text alone: a parameter that is only a reference is masked away", blocks, "Goals", { 6 } },
        { "numbers never match", blocks, "7", {} },
        { "custom values", customValues, "home", { 7 } },
        { "only in selection with nothing selected", selectionOnly, "Goals", {} },
    };
    for (const auto& entry : cases) {
        apply(entry.options, QString::fromLatin1(entry.query));
        EXPECT_EQ(filtered(), entry.expected) << entry.what;
    }
}

TEST_F(ReportSearch, BlockMatchesTellTextBlocksFromVariableBlocks)
{
    openStandard();
    ReportSearchOptions options;
    options.blocks = options.variables = true;
    apply(options, QStringLiteral("Goals"));
    const auto& items = report->storedItems();
    // Matches are split by where the query stands: item 5 has it inside a reference and item 6 in
    // plain text. The replacement needs the two apart, since one renames a reference and the other
    // rewrites the text around it.
    const auto matches = search().vpBlockMatches(items);
    EXPECT_EQ(matches.items, (ReportSearchReplace::Items { items[5], items[6] }));
    EXPECT_EQ(matches.variableBlocks, ReportSearchReplace::Blocks { items[5]->vpBlocks().front() });
    EXPECT_EQ(matches.textBlocks, ReportSearchReplace::Blocks { items[6]->vpBlocks().front() });
    const auto variables = search().variableMatches(items);
    EXPECT_EQ(variables.labels, ReportSearchReplace::Labels { labelAt(2) });
    EXPECT_EQ(variables.selectors.size(), 1u);
    // Masks the references that are named and leaves the others, here [b]. Both [a] are replaced,
    // and a one-letter name becomes six asterisks, so a masked text can differ in length from the
    // original and positions in it do not carry over.
    EXPECT_EQ(ReportSearchReplace::masked(QStringLiteral("[a] of [b] and [a]"), { QStringLiteral("a") }),
        QStringLiteral("[******] of [b] and [******]"));
}

TEST_F(ReportSearch, TheQuickFormsAnswerAsTheMaskAndTheBaseReplacementDo)
{
    // No stored items are needed: the labels below are handed to labelMatches() directly, and the
    // report is there for its search object.
    open({});
    // Nested, empty, unclosed and reversed brackets, where a shortcut that scans the text once is
    // most likely to part from the full masking. The queries "s]", "]G" and "*" add matches that
    // touch a bracket or the mask itself.
    const char* const texts[] = { "Goals", "Goals [Goals]", "[Goals] goals", "a]Goals[b]Goals", "[a[Goals]Goals]",
        "Goals]x[Goals", "[]Goals[", "]]Goals[[", "[Go]als", "GOALS [Team] goals [Goals]" };
    for (const bool caseless : { false, true }) {
        for (const char* query : { "Goals", "als", "s]", "*", "]G" }) {
            search().setIgnoreCase(caseless);
            search().search(QString::fromLatin1(query));
            for (const char* raw : texts) {
                const QString text = QString::fromLatin1(raw);
                // The slow, plain answer that labelMatches() has to agree with: mask every
                // reference, then look for the query. "[Go]als" becomes "[******]als", so "als" is
                // found and "Goals" is not, although the letters are all there.
                const QString maskedText = ReportSearchReplace::masked(text, tokens(text, '[', ']'));
                auto label = reportSearchLabel(text);
                EXPECT_EQ(search().labelMatches({ label }).size(),
                    maskedText.contains(QString::fromLatin1(query), caseless ? Qt::CaseInsensitive : Qt::CaseSensitive)
                        ? 1u
                        : 0u)
                    << raw << " / " << query;
                // Compares two ways of replacing for the same text and query, so a change to the
                // bracket rules in one must be made in the other.
                EXPECT_EQ(search().replacedOutsideReferences(text, QStringLiteral("X")),
                    search().replaceKeepingBrackets(text, QStringLiteral("X"), true))
                    << raw << " / " << query;
            }
        }
    }
}

TEST_F(ReportSearch, ReplaceAllAsksWithTheCountsAndRewritesTextsOutsideAndReferencesInside)
{
    auto named = ReportItemVariableSelector::create();
    named->setVariableName(QStringLiteral("Goals"));
    open({ reportSearchLabel(QStringLiteral("Total [Goals]")), reportSearchLabel(QStringLiteral("Goals [Goals]")),
        reportSearchLabel(QStringLiteral("Goals [Team]")),
        reportSearchChart({ { QStringLiteral("name"), QStringLiteral("[Goals] and Goals") } }), named });
    ReportSearchOptions options;
    options.blocks = options.variables = true;
    apply(options, QStringLiteral("Goals"));
    // The answerer returns the index of the button to press. Here 0 agrees to the replacement; the
    // test of refusals returns 1 and nothing changes.
    AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
    search().replace(QStringLiteral("Goals"), QStringLiteral("Shots"), report.get());

    ASSERT_EQ(yes.texts.size(), 1);
    // One item can count in several lines. "Goals [Goals]" is a label text and a variable in a
    // label, and with "Goals [Team]" and "Total [Goals]" that makes 2 of each. The three lines
    // about variables are there because that option is on; with it off, the question ends after
    // the custom values, as the next test shows.
    EXPECT_EQ(yes.texts[0],
        QStringLiteral(
            "Are you sure you want to replace Goals with Shots in:\n\n2 label text\n0 image text\n1 VP Block "
            "text\n0 variable selector custom values\n2 variables in labels\n1 variables in variable "
            "selectors\n1 variables in VP Blocks"));
    EXPECT_EQ(textAt(0), QStringLiteral("Total [Shots]"));
    EXPECT_EQ(textAt(1), QStringLiteral("Shots [Shots]"));
    EXPECT_EQ(textAt(2), QStringLiteral("Shots [Team]"));
    EXPECT_EQ(blockText(3, "name"), QStringLiteral("[Shots] and Shots"));
    EXPECT_EQ(selector()->variableName(), QStringLiteral("Shots"));
    EXPECT_FALSE(search().searching()) << "a completed replace-all ends the search";
    EXPECT_FALSE(search().searchString());
}

TEST_F(ReportSearch, ReplaceAllLeavesReferencesAloneUnderFullWordAndForTheMask)
{
    open({ reportSearchLabel(QStringLiteral("Goals")), reportSearchLabel(QStringLiteral("Goals [Team]")),
        reportSearchLabel(QStringLiteral("Total [Goals]")) });
    ReportSearchOptions full;
    full.fullWordMatch = true;
    apply(full, QStringLiteral("Goals"));
    AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
    search().replace(QStringLiteral("Goals"), QStringLiteral("Shots"), report.get());
    // value(0) gives an empty string when no question was asked, so the comparison fails where an
    // index would run past the list. Under full word just the first label equals "Goals", hence 1
    // label text.
    EXPECT_EQ(yes.texts.value(0),
        QStringLiteral(
            "Are you sure you want to replace Goals with Shots in:\n\n1 label text\n0 image text\n0 VP Block "
            "text\n0 variable selector custom values"));
    EXPECT_EQ(textAt(0), QStringLiteral("Shots"));
    EXPECT_EQ(textAt(1), QStringLiteral("Goals [Team]"));

    // The completed replacement ended the search, so the options and query are applied afresh.
    // Searching sees "Goals [******]" and "Total [******]" and counts 2, while replacing works on
    // the real texts, which hold no asterisk outside their brackets.
    apply(ReportSearchOptions {}, QStringLiteral("*"));
    search().replace(QStringLiteral("*"), QStringLiteral("x"), report.get());
    EXPECT_TRUE(yes.texts.value(1).contains(QStringLiteral("2 label text"))) << "counted through the mask";
    EXPECT_EQ(textAt(1), QStringLiteral("Goals [Team]")) << "but the brackets are left alone";
    EXPECT_EQ(textAt(2), QStringLiteral("Total [Goals]"));
}

TEST_F(ReportSearch, ReplaceAllRefusesAsksAndStopsWithoutChangingAnything)
{
    open({ reportSearchLabel(QStringLiteral("Goals")) });
    const QByteArray before = stored();
    const qint64 counter = report->changeCounter();
    AlertAnswerer no([](const QString&, const QStringList&) { return 1; });

    // Five calls, five messages in this order: no query, an empty replacement, a query without a
    // match, the ordinary question, and a query with nothing selected. Answer 1 declines both
    // questions. The selection option is switched on after the fourth call, as it would otherwise
    // report nothing to replace instead of asking.
    search().replace(QString(), QStringLiteral("Shots"), report.get());
    search().replace(QStringLiteral("Goals"), QString(), report.get());
    search().replace(QStringLiteral("Assists"), QStringLiteral("Shots"), report.get());
    search().replace(QStringLiteral("Goals"), QStringLiteral("Shots"), report.get());
    search().setOnlyInSelection(true);
    search().replace(QStringLiteral("Goals"), QStringLiteral("Shots"), report.get());

    EXPECT_EQ(no.texts,
        (QStringList { QStringLiteral("Please fill in the query to find."),
            QStringLiteral("Do you want to replace 'Goals' with nothing?"), QStringLiteral("Nothing to replace..."),
            QStringLiteral("Are you sure you want to replace Goals with Shots in:\n\n1 label text\n0 image text\n0 VP "
                           "Block text\n0 variable selector custom values"),
            QStringLiteral("Nothing to replace...") }));
    EXPECT_EQ(stored(), before);
    // An unchanged counter, on top of equal bytes, shows that nothing was written and then put
    // back.
    EXPECT_EQ(report->changeCounter(), counter);
    EXPECT_EQ(search().searchString(), QStringLiteral("Goals")) << "the query is named, the search not started";
    EXPECT_FALSE(search().searching());
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(ReportSearch, OneUndoTakesBackTextsBlocksNamesAndCustomValuesAndRedoAppliesThemAgain)
{
    openStandard();
    ReportSearchOptions everything;
    everything.blocks = everything.variables = everything.customValues = true;
    apply(everything, QStringLiteral("Goals"));
    // Taken after apply() and before replace(), so the two states that Undo and Redo are compared
    // with differ by the replacement alone.
    const QByteArray before = stored();
    const qint64 counter = report->changeCounter();
    AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
    search().replace(QStringLiteral("Goals"), QStringLiteral("Shots"), report.get());
    const QByteArray after = stored();
    ASSERT_NE(after, before);
    EXPECT_EQ(selector()->customValues(), (QStringList { QStringLiteral("Home goals"), QStringLiteral("Away") }))
        << "case kept: the lower-case value does not match";
    EXPECT_EQ(blockText(6, "label"), QStringLiteral("Shots by half"));
    EXPECT_GT(report->changeCounter(), counter);

    UndoManager& undo = *document.undoManager();
    EXPECT_EQ(undo.undoActionName(), QStringLiteral("replace"));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(stored(), before);
    // With nothing left to undo, the label, block and selector changes must have been recorded as
    // a single step; a change recorded on its own would leave canUndo() true.
    EXPECT_FALSE(undo.canUndo()) << "one step";
    ASSERT_TRUE(undo.redo());
    EXPECT_EQ(stored(), after);

    // Custom values belong to the same step.
    search().setIgnoreCase(true);
    // The custom value option set through apply() still holds although the first replacement ended
    // the search. With case now ignored, "home" finds "Home goals" and turns it into "Away goals",
    // leaving the rest of the value alone.
    search().search(QStringLiteral("home"));
    const QByteArray beforeValues = stored();
    search().replace(QStringLiteral("home"), QStringLiteral("Away"), report.get());
    EXPECT_EQ(selector()->customValues(), (QStringList { QStringLiteral("Away goals"), QStringLiteral("Away") }));
    ASSERT_TRUE(undo.undo());
    EXPECT_EQ(stored(), beforeValues);
    // The second replacement has been undone, but the first was redone and still stands, so the
    // document differs from what was read.
    EXPECT_TRUE(document.isDocumentEdited());
}

// An item that is not selected shows the figure of its rewritten blocks at once, and again after Undo and Redo.
TEST_F(ReportSearch, AReplacedRowNameCountsTheOtherRowOnAnItemThatIsNotSelected)
{
    const auto counting = emptyLabel();
    const auto rows = addBlock(counting, VPType::Highlights, named(QStringLiteral("Pressing")));
    link(addBlock(counting, VPType::Timeline), rows);
    link(rows, addBlock(counting, VPType::EndPoint));
    open({ counting });
    const auto timeline = Timeline::create(nullptr);
    addRow(*timeline, "Pressing", spaced(2));
    addRow(*timeline, "Counter", spaced(5, 300));
    report->setTimeline(ReportTimeline::withTimeline(timeline));
    const auto item = report->storedItems().front();
    ASSERT_FALSE(item->selected());
    // Reads the item's data anew at each call, because results come in after generateResults()
    // returns. The -1 stands for no result yet and cannot be mistaken for a count, so waitUntil()
    // keeps polling.
    const auto count = [&item] {
        const auto& data = item->vpEndPointData();
        return data && !data->empty() && !data->front()->data.empty() ? data->front()->data.front()->value : -1.0;
    };
    report->generateResults();
    ASSERT_TRUE(waitUntil([&] { return count() == 2; }));

    ReportSearchOptions blocks;
    blocks.blocks = true;
    apply(blocks, QStringLiteral("Pressing"));
    AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
    // The rows hold 2 and 5 highlights, so the figure alone tells which row was counted. No
    // generateResults() follows from here on: replace, Undo and Redo each have to bring about the
    // new figure themselves.
    search().replace(QStringLiteral("Pressing"), QStringLiteral("Counter"), report.get());
    ASSERT_EQ(blockText(0, "name"), QStringLiteral("Counter"));
    EXPECT_TRUE(waitUntil([&] { return count() == 5; })) << count();
    UndoManager& undo = *document.undoManager();
    ASSERT_TRUE(undo.undo());
    EXPECT_TRUE(waitUntil([&] { return count() == 2; })) << count();
    ASSERT_TRUE(undo.redo());
    EXPECT_TRUE(waitUntil([&] { return count() == 5; })) << count();
}

TEST_F(ReportSearch, AReplacementThatWouldOutgrowTheLimitIsSkippedAndSaidSo)
{
    open({ reportSearchLabel(QString(1000, QLatin1Char('a'))), reportSearchLabel(QStringLiteral("a b")) });
    apply(ReportSearchOptions {}, QStringLiteral("a"));
    AlertAnswerer yes([](const QString&, const QStringList&) { return 0; });
    // The first label would grow to 1000 × 2000 = 2,000,000 characters and is left whole, not
    // partly replaced. The second becomes 2000 + 2 = 2002 and goes through, so one text that is
    // too long does not stop the others. The notice is the second message, after the question.
    search().replace(QStringLiteral("a"), QString(2000, QLatin1Char('x')), report.get());
    EXPECT_EQ(textAt(0), QString(1000, QLatin1Char('a')));
    EXPECT_EQ(textAt(1), QString(2000, QLatin1Char('x')) + QStringLiteral(" b"));
    ASSERT_EQ(yes.texts.size(), 2);
    EXPECT_TRUE(yes.texts[1].startsWith(QStringLiteral("1 texts were left as they were")))
        << yes.texts[1].toStdString();
}

TEST_F(ReportSearch, WhileSearchingTheReportHidesWhatDoesNotMatchAndShowsAllAtOnceWhenItEnds)
{
    openStandard();
    int redraws = 0;
    int blockRedraws = 0;
    auto& center = NotificationCenter::defaultCenter();
    const auto count = [&center, this](const char* name, int& counter) {
        // Delivery on the posting thread counts a notification while it is being posted, without
        // waiting for the event loop. The callbacks hold references to local counters, so the
        // observers have to be removed before the test returns.
        return center.addObserver(QString::fromLatin1(name), report.get(), NotificationCenter::Delivery::PostingThread,
            [&counter](const Notification&) { ++counter; });
    };
    const ObserverToken redraw = count(NotificationName::reportNeedsRedraw, redraws);
    const ObserverToken blockRedraw = count(NotificationName::reportProgrammingViewNeedsRedraw, blockRedraws);
    const qint64 counter = report->changeCounter();

    ReportSearchOptions full;
    full.fullWordMatch = true;
    apply(full, QStringLiteral("Goals"));
    // What the canvases draw: the stored items as they are.
    const auto visible = [this] {
        std::vector<int> shown;
        // Goes through storedItems() on purpose: reading reportItems() applies the filter, which
        // would hide whether it had already run.
        const auto& items = report->storedItems();
        for (std::size_t index = 0; index < items.size(); ++index) {
            if (items[index]->isVisible())
                shown.push_back(static_cast<int>(index));
        }
        return shown;
    };
    EXPECT_EQ(visible(), std::vector<int> { 0 }) << "filtered as the search starts";
    // An edit during the search is filtered once before the next repaint.
    report->setItemValueString(
        { labelAt(3) }, ReportItemLabelImageSetValueForType::stringValue, QStringLiteral("Goals"));
    report->setItemValueString(
        { labelAt(1) }, ReportItemLabelImageSetValueForType::stringValue, QStringLiteral("Goals"));
    // Both edited labels now equal "Goals", yet the old filtering still shows. The new pass waits
    // for the event loop, so several edits in a row cost one pass; processEvents() lets it run.
    EXPECT_EQ(visible(), std::vector<int> { 0 });
    QCoreApplication::processEvents();
    EXPECT_EQ(visible(), (std::vector<int> { 0, 1, 3 }));
    // A selection made on the canvas tells no observer: the next read of the list filters it.
    search().setOnlyInSelection(true);
    report->reportItems();
    EXPECT_TRUE(visible().empty());
    report->storedItems()[3]->setSelected(true);
    report->reportItems();
    EXPECT_EQ(visible(), std::vector<int> { 3 });

    const qint64 searchCounter = report->changeCounter();
    // Stopping must show the items straight away, without processEvents() or a read of
    // reportItems() in between.
    search().stop();
    for (const auto& item : report->storedItems())
        EXPECT_TRUE(item->isVisible()) << "shown before the next read";
    EXPECT_EQ(report->changeCounter(), searchCounter) << "a search is no edit";
    EXPECT_EQ(searchCounter, counter + 2) << "only the labels' edits counted";
    // Two of each arrive over the start, both edits, the option change, the selection and the stop
    // taken together, so a filtering pass must not post a redraw every time it runs.
    EXPECT_EQ(redraws, 2);
    EXPECT_EQ(blockRedraws, 2);
    center.removeObserver(redraw);
    center.removeObserver(blockRedraw);
}

TEST_F(ReportSearch, ItemsHiddenWhenResultsWereAskedForGetThemWhenTheSearchEnds)
{
    open({ reportSearchLabel(QStringLiteral("Goals")), reportSearchLabel(QStringLiteral("Shots")) });
    // Made before the search starts, so it also counts any request for results that starting or
    // changing a search would wrongly send.
    ReportChangeCounter counter(report);
    search().search(QStringLiteral("Goals"));
    report->generateResults();
    EXPECT_EQ(counter.results, 1);
    search().search(QStringLiteral("Shots"));
    EXPECT_EQ(counter.results, 1) << "a search asks for nothing";
    // The results were asked for while just "Goals" was shown, so "Shots" went without. Ending the
    // search asks once more, taking the count from 1 to 2, and clears the debt: the second stop()
    // finds nothing to make up for.
    search().stop();
    EXPECT_EQ(counter.results, 2) << "the run over the shown items only is made up for";
    search().stop();
    EXPECT_EQ(counter.results, 2);
}

TEST_F(ReportSearch, OptionsComeFromTheSettingsWithTheirDefaults)
{
    // SetUp has removed the stored options, so this report shows the built-in defaults.
    const auto fresh = Report::create(nullptr);
    const ReportSearchReplace& defaults = *fresh->searchReplace();
    EXPECT_TRUE(defaults.searchLabel());
    EXPECT_TRUE(defaults.searchImage());
    EXPECT_FALSE(defaults.searchVPBlocks());
    EXPECT_FALSE(defaults.searchVariables());
    EXPECT_FALSE(defaults.searchVariableCustomValues());
    EXPECT_TRUE(defaults.ignoreCase());
    EXPECT_FALSE(defaults.searching());

    Preferences::set(QString::fromLatin1(ReportSearchPrefs::Report::ReportSearchReplaceSearchLabel), false);
    Preferences::set(QString::fromLatin1(ReportSearchPrefs::Report::ReportSearchReplaceSearchVariables), true);
    Preferences::set(
        QString::fromLatin1(ReportSearchPrefs::Report::ReportSearchReplaceSearchImage), QStringLiteral("yes"));
    // The options are read as a report is created, so the settings above have to be written first
    // and a second report is needed to see them.
    const auto stored = Report::create(nullptr);
    EXPECT_FALSE(stored->searchReplace()->searchLabel());
    EXPECT_TRUE(stored->searchReplace()->searchVariables());
}

TEST_F(ReportSearch, AMultiProjectReportHasNoSearchUntilItIsLoaded)
{
    const auto multi = Report::create(nullptr);
    multi->setMultiProjectReport(true);
    // Code that reads the items has to cope with this null: the appended label is still listed and
    // visible without a search.
    EXPECT_EQ(multi->searchReplace(), nullptr);
    multi->appendItem(reportSearchLabel(QStringLiteral("Goals")));
    EXPECT_TRUE(multi->reportItems().front()->isVisible());
    ASSERT_TRUE(multi->load(reportWith({ reportSearchLabel(QStringLiteral("Goals")) })->dictionary()));
    ASSERT_NE(multi->searchReplace(), nullptr);
    // No label contains "Assists", so a hidden item proves that the search made by load() is
    // connected to the report's filtering and not merely present.
    multi->searchReplace()->search(QStringLiteral("Assists"));
    EXPECT_FALSE(multi->reportItems().front()->isVisible());
}

} // namespace
