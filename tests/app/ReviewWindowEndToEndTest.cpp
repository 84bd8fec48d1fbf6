// The review road through the real project and review windows: the whole playlist from the outline, the
// field-colour notice where it means something and covers nothing, the layout pop-up's title and the Window menu
// after the review window closed.

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "scheme/ui/ToolView.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "video/ui/OverlayTextField.h"
#include "widgets/ToolViewController.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

namespace {

using P = PreferenceIdentifier;

struct ReviewWindow : SubVideoWindows {
    void SetUp() override
    {
        SubVideoWindows::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Preferences::set(QString::fromLatin1(P::Playback::Sub::subVideoAutoPlay), false);
    }
    MainWindowController* project() const { return SkinnedProjectWindows::mainWindowController(*document); }
    ToolView* tools() const
    {
        return qobject_cast<ToolView*>(project()->contentViewController()->toolPane()->toolView());
    }
    // The project window's tab of the playlist, once it shows.
    ToolViewPlaylistViewController* tabOf(const std::shared_ptr<Playlist>& playlist) const
    {
        ToolViewPlaylistViewController* found = nullptr;
        waitUntil([&] {
            ToolView* view = tools();
            for (int index = 0; view && index < view->tabView()->count(); ++index)
                if (ToolViewPlaylistViewController* tab = view->playlistTab(index); tab && tab->playlist() == playlist)
                    found = tab;
            return found != nullptr;
        });
        return found;
    }
    // The titles the Window menu lists for the open windows.
    QStringList windowMenuTitles() const
    {
        QMenu* menu = project()->mainMenu(MainWindowController::MainMenu::window);
        emit menu->aboutToShow();
        QStringList titles;
        for (QAction* action : menu->actions())
            if (action->objectName() == QStringLiteral("windowItem"))
                titles << action->text();
        return titles;
    }
};

TEST_F(ReviewWindow, TheWholePlaylistPlaysAndTheReviewWindowShowsItsNoticeTitleAndWindowMenuAsTheyAre)
{
    auto list = document->createPlaylist(QStringLiteral("Set pieces"));
    ASSERT_TRUE(list);
    auto corner = PlaylistHighlight::initHighlight(
        QStringLiteral("Corner"), Qt::red, std::nullopt, nullptr, 2, 6, document.get(), nullptr, list);
    auto freeKick = PlaylistHighlight::initHighlight(
        QStringLiteral("Free kick"), Qt::red, std::nullopt, nullptr, 8, 12, document.get(), nullptr, list);
    auto preset = PlaylistTitleSlidePreset::fetchAll().front();
    auto slide = PlaylistHighlight::initTitleSlide(QStringLiteral("Second half"), preset->layouts.front(),
        PlaylistTitleSlideData::makePlaceholder().copy(), Qt::black, list, 3);
    list->setHighlights({ corner, freeKick, slide });
    tools()->addPlaylistTab(list);
    tools()->activatePlaylist(list);
    ToolViewPlaylistViewController* tab = tabOf(list);
    ASSERT_TRUE(tab);
    tab->reloadNow();
    PlaylistOutlineView* outline = tab->outlineView();
    ASSERT_TRUE(waitUntil([&] { return outline->isVisible() && outline->model()->rowCount() == 3; }));

    // The slide just added is the selection; Ctrl+A in the outline takes every row, not the timeline's rows.
    outline->selectionModel()->select(outline->outlineModel()->indexOf(slide.get()),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    QApplication::setActiveWindow(project()->mainWindow());
    ASSERT_TRUE(QTest::qWaitForWindowActive(project()->mainWindow()));
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_A, Qt::ControlModifier);
    ASSERT_TRUE(outline->selectedItems());
    EXPECT_EQ(outline->selectedItems()->size(), 3u);
    EXPECT_FALSE(goal->selected) << "the timeline keeps its selection";

    // With nothing selected ▶ plays the whole shown playlist.
    outline->clearSelection();
    tab->findChild<QToolButton*>(QStringLiteral("playButton"))->click();
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoWindowController* review = windowOf(*document->subVideos().front());
    SubVideoView* view = review->subVideoView();
    ASSERT_TRUE(waitUntil([&] { return view->playerReadyToPlay() && view->currentHighlight(); }, 20000));
    ASSERT_EQ(view->highlights().size(), 3u);
    const QString title = review->window()->windowTitle();

    // The videos' field colours are not known: the notice shows over the corner, clear of its overlay boxes, and
    // goes on the title slide.
    QLabel* notice = review->subVideoViewController()->fieldColourWarningView();
    ASSERT_TRUE(seekIntoEntry(view, 0, 1));
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }, 10000));
    EXPECT_TRUE(notice->text().startsWith(
        QStringLiteral("Drawing under players is not available: the field colours of this video are not known.")))
        << notice->text().toStdString();
    spinEventLoop(100);
    // Every line of it shows, the last one with its link too.
    EXPECT_GE(notice->height(), notice->heightForWidth(notice->width()));
    const QRect noticeArea(notice->mapTo(review->window(), QPoint(0, 0)), notice->size());
    int boxes = 0;
    for (OverlayTextField* box : view->overlays()) {
        if (!box->isVisible())
            continue;
        ++boxes;
        const QRect boxArea(box->mapTo(review->window(), QPoint(0, 0)), box->size());
        EXPECT_FALSE(boxArea.intersects(noticeArea)) << box->text().toStdString();
    }
    EXPECT_GE(boxes, 1) << "the corner's title shows";
    view->setPosition(view->highlights()[2]->start() + 1);
    ASSERT_TRUE(waitUntil([&] { return view->currentHighlight() == view->highlights()[2]; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }));
    ASSERT_TRUE(seekIntoEntry(view, 1, 1));
    EXPECT_TRUE(waitUntil([&] { return notice->isVisible(); }));

    // The layout pop-up names the layout chosen from it.
    SubVideoVideoControlsViewController* controls = view->delegate();
    QMenu* layouts = controls->angleLayoutMenu();
    ASSERT_GE(layouts->actions().size(), 2);
    for (QAction* item : layouts->actions()) {
        if (item->isChecked())
            continue;
        item->trigger();
        EXPECT_EQ(controls->angleLayoutSelectorButton()->text(), item->text());
        break;
    }

    // Listed while open, gone from the Window menu once closed.
    EXPECT_TRUE(windowMenuTitles().contains(title)) << windowMenuTitles().join(QStringLiteral(", ")).toStdString();
    review->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }, 10000));
    EXPECT_FALSE(windowMenuTitles().contains(title)) << windowMenuTitles().join(QStringLiteral(", ")).toStdString();
}

} // namespace
