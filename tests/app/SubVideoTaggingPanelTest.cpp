/*
 * Drives the tagging panel beside a sub-video window with simulated clicks and keys, and checks
 * what reaches the played highlight, the undo stack, the preferences and the alerts. The tests tag
 * highlights on the fixture's rows, open a window on them through openWindow(), load a scheme file
 * into the panel and wait until its board holds the scheme before they press buttons. Clicks go to
 * the board at a point found by centreOf(), while keys go to the window's SubVideoViewController.
 * A press tags the entry under the play head, so the tests that check tags seek with
 * seekIntoEntry() first.
 */
#include "app/ui/SubVideoWindowController.h"
#include "media/Player.h"
#include "platform/UndoManager.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoHighlightschemeView.h"
#include "subvideo/ui/SubVideoHighlightschemeViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "timeline/Event.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTest>

namespace {

using P = PreferenceIdentifier;

struct SubVideoTaggingPanel : SubVideoWindows {
    // Path of this test's own copy of panel.Qorlhighlightscheme in the temporary folder. It stays
    // empty when SetUp() is skipped or fails early.
    QString scheme;

    void SetUp() override
    {
        // A skip or fatal failure in the base SetUp() returns only from that function, so it has
        // to be checked here before the rest relies on `folder` and `document`.
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Without auto-play the play head stays where a test puts it, so the time of a tag can be
        // predicted.
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        // Showing the panel stores this preference. Removing it lets each test start with the
        // panel hidden, whatever an earlier one left behind.
        Preferences::remove(QString::fromLatin1(P::Playback::Sub::showHighlightschemeSubVideo));
        scheme = folder.filePath(QStringLiteral("panel.Qorlhighlightscheme"));
        ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/panel.Qorlhighlightscheme"), scheme));
    }

    // Opens a window for all highlights selected at that moment; tag() selects the ones it adds.
    // The newest sub-video is the last in the list. Returns null when none was opened, so callers
    // assert on the result. A player that never becomes ready is recorded as a failure, but the
    // window is still returned.
    SubVideoWindowController* openWindow()
    {
        document->playSelectedHighlights(false);
        if (document->subVideos().empty())
            return nullptr;
        SubVideoWindowController* window = windowOf(*document->subVideos().back());
        SubVideoView* view = window->subVideoView();
        EXPECT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->playerLayersReadyToPlay(); }))
            << "the window's item did not become ready";
        return window;
    }

    static QStringList eventsOf(const Highlight& highlight)
    {
        QStringList texts;
        for (const auto& event : highlight.events())
            texts << (event->time() ? QStringLiteral("%1@%2").arg(event->name()).arg(*event->time()) : event->name());
        return texts;
    }

    // Looks a button up by its current name, and the first match wins. An unknown name gives the
    // null point (0, 0), so a misspelt name shows up as a click that misses the button, not as an
    // error here. The const_cast lets callers pass a const board although highlightButtons() is
    // called on a non-const one.
    static QPoint centreOf(const Highlightscheme& board, const QString& name)
    {
        for (const auto& button : const_cast<Highlightscheme&>(board).highlightButtons())
            if (button->name() == name)
                return button->rect().center().toPoint();
        return {};
    }
};

