/*
 * Sends button presses through HighlightButtonSubVideoPress and checks what reaches the played
 * highlight, the undo stack and the lit state of the buttons. The fixture builds a project with
 * one highlight from 40 to 55, wraps it in an entry that starts at 30, and then empties the undo
 * stack, so the tests see only what the presses add. Light-ups and countdowns end by timer, so a
 * test that checks their end has to let the event loop run first.
 */
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonSubVideoPress.h"
#include "scheme/HighlightTrigger.h"
#include "scheme/Highlightscheme.h"
#include "scheme/SubVideoPanel.h"
#include "subvideo/SubVideoHighlight.h"
#include "tests/common/TestSupport.h"
#include "tests/scheme/SchemeTestSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using PanelButtonType = HighlightButtonType;
using PanelPress = HighlightButtonSubVideoPress;

namespace {

// The panel as the presses see it: counts the redraws of each button.
class CountingPanel : public SubVideoPanel {
public:
    // Gets one element per redraw call, so an empty list proves that a press left the panel alone.
    // The pointers are not owned and are not followed here.
    std::vector<const HighlightButton*> redrawn;
    void redraw(HighlightButton& button) override { redrawn.push_back(&button); }
};

// A highlight of the project, played as the second entry of a sub-video window (starting at 30 s there).
class SubVideoPanelPress : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presses of a test follow each other without a return to the event loop. With
        // grouping by event off, each can be undone by itself.
        document.undoManager()->setGroupsByEvent(false);
        scheme = Highlightscheme::create(&document);
        row = document.timeline()->addRow(QStringLiteral("Attack"), Qt::red, false);
        played = row->addHighlight(std::make_shared<Highlight>(row, 40, 55));
        entry = std::make_shared<SubVideoHighlight>(played, 30);
        // The row and the highlight must not count as steps, because one test expects canUndo() to
        // be false after presses that do nothing.
        document.undoManager()->removeAllActions();
    }

    std::shared_ptr<HighlightButton> button(const QString& name, PanelButtonType type)
    {
        auto made = addButton(*scheme, name);
        made->setType(type);
        return made;
    }
    // An event with a time reads as name@time and one without as its name alone, so one comparison
    // covers names, order and whether a time was stored.
    QStringList events() const
    {
        QStringList texts;
        for (const auto& event : played->events())
            texts << (event->time() ? QStringLiteral("%1@%2").arg(event->name()).arg(*event->time()) : event->name());
        return texts;
    }
    // Counts over all rows, so a highlight that a press made in another row would show too. The
    // played highlight itself accounts for the expected 1.
    int highlightCount() const
    {
        int count = 0;
        for (const auto& each : document.timeline()->rows())
            count += int(each->highlights().size());
        return count;
    }

    // Declared first and so destroyed last, since the scheme is created with a pointer to it.
    ProjectDocument document;
    std::shared_ptr<Highlightscheme> scheme;
    std::shared_ptr<Row> row;
    std::shared_ptr<Highlight> played;
    std::shared_ptr<SubVideoHighlight> entry;
    std::shared_ptr<CountingPanel> panel = std::make_shared<CountingPanel>();
};

TEST_F(SubVideoPanelPress, EventButtonsAddTheirEventToThePlayedHighlightAsOneUndoStep)
{
    const auto shot = button(QStringLiteral("Shot"), PanelButtonType::TimedEvent);
    const auto pass = button(QStringLiteral("Pass"), PanelButtonType::Event);
    PanelPress::press(*shot, entry, panel, 3.5);
    // 3.5 s into the entry is 3.5 s into the highlight.
    EXPECT_EQ(events(), QStringList({ "Shot@43.5" }));
    EXPECT_TRUE(shot->active());
    // A second press while it still lights up adds nothing.
    PanelPress::press(*shot, entry, panel, 4);
    EXPECT_EQ(events(), QStringList({ "Shot@43.5" }));
    // A plain event stores no time, so the 5 does not appear in the expected text.
    PanelPress::press(*pass, entry, panel, 5);
    EXPECT_EQ(events(), QStringList({ "Shot@43.5", "Pass" }));
    EXPECT_EQ(highlightCount(), 1);
    EXPECT_FALSE(panel->redrawn.empty());

    // Undo goes backwards: Pass goes first, then Shot. Had the ignored second press of Shot left a
    // step, two undos would not empty the list.
    ASSERT_TRUE(document.undoManager()->undo());
    EXPECT_EQ(events(), QStringList({ "Shot@43.5" }));
    ASSERT_TRUE(document.undoManager()->undo());
    EXPECT_TRUE(events().isEmpty());

    // The light-up ends after half a second; then the button tags again.
    ASSERT_TRUE(waitUntil([&] { return !shot->active(); }));
    // Both events were undone above, so the list holds only this press: 40 + 6 = 46.
    PanelPress::press(*shot, entry, panel, 6);
    EXPECT_EQ(events(), QStringList({ "Shot@46" }));
}

