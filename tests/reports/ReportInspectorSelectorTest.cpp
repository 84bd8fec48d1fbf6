// The variable selector inspector over a designed report with its real undo manager: the name and test value,
// the several-item display, and the custom values (delete, reorder, edit, CSV import from files the test writes).
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ui/ReportInspectorVariableSelectorGeneral.h"
#include "scheme/HighlightVariable.h"
#include "services/CSV.h"
#include "tests/common/TestSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises the variable selector inspector: the variable's name and test value, the display of
// several selectors, and editing, moving and importing custom values. The fixture joins an
// inspector to a document's report and undo manager, and its helpers type into a field and read
// the rows on show. Tests add selectors, which selects them, and call refresh() before using the
// widgets. An import reports its end through importFinished, so those tests wait for the signal
// before checking the values.
struct SelectorInspected {
    SelectorInspected() { inspector.setReport(document.report()); }
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    // The values are set before the selector joins the report. The new selector is added to the
    // selection, and the inspector waits for refresh().
    std::shared_ptr<ReportItemVariableSelector> add(QStringList values = {})
    {
        auto selector = ReportItemVariableSelector::create();
        selector->setCustomValues(std::move(values));
        report().appendItem(selector);
        selector->setSelected(true);
        return selector;
    }
    static void endStep() { QCoreApplication::processEvents(); }
    // Reads the list widget, not the selector, so a test can compare what is shown with what is
    // stored.
    QStringList shownRows() const
    {
        QStringList rows;
        for (int row = 0; row < inspector.customValues()->count(); ++row)
            rows << inspector.customValues()->item(row)->text();
        return rows;
    }
    // Stands in for a user's typing: setText() clears the modified flag and emits no
    // editingFinished, so both are done by hand.
    static void type(QLineEdit& field, const QString& text)
    {
        field.setText(text);
        field.setModified(true);
        emit field.editingFinished();
    }

    // Has to precede the inspector, which receives its report in the constructor and must not
    // outlive it.
    ReportDocument document;
    ReportInspectorVariableSelectorGeneral inspector;
};

TEST(ReportInspectorSelector, NameAndTestValueSetTheVariableAndAskForSuggestions)
{
    SelectorInspected inspected;
    auto selector = inspected.add();
    auto& inspector = inspected.inspector;
    inspector.refresh();
    int suggestions = 0;
    // Observes this report only. The callback refers to a local counter, so the token is removed
    // before the test ends.
    const auto token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::reportUpdateVariableSuggestions), &inspected.report(),
        [&](const Notification&) { ++suggestions; });
    // The value is typed while the variable has no name yet; it must still be there once the name
    // makes it a variable of the report.
    SelectorInspected::type(*inspector.testValue(), QStringLiteral("A"));
    SelectorInspected::type(*inspector.variableName(), QStringLiteral("team"));
    EXPECT_EQ(selector->variableName(), QStringLiteral("team"));
    ASSERT_EQ(inspected.report().variables().size(), 1u);
    EXPECT_EQ(inspected.report().variables()[0]->replacementName(), QStringLiteral("A"));
    // One request for each of the two fields typed so far.
    EXPECT_EQ(suggestions, 2);
    SelectorInspected::type(*inspector.variableName(), QString());
    EXPECT_EQ(selector->variableName(), std::nullopt) << "an empty name is no name";
    // Clearing differs between the fields: the name becomes nullopt, while the value stays an
    // empty string.
    SelectorInspected::type(*inspector.testValue(), QString());
    EXPECT_EQ(selector->variableValue(), QString()) << "an empty test value is kept";

    const qint64 before = inspected.report().changeCounter();
    inspector.showCustom()->click();
    EXPECT_TRUE(selector->showCustomValues());
    EXPECT_EQ(inspected.report().changeCounter(), before + 1) << "the setter's count only";
    // Three edits since the count of 2 (name cleared, value cleared, box clicked) have added only
    // two requests.
    EXPECT_EQ(suggestions, 4);
    NotificationCenter::defaultCenter().removeObserver(token);
}

TEST(ReportInspectorSelector, SeveralSelectorsShowMultipleAndNoCustomValues)
{
    SelectorInspected inspected;
    auto a = inspected.add({ QStringLiteral("x") });
    auto b = inspected.add();
    // Only a has a name and only b shows event values, so both controls disagree. The highlight
    // flag is untouched and agrees.
    a->setVariableName(QStringLiteral("A"));
    b->setShowEventValues(true);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    EXPECT_TRUE(inspector.variableName()->text().isEmpty());
    EXPECT_EQ(inspector.variableName()->placeholderText(), inspector.multipleLocalizedString());
    EXPECT_EQ(inspector.showEvents()->checkState(), Qt::PartiallyChecked);
    EXPECT_EQ(inspector.showHighlights()->checkState(), Qt::Unchecked);
    // Although a has the value "x", no list is offered for two selectors.
    EXPECT_FALSE(inspector.customValues()->isEnabled());
    EXPECT_FALSE(inspector.importFromCSV()->isEnabled());
    EXPECT_EQ(inspector.customValues()->count(), 0);
}

