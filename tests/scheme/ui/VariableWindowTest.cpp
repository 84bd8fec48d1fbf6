// The variables window of a scheme document: adding, editing and removing each kind of variable, with its sheets
// and questions answered as a user would.

#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableCalculation.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeCalculationVariableWindowController.h"
#include "scheme/ui/HighlightschemeColorVariableWindowController.h"
#include "scheme/ui/VariableTableModel.h"
#include "scheme/ui/VariableWindowController.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "widgets/ColorWell.h"
#include "widgets/SkinnedAlert.h"

#include <QDialogButtonBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Opens the variables window of a scheme document and answers its alerts through one responder,
// steered by `answer` and `typed`. Sheets are not alerts: tests fetch them with `openSheet`, fill
// their fields and press their button with `save`.
struct VariableWindow : ::testing::Test {
    HighlightschemeDocument document;
    // Becomes null when the window is deleted, which the last test waits for.
    QPointer<VariableWindowController> window;
    // The answer to the next alert: its button index, and the text typed into its field first.
    int answer = 0;
    QString typed;
    // The texts of the alerts in the order they appeared; tests clear the list before a step whose
    // alerts they compare.
    QStringList alerts;

    void SetUp() override
    {
        VariableWindowController::install();
        // Steps are then not formed by passes of the event loop, so the single undo step checked
        // after a removal has to come from the removal itself.
        document.undoManager()->setGroupsByEvent(false);
        // Runs for each alert: notes its text, fills its field if it has one, and leaves the
        // pressing to the next pass of the event loop. The alert is the timer's context, so
        // nothing is pressed if it is gone by then. `answer` is read when the timer fires, not
        // when the alert opens.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            if (auto* field = alert.findChild<QLineEdit*>())
                field->setText(typed);
            QTimer::singleShot(0, &alert, [&alert, this] { alert.pressButton(answer); });
        });
        document.variablesShow();
        window = qobject_cast<VariableWindowController*>(document.variableWindowController());
        ASSERT_TRUE(window);
        ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
    }
    void TearDown() override
    {
        // The responder holds `this`, so it is taken away before the fixture ends; alerts raised
        // by the closing are no longer answered by it.
        SkinnedAlert::setTestResponder({});
        document.close();
    }
    Highlightscheme& scheme() { return *document.highlightscheme(); }
    // One text per row, name and kind joined by a colon, so a test can compare content and order
    // in one go.
    QStringList rows() const
    {
        QStringList list;
        QAbstractItemModel* model = window->variableTableView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            list << model->index(row, 0).data().toString() + QStringLiteral(":")
                    + model->index(row, 1).data().toString();
        return list;
    }
    void select(std::initializer_list<int> rows)
    {
        QTableView* table = window->variableTableView();
        // Starts from nothing, since the calls below add to the selection. The Rows flag extends
        // each one from its first cell to the whole row.
        table->clearSelection();
        for (int row : rows)
            table->selectionModel()->select(
                table->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    template <typename Sheet> Sheet* openSheet()
    {
        // Sheets that ended may still wait for their deferred deletion.
        Sheet* sheet = nullptr;
        // Polls the window's children until one of this type is visible; with no such sheet the
        // wait fails and the result is null, which callers check.
        EXPECT_TRUE(waitUntil([&] {
            for (Sheet* open : window->findChildren<Sheet*>()) {
                if (open->isVisible())
                    sheet = open;
            }
            return sheet != nullptr;
        }));
        return sheet;
    }
    // Presses the sheet's first button (Save) and waits for it to go when it may.
    template <typename Sheet> void save(Sheet* sheet, bool closes = true)
    {
        // The sheet may be deleted while the wait runs, so it is watched through a guarded
        // pointer; hidden and deleted both count as closed.
        QPointer<Sheet> alive(sheet);
        static_cast<QDialog*>(sheet)->findChild<QDialogButtonBox*>()->buttons().front()->click();
        if (closes) {
            EXPECT_TRUE(waitUntil([&] { return !alive || !alive->isVisible(); }));
        }
    }
};

TEST_F(VariableWindow, ListsEveryKindAndFollowsTheBoard)
{
    scheme().addVariable(QStringLiteral("B"));
    scheme().addVariable(QStringLiteral("A"));
    scheme().addVariableColor(QStringLiteral("C"), Qt::red);
    scheme().addVariableCalculation(QStringLiteral("D"), QStringLiteral("Goal"));
    // "B" was added before "A": names are sorted within a kind, and the kinds follow each other as
    // name, colour, calculation.
    EXPECT_EQ(rows(), (QStringList { "A:Variable", "B:Variable", "C:Colour variable", "D:Calculation variable" }));
    // The build colour is shown as the decoration of the third column, not as text.
    EXPECT_EQ(window->variableTableView()->model()->index(2, 2).data(Qt::DecorationRole).value<QColor>(),
        QColor(Qt::red));
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Variables for ")));

    // Shown again, the same window.
    document.variablesShow();
    EXPECT_EQ(document.variableWindowController(), window.data());
}

TEST_F(VariableWindow, AddsAndRenamesNameVariablesRefusingTakenAndReservedNames)
{
    scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal [Team]"));
    scheme().addVariableColor(QStringLiteral("Kit"), Qt::red);
    auto button = addButton(scheme(), QStringLiteral("[Team] shot"));

    typed = QStringLiteral("Team");
    window->addVariableButton();
    // The question for the name is answered one event loop pass later, so the variable is not
    // there yet when the call returns.
    ASSERT_TRUE(waitUntil([&] { return scheme().variables().size() == 1; }));
    // A colour variable's name is free for a name variable; a calculation's and a built-in one are not.
    EXPECT_TRUE(window->addVariable(QStringLiteral("Kit")));
    for (const char* taken : { "Goals", "CURRENT_BUTTON_NAME", "Team" }) {
        // Cleared for each name, so the comparison also proves that a refusal raises exactly one
        // alert.
        alerts.clear();
        EXPECT_FALSE(window->addVariable(QString::fromLatin1(taken))) << taken;
        EXPECT_EQ(alerts, QStringList { "There is already a variable with this name." }) << taken;
    }
    EXPECT_EQ(rows(), (QStringList { "Kit:Variable", "Team:Variable", "Kit:Colour variable", "Goals:Calculation variable" }));

    // Double click on a name variable asks for its new name; its texts follow.
    typed = QStringLiteral("Club");
    // Row 1 is "Team"; "Kit" sorts before it.
    select({ 1 });
    window->changeVariable();
    ASSERT_TRUE(waitUntil([&] { return button->rawName() == QStringLiteral("[Club] shot"); }));
    // The new name also reaches the search text of the calculation, not just the button.
    EXPECT_EQ(scheme().variablesCalculation().front()->searchParam(), QStringLiteral("Goal [Club]"));
    alerts.clear();
    EXPECT_FALSE(window->renameVariable(QStringLiteral("Club"), QStringLiteral("CURRENT_BUTTON_NAME")));
    EXPECT_EQ(alerts, QStringList { "There is already a variable with this name." });
    // The refused rename left "Club" in place, and the earlier one moved it ahead of "Kit" to row
    // 0.
    EXPECT_EQ(rows().at(0), QStringLiteral("Club:Variable"));
}

TEST_F(VariableWindow, ColourAndCalculationSheetsCreateEditAndValidate)
{
    scheme().addVariable(QStringLiteral("Team"));
    window->addColorVariableButton();
    auto* colour = openSheet<HighlightschemeColorVariableWindowController>();
    ASSERT_TRUE(colour);
    // No name has been entered, so the sheet stays open and there is no closing to wait for.
    save(colour, false);
    EXPECT_EQ(alerts, QStringList { "You need to provide a name for the colour variable." });
    EXPECT_TRUE(colour->isVisible());
    colour->nameField()->setText(QStringLiteral("Home"));
    colour->colorWell()->setColor(Qt::blue);
    save(colour);
    ASSERT_EQ(scheme().variablesColor().size(), 1u);
    auto home = scheme().variablesColor().front();
    EXPECT_EQ(home->buildColor(), QColor(Qt::blue));

    // Calculations share the name space of name variables.
    alerts.clear();
    window->addCalculationVariable();
    auto* calculation = openSheet<HighlightschemeCalculationVariableWindowController>();
    ASSERT_TRUE(calculation);
    // Three refusals in a row show the order of the checks: an empty name first, then "Team" with
    // an empty search text, then "Team" with a search text, which fails because a name variable
    // already has it.
    save(calculation, false);
    calculation->nameField()->setText(QStringLiteral("Team"));
    save(calculation, false);
    calculation->searchField()->setText(QStringLiteral("Goal"));
    save(calculation, false);
    // A colour variable is called "Home" as well, and that does not stop a calculation from using
    // the name.
    calculation->nameField()->setText(QStringLiteral("Home"));
    save(calculation);
    EXPECT_EQ(alerts,
        (QStringList { "You need to provide a name for the calculation variable.",
            "You need to provide a name to search for in the timeline.",
            "There already is a variable with the selected name." }));
    ASSERT_EQ(scheme().variablesCalculation().size(), 1u);
    EXPECT_EQ(scheme().variablesCalculation().front()->name(), QStringLiteral("Home"));

    // Editing: the colour renamed and recoloured, the calculation renamed in the texts that use it.
    auto button = addButton(scheme(), QStringLiteral("[Home] goals"));
    // The rows are now "Team", the colour "Home" and the calculation "Home", so 1 is the colour
    // and 2 the calculation.
    select({ 1 });
    window->changeVariable();
    colour = openSheet<HighlightschemeColorVariableWindowController>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->nameField()->text(), QStringLiteral("Home"));
    colour->nameField()->setText(QStringLiteral("Away"));
    colour->colorWell()->setColor(Qt::green);
    save(colour);
    // `home` was taken before the edit, so this shows that the same object was changed and not
    // replaced by a new one.
    EXPECT_EQ(home->name(), QStringLiteral("Away"));
    EXPECT_EQ(home->buildColor(), QColor(Qt::green));

    select({ 2 });
    window->changeVariable();
    calculation = openSheet<HighlightschemeCalculationVariableWindowController>();
    ASSERT_TRUE(calculation);
    calculation->nameField()->setText(QStringLiteral("Scored"));
    save(calculation);
    // The text still read "[Home]" after the colour became "Away"; otherwise this rename would
    // have found nothing to replace. Brackets in a text refer to the calculation, not to the
    // colour.
    EXPECT_EQ(button->rawName(), QStringLiteral("[Scored] goals"));
    EXPECT_EQ(rows(), (QStringList { "Team:Variable", "Away:Colour variable", "Scored:Calculation variable" }));

    // Cancel adds nothing.
    window->addColorVariableButton();
    colour = openSheet<HighlightschemeColorVariableWindowController>();
    ASSERT_TRUE(colour);
    colour->nameField()->setText(QStringLiteral("Third"));
    // The name typed before is dropped with the sheet, and the one colour left is "Away".
    colour->reject();
    EXPECT_EQ(scheme().variablesColor().size(), 1u);
}

