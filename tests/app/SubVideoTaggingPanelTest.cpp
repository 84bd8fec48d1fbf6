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
    QString scheme;

    void SetUp() override
    {
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
        Preferences::remove(QString::fromLatin1(P::Playback::Sub::showHighlightschemeSubVideo));
        scheme = folder.filePath(QStringLiteral("panel.Qorlhighlightscheme"));
        ASSERT_TRUE(QFile::copy(fixturesDir() + QStringLiteral("/schemes/panel.Qorlhighlightscheme"), scheme));
    }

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
    ASSERT_TRUE(waitUntil([&] { return board->highlightscheme() != nullptr; })) << "the scheme did not load";
    EXPECT_EQ(document->subVideoHighlightschemeURL(), std::optional<QString>(scheme));
    QStringList menu;
    for (QAction* action : panel->highlightschemeMenu()->actions())
        menu << action->objectName();
    EXPECT_TRUE(menu.contains(QStringLiteral("closeHighlightscheme")));

    // Paused 1.5 s into the second entry (it starts 6 s into the composition).
    ASSERT_TRUE(seekIntoEntry(view, 1, 1.5));
    document->undoManager()->removeAllActions();
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, centreOf(*board->highlightscheme(), "Shot on target"));
    ASSERT_EQ(second->events().size(), 1u);
    EXPECT_NEAR(*second->events().front()->time(), 11.5, 0.05);
    EXPECT_EQ(second->events().front()->name(), QStringLiteral("Shot on target"));
    // A hot key in the window tags too; a Highlight button's key and click do nothing here.
    QCoreApplication::processEvents(); // each press is a turn of the event loop of its own, as for the analyst
    QTest::keyClick(window->subVideoViewController(), Qt::Key_P);
    QTest::keyClick(window->subVideoViewController(), Qt::Key_G);
    QTest::mouseClick(board, Qt::LeftButton, Qt::NoModifier, centreOf(*board->highlightscheme(), "Goal"));
    ASSERT_EQ(second->events().size(), 2u);
    EXPECT_EQ(second->events().back()->name(), QStringLiteral("Pass"));
    EXPECT_TRUE(first->events().empty());
    EXPECT_EQ(goal->highlights().size(), 1u);
    EXPECT_EQ(shot->highlights().size(), 1u);
    // Each tag is one step of the project's undo.
    ASSERT_TRUE(document->undoManager()->undo());
    EXPECT_EQ(second->events().size(), 1u);

    // The next window of the project brings the board back.
    window->window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
    SubVideoWindowController* again = openWindow();
    ASSERT_TRUE(again);
    again->showWindow();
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
    damaged.write("{\"buttons\": {\"0\": ");
    damaged.close();
    AlertAnswerer answers([](const QString&, const QStringList&) { return 0; });
    window->highlightschemePanel()->loadHighlightscheme(damaged.fileName());
    ASSERT_TRUE(waitUntil([&] { return answers.shown == 1; })) << "no message about the damaged file";
    EXPECT_FALSE(answers.texts.front().isEmpty());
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
    for (const char* name : { "zoomIn", "zoomIn" })
        window->window()->findChild<QAction*>(QString::fromLatin1(name))->trigger();
    EXPECT_DOUBLE_EQ(view->subVideoPlayerScrollView()->magnification(), 2.0);
    EXPECT_EQ(view->zoomIndicatorButton()->text(), QStringLiteral("2x"));
    EXPECT_FALSE(view->zoomIndicatorButton()->isHidden());
    // The indicator is the way back.
    view->zoomIndicatorButton()->click();
    EXPECT_DOUBLE_EQ(view->subVideoPlayerScrollView()->magnification(), 1.0);
    EXPECT_TRUE(view->zoomIndicatorButton()->isHidden());
    window->window()->findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();
    window->window()->findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();
    window->window()->findChild<QAction*>(QStringLiteral("zoomIn"))->trigger();

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window->window()->resize(1100, 520);
        view->setPosition(2.5);
        spinEventLoop(1500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window->window()->grab().save(QDir(shots).filePath(QStringLiteral("sub-video-zoom-tagging.png"))));
    }
}

} // namespace