TEST_F(SubVideoTaggingPanel, ABoardBesideTheWindowTagsThePlayingHighlightAndComesBackWithTheWindow)
{
    // The entries last 6 s and 4 s, so in the window the first covers 0–6 and the second 6–10.
    const auto first = tag(goal, 2, 8);
    const auto second = tag(shot, 10, 14);
    SubVideoWindowController* window = openWindow();
    ASSERT_TRUE(window);
    SubVideoView* view = window->subVideoView();
    SubVideoHighlightschemeViewController* panel = window->highlightschemePanel();
    ASSERT_TRUE(panel);
    EXPECT_FALSE(panel->isVisible());
    window->highlightschemeAction()->trigger();
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(P::Playback::Sub::showHighlightschemeSubVideo), false));
    panel->loadHighlightscheme(scheme);
    SubVideoHighlightschemeView* board = panel->highlightschemeView();
    // The scheme is not expected to be on the board as soon as loadHighlightscheme() returns,
    // hence the wait before the board is used.
    ASSERT_TRUE(waitUntil([&] { return board->highlightscheme() != nullptr; })) << "the scheme did not load";
    EXPECT_EQ(document->subVideoHighlightschemeURL(), std::optional<QString>(scheme));
    QStringList menu;
    for (QAction* action : panel->highlightschemeMenu()->actions())
        menu << action->objectName();
    EXPECT_TRUE(menu.contains(QStringLiteral("closeHighlightscheme")));

    // Paused 1.5 s into the second entry (it starts 6 s into the composition).
    ASSERT_TRUE(seekIntoEntry(view, 1, 1.5));
    // Drops the steps recorded while the test was set up, so that the undo further down can only
    // meet steps made by the presses.
    document->undoManager()->removeAllActions();
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, centreOf(*board->highlightscheme(), "Shot on target"));
    ASSERT_EQ(second->events().size(), 1u);
    // Events carry source time, not window time: the play head stands at 6 + 1.5 = 7.5 s in the
    // window, which is 10 + 1.5 = 11.5 s in the video. The tolerance equals the one
    // seekIntoEntry() accepts.
    EXPECT_NEAR(*second->events().front()->time(), 11.5, 0.05);
    EXPECT_EQ(second->events().front()->name(), QStringLiteral("Shot on target"));
    // A hot key in the window tags too; a Highlight button's key and click do nothing here.
    QCoreApplication::processEvents(); // each press is a turn of the event loop of its own, as for the analyst
    QTest::keyClick(window->subVideoViewController(), Qt::Key_P);
    QTest::keyClick(window->subVideoViewController(), Qt::Key_G);
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, centreOf(*board->highlightscheme(), "Goal"));
    // Four presses so far, two events: the first click and P tagged, while G and the click on
    // "Goal" added nothing. The row counts below show that they made no new highlight either.
    ASSERT_EQ(second->events().size(), 2u);
    EXPECT_EQ(second->events().back()->name(), QStringLiteral("Pass"));
    EXPECT_TRUE(first->events().empty());
    EXPECT_EQ(goal->highlights().size(), 1u);
    EXPECT_EQ(shot->highlights().size(), 1u);
    // Each tag is one step of the project's undo.
    ASSERT_TRUE(document->undoManager()->undo());
    // Only "Pass" is taken back; "Shot on target" from the first click remains.
    EXPECT_EQ(second->events().size(), 1u);

    // The next window of the project brings the board back.
    window->window()->close();
    // The document drops the sub-video some time after close(). Waiting for that makes sure
    // openWindow() picks the new window, not the old one.
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
    SubVideoWindowController* again = openWindow();
    ASSERT_TRUE(again);
    again->showWindow();
    // Nothing here triggers the panel's action or loads a scheme again: visibility follows the
    // preference stored by the first window, and the scheme follows the URL kept in the document.
    ASSERT_TRUE(again->highlightschemePanel()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return again->highlightschemePanel()->highlightschemeView()->highlightscheme() != nullptr; }))
        << "the remembered scheme did not load again";

    // Closing the scheme forgets it.
    again->highlightschemePanel()->closeHighlightscheme();
    EXPECT_FALSE(again->highlightschemePanel()->highlightschemeView()->highlightscheme());
    EXPECT_FALSE(document->subVideoHighlightschemeURL());
}