TEST_F(VariableWindow, RemovingCleansTextsAsOneStepAndAsksForCalculationsThatUseIt)
{
    scheme().addVariable(QStringLiteral("Team"));
    scheme().addVariable(QStringLiteral("Half"));
    scheme().addVariableColor(QStringLiteral("Kit"), Qt::red);
    scheme().addVariableCalculation(QStringLiteral("Goals"), QStringLiteral("Goal [Team]"));
    auto button = addButton(scheme(), QStringLiteral("[Team] [Half] [Goals]"));
    // Forgets the steps made while setting up, so that after one undo an empty history proves the
    // removal was a single step.
    document.undoManager()->removeAllActions();

    // Declined: nothing goes.
    answer = 1;
    // The rows are "Half", "Team", "Kit" and "Goals". Row 1 is "Team", which the calculation
    // "Goals" uses in its search text, and this is what raises the question.
    select({ 1 });
    QTest::keyClick(window->variableTableView(), Qt::Key_Delete);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("“Goals”"))) << alerts.front().toStdString();
    EXPECT_EQ(rows().size(), 4);

    answer = 0;
    // Three rows are selected but four go: with the first button pressed, "Goals" is removed along
    // with the "Team" it depends on.
    select({ 0, 1, 2 });
    QTest::keyClick(window->variableTableView(), Qt::Key_Backspace);
    EXPECT_EQ(rows(), QStringList {});
    // The three bracketed names are cut out of "[Team] [Half] [Goals]" and the two blanks between
    // them stay.
    EXPECT_EQ(button->rawName(), QStringLiteral("  "));
    EXPECT_EQ(document.undoManager()->undoActionName(), QStringLiteral("remove variable"));
    document.undoManager()->undo();
    EXPECT_EQ(button->rawName(), QStringLiteral("[Team] [Half] [Goals]"));
    EXPECT_EQ(rows().size(), 4) << "the table follows the undo";
    EXPECT_FALSE(document.undoManager()->canUndo()) << "one step";

    // Removing a calculation alone asks nothing.
    alerts.clear();
    // Row 3 is "Goals" again after the undo. No other variable uses it, so it goes without a
    // question.
    select({ 3 });
    window->removeSelectedVariables();
    EXPECT_TRUE(alerts.isEmpty());
    // Only the brackets of the removed calculation are cut, which leaves the blank before them at
    // the end.
    EXPECT_EQ(button->rawName(), QStringLiteral("[Team] [Half] "));
}

TEST_F(VariableWindow, ClosesWithItsDocument)
{
    document.close();
    // The pointer turns null when the window is deleted, so a window that is merely hidden would
    // not satisfy this wait.
    EXPECT_TRUE(waitUntil([&] { return !window; }));
}

} // namespace