TEST_F(SubVideoPanelPress, HighlightAndVisualButtonsDoNothingHere)
{
    for (PanelButtonType type : { PanelButtonType::Highlight, PanelButtonType::Visual }) {
        const auto pressed = button(QStringLiteral("Goal"), type);
        PanelPress::press(*pressed, entry, panel, 2);
        EXPECT_FALSE(pressed->active());
    }
    EXPECT_TRUE(events().isEmpty());
    EXPECT_TRUE(panel->redrawn.empty());
    EXPECT_EQ(highlightCount(), 1);
    EXPECT_FALSE(document.undoManager()->canUndo());
}

TEST_F(SubVideoPanelPress, ToggleButtonsSwitchOrCountDownWithAFillingBar)
{
    const auto toggle = button(QStringLiteral("Pressing"), PanelButtonType::Toggle);
    PanelPress::press(*toggle, entry, panel, 1);
    EXPECT_TRUE(toggle->active());
    PanelPress::press(*toggle, entry, panel, 2);
    EXPECT_FALSE(toggle->active());

    // A countdown of 0.4 s: the bar fills by 10 percent a tick, and the button switches off at the end.
    toggle->setEnableAfterClickTime(true);
    toggle->setAfterClickTime(0.4);
    PanelPress::press(*toggle, entry, panel, 3);
    EXPECT_TRUE(toggle->active());
    ASSERT_TRUE(waitUntil([&] { return toggle->subVideoPercentage() > 0; }));
    // Rounding can leave the percentage just under a multiple of 10: 29.9999999 gives a rest of
    // 9.9999999. The smaller of the rest and 10 minus the rest is the distance to the nearest
    // multiple on either side.
    const double rest = std::fmod(toggle->subVideoPercentage(), 10.0);
    EXPECT_LT(std::min(rest, 10.0 - rest), 1e-6) << toggle->subVideoPercentage();
    ASSERT_TRUE(waitUntil([&] { return !toggle->active(); }));
    EXPECT_EQ(toggle->subVideoPercentage(), 0);
    EXPECT_TRUE(events().isEmpty());
    EXPECT_EQ(highlightCount(), 1);
}

TEST_F(SubVideoPanelPress, TriggersPressTheirButtonsInThePanelWithoutEndlessLoops)
{
    const auto pass = button(QStringLiteral("Pass"), PanelButtonType::Event);
    const auto cross = button(QStringLiteral("Cross"), PanelButtonType::Event);
    // Each activates the other before its own event: a cycle that must end.
    scheme->triggers().push_back(std::make_shared<HighlightTrigger>(HighlightTriggerType::onActivate,
        HighlightTriggerActionType::activate, HighlightTriggerOrder::before, 0, pass, cross));
    scheme->triggers().push_back(std::make_shared<HighlightTrigger>(HighlightTriggerType::onActivate,
        HighlightTriggerActionType::activate, HighlightTriggerOrder::before, 1, cross, pass));
    // Pass first sets off Cross, whose own trigger points back to Pass. That second activation of
    // Pass adds nothing, so Cross tags first, then Pass, once each.
    PanelPress::press(*pass, entry, panel, 1);
    EXPECT_EQ(events(), QStringList({ "Cross", "Pass" }));
    EXPECT_TRUE(cross->active());
}

TEST_F(SubVideoPanelPress, TimersOfAGoneEntryDoNothing)
{
    const auto toggle = button(QStringLiteral("Pressing"), PanelButtonType::Toggle);
    toggle->setEnableAfterClickTime(true);
    toggle->setAfterClickTime(0.2);
    PanelPress::press(*toggle, entry, panel, 3);
    // The countdown is still running when the fixture lets go of the entry and the panel.
    entry.reset();
    panel.reset();
    // 400 ms is twice the countdown of 0.2 s, so its end falls within the wait.
    spinEventLoop(400);
    // Nothing closed it: its entry and panel went first.
    EXPECT_TRUE(toggle->active());
}

} // namespace
