// The scheme editor window's automation and state tabs as an analyst uses them: triggers added through the sheet
// and their lines on the canvas, an alternate and a push state, the board written to a file and read by a
// project's tagging board, whose press fires the triggers.

#include "app/ui/HighlightschemeWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonAlternateState.h"
#include "scheme/HighlightButtonAlternateStates.h"
#include "scheme/HighlightButtonPushState.h"
#include "scheme/HighlightButtonPushStates.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/HighlightschemeFile.h"
#include "scheme/ui/HighlightButtonAlternateStateWindowController.h"
#include "scheme/ui/HighlightButtonPushStateWindowController.h"
#include "scheme/ui/HighlightButtonTriggerWindowController.h"
#include "scheme/ui/HighlightschemeView.h"
#include "scheme/ui/HighlightschemeViewController.h"
#include "scheme/ui/InspectorAlternateStatesViewController.h"
#include "scheme/ui/InspectorAutomationViewController.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableTextField.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "video/MainVideo.h"
#include "widgets/SkinnedAlert.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QMainWindow>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Opens an empty scheme document in its editor window and answers each alert with button 0. The
// helpers work on the document's scheme and on the controller looked up for it, so they need SetUp
// to have succeeded.
struct SchemeEditorAutomations : ::testing::Test {
    void SetUp() override
    {
        SkinnedAlert::setTestResponder([](SkinnedAlert& alert) {
            failIfLeftOpen(alert);
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        document = std::make_shared<HighlightschemeDocument>();
        document->makeWindowControllers();
        document->showWindows();
        document->finishLoading();
        // controller() dereferences the lookup without a check, so the window has to be there
        // before anything else uses it.
        ASSERT_TRUE(waitUntil([&] {
            auto* controller = SkinnedHighlightschemeWindows::windowController(*document);
            return controller && controller->window()->isVisible();
        }));
        document->undoManager()->setGroupsByEvent(false);
        controller().window()->resize(1280, 720);
    }
    void TearDown() override
    {
        // Closed before the responder goes, so an alert raised by closing is still answered.
        document->close();
        SkinnedAlert::setTestResponder({});
    }
    Highlightscheme& scheme() { return *document->highlightscheme(); }
    HighlightschemeWindowController& controller()
    {
        return *SkinnedHighlightschemeWindows::windowController(*document);
    }
    std::shared_ptr<HighlightButton> add(const char* name, HighlightButtonType type, QPointF position)
    {
        // Buttons share one size, 150 by 25, so the position alone tells where a later click must
        // land.
        auto button = addButton(scheme(), QString::fromLatin1(name), QRectF(position, QSizeF(150, 25)));
        button->setType(type);
        return button;
    }
    static void choose(QComboBox* popUp, const QString& title)
    {
        const int index = popUp->findText(title);
        // The title has to match an entry exactly, including the type in brackets, as in "Shot
        // (Event)"; a missing one fails here instead of choosing nothing.
        ASSERT_GE(index, 0) << title.toStdString();
        popUp->setCurrentIndex(index);
        // Qt sends activated only for a choice by the user, not for setCurrentIndex, so it is
        // emitted by hand for handlers that listen to it.
        emit popUp->activated(index);
    }
    // Adds a trigger of the selected button through the inspector's sheet.
    void addTrigger(
        InspectorAutomationViewController& inspector, bool onActivate, const char* target, const char* action)
    {
        (onActivate ? inspector.outletAddOnActivateTrigger() : inspector.outletAddOnDeactivateTrigger())->click();
        // The click makes the inspector hold a sheet controller, which is the one filled in here.
        auto* sheet = inspector.triggerWindowController();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(waitUntil([sheet] { return sheet->isVisible(); }));
        choose(sheet->triggerButton(), QString::fromLatin1(target));
        choose(sheet->triggerAction(), QString::fromLatin1(action));
        sheet->save();
        // The inspector has to let go of this sheet before the next call, which would otherwise
        // pick up the old one.
        ASSERT_TRUE(waitUntil([&inspector] { return !inspector.triggerWindowController(); }));
    }

    std::shared_ptr<HighlightschemeDocument> document;
};

TEST_F(SchemeEditorAutomations, TriggersAndStatesMadeInTheTabsDrawTheirLinesAndFireOnATaggingBoard)
{
    // The order of these calls matters: the loaded scheme is checked by index at the end, with
    // Possession at 0, Goal at 2 and Ball in play at 3.
    auto possession = add("Possession", HighlightButtonType::Highlight, { 40, 40 });
    auto shot = add("Shot", HighlightButtonType::Event, { 300, 40 });
    add("Goal", HighlightButtonType::Highlight, { 300, 160 });
    auto ballInPlay = add("Ball in play", HighlightButtonType::Toggle, { 40, 240 });
    add("Corner", HighlightButtonType::Event, { 560, 100 });
    add("Logo", HighlightButtonType::Visual, { 560, 240 });
    // The inspectors work on the selected button, so Possession has to be the sole selection
    // before triggers are added.
    scheme().deselectAllButtons();
    possession->setSelected(true);

    // Every segment has its inspector now.
    for (QAbstractButton* segment : controller().btnInspector()->buttons())
        EXPECT_TRUE(segment->isEnabled()) << segment->text().toStdString();
    // The group's ids are the enum's values, and a click switches the tab the way a user would.
    controller().btnInspector()->button(static_cast<int>(HighlightschemeInspectorType::triggers))->click();
    // Used again after the states tab was shown and left, so this controller has to outlive a
    // change of tab.
    auto* automation = controller().contentViewController()->automationInspector();
    ASSERT_TRUE(automation);
    EXPECT_TRUE(automation->isVisible());
    addTrigger(*automation, true, "Ball in play (Toggle)", "Activate");
    addTrigger(*automation, true, "Shot (Event)", "Activate");
    addTrigger(*automation, true, "Corner (Event)", "Activate");
    addTrigger(*automation, false, "Ball in play (Toggle)", "Deactivate");
    EXPECT_EQ(scheme().triggers().size(), 4u);
    // Each table has a row for the button itself above its triggers: three activation triggers
    // give 4 rows, the one deactivation trigger gives 2.
    EXPECT_EQ(automation->outletActivateTriggers()->model()->rowCount(), 4);
    EXPECT_EQ(automation->outletDeactivateTriggers()->model()->rowCount(), 2);

    // The canvas draws a line per trigger of the selected button; selecting a row marks its button.
    HighlightschemeView* canvas = controller().canvas();
    automation->outletActivateTriggers()->selectRow(2); // below the own row and Ball in play
    EXPECT_TRUE(shot->callout());
    // grab() paints the canvas at once, so the count below does not wait on a pending paint event.
    // Ball in play is the target of two triggers and counts twice: 3 activation lines and 1
    // deactivation line make 4.
    canvas->grab();
    EXPECT_EQ(canvas->automationLines().size(), 4u);

    // The states tab: an alternate state of the toggle while Possession is active, and a push state.
    scheme().deselectAllButtons();
    // The states made below belong to the selected button, so the selection moves from Possession
    // to Ball in play before the tab opens.
    ballInPlay->setSelected(true);
    controller().btnInspector()->button(static_cast<int>(HighlightschemeInspectorType::alternateStates))->click();
    auto* states = controller().contentViewController()->alternateStatesInspector();
    ASSERT_TRUE(states);
    states->btnAddAlternateState()->click();
    auto* alternate = states->alternateStateWindowController();
    ASSERT_TRUE(alternate);
    alternate->fields()->altNameCheck()->click();
    alternate->fields()->altName()->setText(QStringLiteral("In possession"));
    alternate->addCondition();
    const auto& candidates = alternate->possibleStateButtons();
    // The condition cell takes the button's index among the candidates, not the button itself, so
    // the position is worked out from the sheet's own list.
    const auto position = std::find(candidates.begin(), candidates.end(), possession) - candidates.begin();
    QAbstractItemModel* conditions = alternate->tableView()->model();
    ASSERT_TRUE(conditions->setData(
        conditions->index(0, HighlightButtonAlternateStateWindowController::stateButton), static_cast<int>(position)));
    alternate->ok();
    states->btnAddPushState()->click();
    auto* push = states->pushStateWindowController();
    ASSERT_TRUE(push);
    // Goal becomes the button of the push state; it is found again as buttons[2] after loading.
    choose(push->possibleButtonsPopUp(), QStringLiteral("Goal (Highlight)"));
    push->altNameCheck()->click();
    push->altName()->setText(QStringLiteral("Goal in play"));
    push->ok();
    // Unlike the trigger tables, these have no row for the button itself, so one state means one
    // row.
    EXPECT_EQ(states->tableViewAlternateStates()->model()->rowCount(), 1);
    EXPECT_EQ(states->tableViewPushStates()->model()->rowCount(), 1);

    // Back on Possession with its lines for the picture.
    scheme().deselectAllButtons();
    possession->setSelected(true);
    controller().btnInspector()->button(static_cast<int>(HighlightschemeInspectorType::triggers))->click();
    // The picture is taken only when the variable is set; the checks that follow do not depend on
    // it.
    const QString screenshots = qEnvironmentVariable("QUORLANE_SCREENSHOTS");
    if (!screenshots.isEmpty()) {
        // After the refreshes the edits asked for, which deselect the rows.
        spinEventLoop(300);
        // Row 2 is Shot again, selected anew so that its mark is in the picture.
        automation->outletActivateTriggers()->selectRow(2);
        spinEventLoop(50);
        controller().window()->grab().save(QDir(screenshots).filePath(QStringLiteral("scheme-automations.png")));
    }

    // Written to a file and read by a project's tagging board, the press fires what the tabs made.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("board.Qorlhighlightscheme"));
    // Starts as an error so that a callback that never ran fails the check. The check follows
    // saveTo directly, without a wait, so the callback has to run before saveTo returns.
    std::optional<Error> saved = Error("not called");
    document->saveTo(path, QString::fromLatin1(HighlightschemeDocument::typeName), Document::SaveOperation::saveTo,
        [&saved](const std::optional<Error>& error) { saved = error; });
    ASSERT_FALSE(saved);
    const auto contents = HighlightschemeFile::readFile(path);
    ASSERT_TRUE(contents);
    ProjectDocument project;
    auto tagging = Highlightscheme::create(&project);
    // Empty means the load has not reported yet. The wait ends on either outcome, and the counts
    // after it show whether the content arrived.
    std::optional<bool> loaded;
    tagging->load(contents->dictionary, &project, [&loaded](bool done) { loaded = done; });
    ASSERT_TRUE(waitUntil([&loaded] { return loaded.has_value(); }));
    ASSERT_EQ(tagging->triggers().size(), 4u);
    // Declared after the project and the scheme, so it is destroyed before them and takes its
    // child board along while both still exist.
    QWidget holder;
    holder.resize(900, 400);
    holder.show();
    auto* board = new ToolViewHighlightschemeView(&holder);
    board->setDocument(&project);
    board->setHighlightscheme(tagging);
    const auto& buttons = tagging->storedHighlightButtons();
    ASSERT_EQ(buttons.size(), 6u);
    ASSERT_TRUE(buttons[3]->alternateStates() && buttons[3]->alternateStates()->elements().size() == 1);
    const auto& alternateState = *buttons[3]->alternateStates()->elements().front();
    EXPECT_EQ(alternateState.name(), QStringLiteral("In possession"));
    // The condition has to point at the loaded scheme's own Possession, not at the editor's button
    // it was made from.
    EXPECT_EQ(alternateState.conditionalButtons(), Highlightscheme::ButtonList { buttons[0] });
    ASSERT_TRUE(buttons[3]->pushStates() && buttons[3]->pushStates()->elements().size() == 1);
    EXPECT_EQ(buttons[3]->pushStates()->elements().front()->pushedButton(), buttons[2]);
    // Possession covers 40 to 190 across and 40 to 65 down, so (60, 50) lies inside it.
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(60, 50));
    EXPECT_TRUE(buttons[0]->active());
    EXPECT_TRUE(buttons[3]->active()) << "Possession activates Ball in play";
    // No trigger names Goal; it is only the button of Ball in play's push state, so activating
    // Ball in play must leave it off.
    EXPECT_FALSE(buttons[2]->active());
    // As Possession ends, its deactivation trigger ends Ball in play.
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(60, 50));
    // Possession is a Highlight button, so the second click at the same point ends it rather than
    // starting another.
    EXPECT_FALSE(buttons[0]->active());
    EXPECT_FALSE(buttons[3]->active());
    // Detaches the board from the scheme before the locals are torn down.
    board->setHighlightscheme(nullptr);
}

} // namespace