TEST_F(SubVideoTaggingPanel, ADamagedSchemeSaysWhyAndLeavesThePanelEmpty)
{
    tag(goal, 2, 8);
    SubVideoWindowController* window = openWindow();
    ASSERT_TRUE(window);
    QFile damaged(folder.filePath(QStringLiteral("damaged.Qorlhighlightscheme")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The JSON breaks off after a key, so it cannot be parsed.
    damaged.write("{\"buttons\": {\"0\": ");
    damaged.close();
    // Has to exist before the load, so that it is in place when the message appears. The callback
    // answers with 0 whatever the alert says.
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
    window->highlightschemePanel()->loadHighlightscheme(damaged.fileName());
    ASSERT_TRUE(waitUntil([&] { return answers.shown == 1; })) << "no message about the damaged file";
    EXPECT_FALSE(answers.texts.front().isEmpty());
    // Gives a late load the chance to fill the board before the check that it stayed empty;
    // checking at once could pass too early.
    spinEventLoop(100);
    EXPECT_FALSE(window->highlightschemePanel()->highlightschemeView()->highlightscheme());
    // A key while the panel is empty reaches no board of the project window either.
    QTest::keyClick(window->subVideoViewController(), Qt::Key_P);
    EXPECT_TRUE(goal->highlights().front()->events().empty());
}

TEST_F(SubVideoTaggingPanel, AZoomedWindowWithTheBoardBesideIt)
{
    tag(goal, 2, 8);
    SubVideoWindowController* window = openWindow();
    ASSERT_TRUE(window);
    window->showWindow();
    window->highlightschemeAction()->trigger();
    window->highlightschemePanel()->loadHighlightscheme(scheme);
    ASSERT_TRUE(waitUntil([&] { return window->highlightschemePanel()->highlightschemeView()->highlightscheme() != nullptr; }));
    SubVideoView* view = window->subVideoView();
    // Two steps lead from 1.0 to 2.0, the value the indicator then shows as "2x".
    for (const char* name : { "zoomIn", "zoomIn" })
        window->window()->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    EXPECT_DOUBLE_EQ(view->subVideoPlayerScrollView()->magnification(), 2.0);
    EXPECT_EQ(view->zoomIndicatorButton()->text(), QStringLiteral("2x"));
    EXPECT_FALSE(view->zoomIndicatorButton()->isHidden());
    // The indicator is the way back.
    view->zoomIndicatorButton()->click();
    EXPECT_DOUBLE_EQ(view->subVideoPlayerScrollView()->magnification(), 1.0);
    EXPECT_TRUE(view->zoomIndicatorButton()->isHidden());
    // Zooms in again after the reset, purely for the picture below; nothing checks this
    // magnification.
    window->window()->findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();
    window->window()->findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();
    window->window()->findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();

    // Runs only when the variable names a folder. The pause after seeking lets the window show the
    // new frame before it is grabbed.
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window->window()->resize(1100, 520);
        view->setPosition(2.5);
        spinEventLoop(1500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window->window()->grab().save(QDir(shots).filePath(QStringLiteral("sub-video-zoom-tagging.png"))));
    }
}

TEST_F(SubVideoTaggingPanel, PressesInThePanelPushNamesAndColoursAndSwitchAlternateStates)
{
    const auto played = tag(goal, 2, 8);
    SubVideoWindowController* window = openWindow();
    ASSERT_TRUE(window);
    window->showWindow();
    // A shortcut of a window is only delivered while that window is active, so this comes before
    // the key press.
    window->window()->activateWindow();
    QTest::keyClick(window->window(), Qt::Key_H, Qt::ControlModifier | Qt::AltModifier);
    SubVideoHighlightschemeViewController* panel = window->highlightschemePanel();
    ASSERT_TRUE(panel->isVisible()) << "Ctrl+Alt+H shows the tagging panel";
    const QString states = folder.filePath(QStringLiteral("states.Qorlhighlightscheme"));
    ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/states.Qorlhighlightscheme"), states));
    panel->loadHighlightscheme(states);
    SubVideoHighlightschemeView* board = panel->highlightschemeView();
    ASSERT_TRUE(waitUntil([&] { return board->highlightscheme() != nullptr; })) << "the scheme did not load";
    // The buttons are held by position because pushes and states change their names during the
    // test: after the toggle, a search for "Possession" would find nothing. The references below
    // point into this list.
    const auto buttons = board->highlightscheme()->highlightButtons();
    ASSERT_EQ(buttons.size(), 5u);
    const auto& possession = buttons[1];
    const auto& lastAction = buttons[3];
    // Renders the board afresh and reads one pixel, 6 to the right of the button's left edge at
    // half its height, so the test sees the colour actually drawn and not a stored one.
    const auto drawn = [&](const HighlightButton& button) {
        const QRectF rect = const_cast<HighlightButton&>(button).rect();
        return board->grab().toImage().pixelColor(QPoint(int(rect.left()) + 6, int(rect.center().y())));
    };
    // Allows each channel to differ by less than 40. Orange (255, 165, 0) and white still stay
    // apart, by 90 in green and 255 in blue.
    const auto near = [](const QColor& color, const QColor& wanted) {
        return std::abs(color.red() - wanted.red()) < 40 && std::abs(color.green() - wanted.green()) < 40
            && std::abs(color.blue() - wanted.blue()) < 40;
    };
    ASSERT_TRUE(seekIntoEntry(window->subVideoView(), 0, 1.5));

    // The Shot key tags the played highlight and pushes "Shot taken" in blue onto the Visual button.
    QTest::keyClick(window->subVideoViewController(), Qt::Key_S);
    // The bare name means that this event has no time; with one the text would be "Shot@" and a
    // number.
    EXPECT_EQ(eventsOf(*played), QStringList { "Shot" });
    EXPECT_EQ(lastAction->name(), QStringLiteral("Shot taken"));
    EXPECT_TRUE(waitUntil([&] { return near(drawn(*lastAction), Qt::blue); }))
        << "drawn " << drawn(*lastAction).name().toStdString();

    // The pressed button is active for a moment. The name is checked again afterwards to show that
    // the pushed text does not end with the flash.
    ASSERT_TRUE(waitUntil([&] { return !buttons[2]->active(); })) << "the flash ends";
    EXPECT_EQ(lastAction->name(), QStringLiteral("Shot taken"));

    // The Pressing toggle, by a click, switches Possession to "High press" in orange, and back when it ends.
    QCoreApplication::processEvents();
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, centreOf(*board->highlightscheme(), "Pressing"));
    EXPECT_EQ(possession->name(), QStringLiteral("High press"));
    EXPECT_TRUE(waitUntil([&] { return near(drawn(*possession), QColor(0xFF, 0xA5, 0x00)); }))
        << "drawn " << drawn(*possession).name().toStdString();
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window->window()->resize(1100, 520);
        spinEventLoop(500);
        QDir().mkpath(shots);
        EXPECT_TRUE(
            window->window()->grab().save(QDir(shots).filePath(QStringLiteral("subvideo-panel-push-state.png"))));
    }
    QCoreApplication::processEvents();
    // The R key ends the toggle that the click started, so mouse and keyboard work on the same
    // state.
    QTest::keyClick(window->subVideoViewController(), Qt::Key_R);
    EXPECT_EQ(possession->name(), QStringLiteral("Possession"));
    EXPECT_TRUE(waitUntil([&] { return near(drawn(*possession), Qt::white); }));
    EXPECT_EQ(lastAction->name(), QStringLiteral("Shot taken")) << "a push lasts";
    EXPECT_EQ(goal->highlights().size(), 1u) << "the panel makes no highlight";
}

} // namespace