TEST(ReportInspectorSelector, CustomValueEditsAreUndoSteps)
{
    SelectorInspected inspected;
    const QStringList five { "v0", "v1", "v2", "v3", "v4" };
    auto selector = inspected.add(five);
    auto& inspector = inspected.inspector;
    inspector.refresh();
    ASSERT_EQ(inspected.shownRows(), five);
    auto* selection = inspector.customValues()->selectionModel();
    const auto rowIndex = [&](int row) { return inspector.customValues()->model()->index(row, 0); };
    // The Select flag adds to the selection, so rows 1 and 3 are both selected with a gap between
    // them.
    selection->select(rowIndex(1), QItemSelectionModel::Select);
    selection->select(rowIndex(3), QItemSelectionModel::Select);
    const qint64 before = inspected.report().changeCounter();
    // Rows count as they were before deletion: with row 1 gone, "v3" sits at row 2, and removing
    // row 3 then would take "v4" instead.
    inspector.deleteSelectedRows();
    EXPECT_EQ(selector->customValues(), (QStringList { "v0", "v2", "v4" }));
    EXPECT_GT(inspected.report().changeCounter(), before) << "the report is marked edited";
    // No refresh() follows; the rows on show must match the stored values once pending events have
    // run.
    SelectorInspected::endStep();
    EXPECT_EQ(inspected.shownRows(), selector->customValues());
    EXPECT_EQ(inspected.undo().undoActionName(), QStringLiteral("change custom values"));
    ASSERT_TRUE(inspected.undo().undo());
    EXPECT_EQ(selector->customValues(), five);

    // The row dragged moves, not the first equal value.
    selector->setCustomValues({ "A", "B", "A" });
    inspector.refresh();
    // Moving the last "A" to the front turns A, B, A into A, A, B. Looking up the first "A" by its
    // text would leave the list as it was.
    inspector.moveCustomValue(2, 0);
    EXPECT_EQ(selector->customValues(), (QStringList { "A", "A", "B" }));
    inspector.moveCustomValue(1, 1);
    EXPECT_EQ(selector->customValues(), (QStringList { "A", "A", "B" })) << "a drop on its own place";

    // Edited in place.
    inspector.refresh();
    // Changing the item's text is the whole edit; the inspector has to carry it over to the stored
    // value.
    inspector.customValues()->item(2)->setText(QStringLiteral("C"));
    EXPECT_EQ(selector->customValues(), (QStringList { "A", "A", "C" }));
    inspector.appendCustomValue(QString());
    EXPECT_EQ(selector->customValues().size(), 3) << "an empty value is not added";
}

// One file to import: its bytes, the zero-based column to choose and the values expected after
// those already there.
struct CsvCase {
    const char* name;
    QByteArray bytes;
    int column;
    QStringList appended;
};

TEST(ReportInspectorSelector, CsvColumnsAreImportedThroughThePanel)
{
    QStringList alerts;
    // Answers each alert with its first button and records its text, so that no alert waits for a
    // user.
    SkinnedAlert::setTestResponder([&alerts](SkinnedAlert& alert) {
        alerts << alert.text();
        alert.alertButtons().front()->click();
    });
    // The header row is never imported, and empty or missing cells are skipped. With the semicolon
    // and column 1, "1;2" gives "2", "3" has no such cell and ";4" gives "4". A quoted comma stays
    // part of its value.
    const std::vector<CsvCase> cases = {
        { "comma with quotes", "\"team\",\"coach\"\n\"Reds, first\",\"Ann\"\n\"Blues\",\"\"\n\"\",\"Bob\"\n", 0,
            { "Reds, first", "Blues" } },
        { "semicolon, short rows", "a;b\n1;2\n3\n;4\n", 1, { "2", "4" } },
        { "tab", "x\ty\np\tq\n", 1, { "q" } },
        { "header only", "only\n", 0, {} },
    };
    QTemporaryDir folder;
    for (const auto& c : cases) {
        // A new report for each case, so that values don't pile up from one file to the next.
        SelectorInspected inspected;
        auto selector = inspected.add({ QStringLiteral("kept") });
        inspected.inspector.refresh();
        QStringList offered;
        // Takes the place of the column prompt and keeps the headers, which proves below that a
        // choice was asked for.
        inspected.inspector.setColumnChooser([&](const QStringList& headers) -> std::optional<int> {
            offered = headers;
            return c.column;
        });
        const QString path = folder.filePath(QString::fromLatin1(c.name) + QStringLiteral(".csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the bytes to disk before the import reads them.
        file.close();
        // No value means the import is still running, an empty text that it succeeded, and any
        // other text is the error.
        std::optional<QString> message;
        // Connected before the import starts, so its end can't be missed.
        QObject::connect(&inspected.inspector, &ReportInspectorVariableSelectorGeneral::importFinished,
            [&](const QString& text) { message = text; });
        inspected.inspector.importCSVFile(path);
        ASSERT_TRUE(waitUntil([&] { return message.has_value(); })) << c.name;
        EXPECT_TRUE(message->isEmpty()) << c.name << ": " << message->toStdString();
        EXPECT_FALSE(offered.isEmpty()) << c.name;
        // The imported values go after "kept" and don't replace it.
        EXPECT_EQ(selector->customValues(), QStringList { QStringLiteral("kept") } + c.appended) << c.name;
    }

    SelectorInspected inspected;
    auto selector = inspected.add({ QStringLiteral("kept") });
    inspected.inspector.refresh();
    std::optional<QString> message;
    QObject::connect(&inspected.inspector, &ReportInspectorVariableSelectorGeneral::importFinished,
        [&](const QString& text) { message = text; });
    // This name was never written to the folder, so opening it fails.
    inspected.inspector.importCSVFile(folder.filePath(QStringLiteral("missing.csv")));
    ASSERT_TRUE(waitUntil([&] { return message.has_value(); }));
    EXPECT_EQ(*message, csvErrorDescription(CSVError::UnableToRead));
    // The list spans the whole test, so exactly one entry also shows that the four earlier imports
    // raised no alert.
    EXPECT_EQ(alerts, QStringList { *message }) << "the unreadable file is named in an alert";
    EXPECT_EQ(selector->customValues(), QStringList { QStringLiteral("kept") });
    // The responder refers to the local list of alerts and must be gone before that list is.
    SkinnedAlert::setTestResponder({});
}

} // namespace
