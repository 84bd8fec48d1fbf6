#include "tests/app/SubVideoWindowFixture.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "imports/TimelineXMLParser.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "scheme/ui/ToolView.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "timeline/ui/TimelineView.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/VideoViewController.h"
#include "video/ui/ZoomIndicatorButton.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

using P = PreferenceIdentifier;

// The project window's commands, driven through its menus, its timeline and its panes.
struct ProjectWindowCommands : SubVideoWindows {
    // The settings these tests change start and end at their defaults, also after a failure.
    static constexpr const char* changedSettings[] = { P::Playback::Sub::showDrawingToolSubVideo,
        P::Playback::Sub::drawingToolPosition, P::Playback::videoFastForwardSeconds,
        P::Playback::Sub::Presentation::subVideoPresentationShowName,
        P::Playback::Sub::Presentation::subVideoPresentationShowEvents,
        P::Playback::Sub::Presentation::subVideoPresentationShowComment };
    void SetUp() override
    {
        for (const char* key : changedSettings)
            Preferences::remove(QString::fromLatin1(key));
        SubVideoWindows::SetUp();
    }
    void TearDown() override
    {
        SubVideoWindows::TearDown();
        for (const char* key : changedSettings)
            Preferences::remove(QString::fromLatin1(key));
    }
    MainWindowController* main() const { return SkinnedProjectWindows::mainWindowController(*document); }
    QMainWindow* window() const { return main()->mainWindow(); }
    ToolView* tools() const { return qobject_cast<ToolView*>(main()->contentViewController()->toolPane()->toolView()); }
    TimelineView* timelineView() const { return main()->contentViewController()->findChild<TimelineView*>(); }
    VideoViewController* videoPane() const
    {
        return qobject_cast<VideoViewController*>(main()->contentViewController()->videoPane()->content());
    }
    QAction* action(const char* name) const { return window()->findChild<QAction*>(QString::fromLatin1(name)); }

    // The visible popup menu, if any.
    static QMenu* shownMenu()
    {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(widget); menu && menu->isVisible())
                return menu;
        return nullptr;
    }
    // A right-click on the highlight's bar, as the window system delivers it; the menu it opened.
    QMenu* rightClick(const std::shared_ptr<Highlight>& highlight) const
    {
        TimelineView* timeline = timelineView();
        QPoint onBar;
        for (const auto& location : timeline->eventLocations())
            if (location.eventContent.objectAs<Highlight>() == highlight)
                onBar = location.position.center().toPoint();
        if (onBar.isNull())
            return nullptr;
        QContextMenuEvent click(QContextMenuEvent::Mouse, onBar, timeline->mapToGlobal(onBar));
        QApplication::sendEvent(timeline, &click);
        QMenu* menu = nullptr;
        waitUntil([&] { return (menu = shownMenu()); });
        return menu;
    }
    // The window with the popup drawn where it shows, for the guide, into QUORLANE_SCREENSHOT_DIR.
    void saveWithMenu(QMenu* menu, const QString& name) const
    {
        const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
        ASSERT_FALSE(shots.isEmpty());
        spinEventLoop(300);
        QImage picture = window()->grab().toImage();
        if (menu) {
            QPainter painter(&picture);
            painter.drawPixmap(window()->mapFromGlobal(menu->mapToGlobal(QPoint(0, 0))), menu->grab());
        }
        QDir().mkpath(shots);
        EXPECT_TRUE(picture.save(QDir(shots).filePath(name)));
    }
};

// Answers the next save panel with `path` through its own Save button.
void answerSavePanel(const QString& path, QString* title)
{
    QTimer::singleShot(200, [path, title] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* panel = qobject_cast<QFileDialog*>(widget);
            if (!panel || !panel->isVisible())
                continue;
            *title = panel->windowTitle();
            // Typed into the name field, as the analyst would.
            if (auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                name->setText(path);
            if (auto* buttons = panel->findChild<QDialogButtonBox*>())
                if (QPushButton* save = buttons->button(QDialogButtonBox::Save))
                    save->click();
            return;
        }
        answerSavePanel(path, title);
    });
}

} // namespace

// A right-click on a highlight adds it to the playlist tab; with nothing selected in the timeline, "Play selected
// highlights" plays the tab's selection, which a report's play does not; the timeline and the selection leave
// through File ▸ Export as XML, and the timeline as JSON under a bare name.
TEST_F(ProjectWindowCommands, TheContextMenuAddsToThePlaylistPlaySelectedPlaysItAndTheTimelineLeavesAsXML)
{
    // The new playlist's name question takes its proposal.
    QStringList alerts;
    SkinnedAlert::setTestResponder([&alerts](SkinnedAlert& alert) {
        alerts << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    struct ResponderReset {
        ~ResponderReset() { SkinnedAlert::setTestResponder({}); }
    } responderReset;
    window()->resize(1366, 768);
    const auto first = tag(goal, 1, 3);
    const auto second = tag(shot, 5, 8);
    second->editComment(QStringLiteral("far post & back"));
    document->timeline()->deselectAll();
    document->refreshTimelineNow(true);
    tools()->splashNewPlaylist();
    ToolViewPlaylistViewController* tab = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (tab = tools()->playlistTab(tools()->tabView()->currentIndex())) && tab->playlist(); }));

    // The right-click on the second highlight.
    ASSERT_TRUE(timelineView() && waitUntil([&] { return timelineView()->isVisible(); }));
    QMenu* menu = rightClick(second);
    ASSERT_TRUE(menu);
    QStringList titles;
    QAction* add = nullptr;
    for (QAction* item : menu->actions()) {
        titles << item->text();
        if (item->text() == QLatin1String("Add to playlist"))
            add = item;
    }
    EXPECT_EQ(titles, QStringList({ "Resize", "Add/remove events", "Edit comment", "Add to playlist", "Remove" }));
    ASSERT_TRUE(add && add->isEnabled());
    add->trigger();
    menu->close();
    ASSERT_TRUE(waitUntil([&] { return tab->playlist()->highlights().size() == 1; }));
    EXPECT_EQ(tab->playlist()->highlights().front()->start(), 5);

    // Play selected: the timeline's selection first; without one, the playlist tab's.
    const auto playSelected = action("playSelectedHighlights");
    ASSERT_TRUE(playSelected);
    document->timeline()->deselectAll();
    PlaylistOutlineView* outline = tab->outlineView();
    ASSERT_TRUE(waitUntil([&] { return outline->model()->rowCount() == 1; }));
    document->playSelectedHighlights(false);
    EXPECT_TRUE(document->subVideos().empty()) << "nothing selected anywhere";
    outline->selectionModel()->select(
        outline->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    document->playSelectedHighlights(true);
    EXPECT_TRUE(document->subVideos().empty()) << "a report plays only the timeline's selection";
    playSelected->trigger();
    ASSERT_EQ(document->subVideos().size(), 1u);
    ASSERT_EQ(document->subVideos().front()->highlights()->size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<PlaylistHighlight>(document->subVideos().front()->highlights()->front()));
    windowOf(*document->subVideos().front())->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
    first->selected = true;
    playSelected->trigger();
    ASSERT_EQ(document->subVideos().size(), 1u);
    EXPECT_EQ(document->subVideos().front()->highlights()->front()->start(), 1);
    windowOf(*document->subVideos().front())->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));

    // XML of the whole timeline and of the selection, through the File menu and its save panel.
    for (const auto& [name, instances] : { std::pair { "exportXML", 2u }, std::pair { "exportXMLSelected", 1u } }) {
        SCOPED_TRACE(name);
        const QString path = folder.filePath(QString::fromLatin1(name) + QStringLiteral(".xml"));
        QString title;
        answerSavePanel(path, &title);
        ASSERT_TRUE(action(name));
        action(name)->trigger();
        EXPECT_EQ(title, "Choose the location to save the XML file.");
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << alerts.join(QLatin1Char('\n')).toStdString();
        const TimelineXMLParser::Outcome read = TimelineXMLParser::read(file.readAll());
        ASSERT_FALSE(read.error.has_value());
        ASSERT_EQ(read.result.highlights->size(), instances);
        EXPECT_EQ(read.result.highlights->front().start, 1.0);
        if (instances == 2u) {
            EXPECT_EQ(read.result.highlights->back().free_text, "far post & back");
        }
    }
    // The JSON timeline under a bare name: beside the project, with its extension.
    QString title;
    answerSavePanel(QStringLiteral("Timeline"), &title);
    ASSERT_TRUE(action("exportJSON"));
    action("exportJSON")->trigger();
    EXPECT_EQ(title, "Choose the location to save the JSON file.");
    QFile json(folder.filePath(QStringLiteral("Timeline.json")));
    ASSERT_TRUE(json.open(QIODevice::ReadOnly)) << alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(json.readAll()).object().value("rows").toArray().size(), 2);
}

// View ▸ Zoom In twice shows the picture at 2x with its indicator, whose click goes back to actual size; Switch to
// next angle goes through the layouts.
TEST_F(ProjectWindowCommands, TheMainVideoZoomsInResetsAndSwitchesToTheNextLayout)
{
    window()->resize(1366, 768);
    VideoViewController* pane = videoPane();
    ASSERT_TRUE(pane);
    ASSERT_TRUE(waitUntil([&] { return pane->mainPlayer() && pane->isVisible(); }));
    VideoScrollView* scroll = pane->videoPlayerScrollView();
    ASSERT_TRUE(action("zoomIn") && action("zoomOut") && action("actualSize"));
    EXPECT_FALSE(pane->zoomIndicatorButton()->isVisible());
    action("zoomIn")->trigger();
    action("zoomIn")->trigger();
    EXPECT_DOUBLE_EQ(scroll->magnification(), 2);
    EXPECT_EQ(pane->zoomIndicatorButton()->text(), "2x");
    EXPECT_TRUE(pane->zoomIndicatorButton()->isVisible());
    // The picture fills the magnified content.
    EXPECT_EQ(pane->mainVideoPlayer()->size(), (scroll->viewport()->size() * 2));
    action("zoomOut")->trigger();
    EXPECT_DOUBLE_EQ(scroll->magnification(), 1.5);
    QTest::mouseClick(pane->zoomIndicatorButton(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(scroll->magnification(), 1);
    EXPECT_FALSE(pane->zoomIndicatorButton()->isVisible());
    action("zoomIn")->trigger();
    action("actualSize")->trigger();
    EXPECT_DOUBLE_EQ(scroll->magnification(), 1);

    const auto& layouts = document->projectAngles().angles()->layouts()->items;
    ASSERT_GE(layouts.size(), 2u);
    ASSERT_TRUE(document->currentAngleLayout());
    const auto indexOf = [&](const std::shared_ptr<AngleLayout>& layout) {
        for (size_t i = 0; i < layouts.size(); ++i)
            if (layouts[i]->uuid == layout->uuid)
                return i;
        return layouts.size();
    };
    const size_t before = indexOf(document->currentAngleLayout());
    ASSERT_TRUE(action("switchToNextAngle"));
    action("switchToNextAngle")->trigger();
    EXPECT_EQ(indexOf(document->currentAngleLayout()), (before + 1) % layouts.size());
    // After the last, the first.
    for (size_t i = 1; i < layouts.size(); ++i)
        action("switchToNextAngle")->trigger();
    EXPECT_EQ(indexOf(document->currentAngleLayout()), before);
}

// The review window's arrows: a frame at a time while held, the video playing on after the release only when it
// played before; Shift jumps and stops at the ends; inside a still frame the step is one frame's time too.
TEST_F(ProjectWindowCommands, TheReviewWindowsArrowsStepJumpAndResumeOnlyWhatPlayed)
{
    Preferences::remove(QString::fromLatin1(P::Playback::videoFastForwardSeconds));
    tag(goal, 1, 9);
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    SubVideoWindowController* review = windowOf(*document->subVideos().front());
    SubVideoView* view = review->subVideoView();
    SubVideoViewController* pane = review->subVideoViewController();
    ASSERT_TRUE(waitUntil([&] { return view->player() && view->currentHighlight() && view->duration() > 0; }));
    // Adding a still frame makes a new player: always the view's current one.
    const auto player = [view] { return view->player(); };
    ASSERT_TRUE(player()->currentItem());
    const double frame = player()->currentItem()->frameDuration().seconds();
    const auto now = [&] { return player()->currentTime().seconds(); };
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyPress(pane, key, modifiers);
    };
    const auto release = [&](Qt::Key key) { QTest::keyRelease(pane, key); };

    const auto pause = [&] {
        if (player()->rate() > 0)
            view->togglePlayback();
    };
    // Paused (once it started on its own): each press steps, the release leaves it paused.
    ASSERT_TRUE(waitUntil([&] { return player()->rate() > 0; }));
    pause();
    ASSERT_TRUE(seekIntoEntry(view, 0, 2));
    double start = now();
    press(Qt::Key_Right);
    ASSERT_TRUE(waitUntil([&] { return std::abs(now() - (start + frame)) < 0.005; })) << now() - start << " " << frame;
    press(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return now() < start + frame - 0.005; })) << now() - start;
    release(Qt::Key_Left);
    spinEventLoop(100);
    EXPECT_EQ(player()->rate(), 0);
    EXPECT_FALSE(view->videoWasPlayingBeforeKeyDown());

    // Playing: held (repeats included) it pauses and steps; the release plays on.
    view->togglePlayback();
    ASSERT_TRUE(waitUntil([&] { return player()->rate() > 0; }));
    press(Qt::Key_Right);
    EXPECT_EQ(player()->rate(), 0);
    EXPECT_TRUE(view->videoWasPlayingBeforeKeyDown());
    press(Qt::Key_Right);
    QKeyEvent repeat(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(pane, &repeat);
    EXPECT_EQ(player()->rate(), 0) << "a repeat's release";
    release(Qt::Key_Right);
    EXPECT_FALSE(view->videoWasPlayingBeforeKeyDown());
    // Once the step's seek landed.
    EXPECT_TRUE(waitUntil([&] { return player()->rate() > 0; }));
    pause();

    // Shift jumps 5 s, kept within the sub-video at both ends.
    for (const auto& [start, key, target] : { std::tuple { 3.0, Qt::Key_Right, 8.0 },
             std::tuple { view->duration() - 2, Qt::Key_Right, view->duration() }, std::tuple { 2.0, Qt::Key_Left, 0.0 } }) {
        // Copies: a lambda cannot capture a structured binding.
        const double from = start;
        const double expected = target;
        SCOPED_TRACE(from);
        view->setPosition(from);
        ASSERT_TRUE(waitUntil([&] { return std::abs(now() - from) < 0.05; }));
        press(key, Qt::ShiftModifier);
        release(key);
        EXPECT_TRUE(waitUntil([&] { return std::abs(now() - expected) < 0.05; })) << now();
    }

    // A still frame two seconds long at 2 s into the entry: Right moves by one frame's time inside it.
    ASSERT_TRUE(seekIntoEntry(view, 0, 2));
    ASSERT_TRUE(view->addStillFrameAtCurrentTime(2));
    ASSERT_TRUE(waitUntil([&] { return !view->currentHighlight()->stillFramesInCurrentAngle().empty(); }));
    ASSERT_TRUE(seekIntoEntry(view, 0, 2.5));
    start = now();
    press(Qt::Key_Right);
    release(Qt::Key_Right);
    EXPECT_TRUE(waitUntil([&] { return std::abs(now() - (start + frame)) < 0.005; })) << now() - start;
    EXPECT_EQ(player()->rate(), 0);
}

// "drawingToolPosition" puts the main drawing toolbar above the picture (0 and anything unknown), or left (1) or
// right (2) of it; switching the tool off hides the toolbars and is what the next window starts with.
TEST_F(ProjectWindowCommands, TheDrawingToolbarStandsWhereTheSettingSaysAndTheToolsStateCarriesOver)
{
    tag(goal, 1, 4);
    struct Case {
        int stored;
        DrawingToolPosition position;
    };
    for (const Case& test : { Case { 0, DrawingToolPosition::Default }, Case { 1, DrawingToolPosition::Left },
             Case { 2, DrawingToolPosition::Right }, Case { 7, DrawingToolPosition::Default } }) {
        SCOPED_TRACE(test.stored);
        Preferences::set(QString::fromLatin1(P::Playback::Sub::drawingToolPosition), test.stored);
        document->playSelectedHighlights(false);
        ASSERT_EQ(document->subVideos().size(), 1u);
        SubVideoWindowController* review = windowOf(*document->subVideos().front());
        SubVideoViewController* pane = review->subVideoViewController();
        ASSERT_TRUE(waitUntil([&] { return pane->isVisible() && pane->drawingToolMainToolbar()->isVisible(); }));
        spinEventLoop(50);
        EXPECT_EQ(pane->drawingToolPosition(), test.position);
        const QRect bar = pane->drawingToolMainToolbar()->geometry();
        const QRect picture = pane->subVideoView()->geometry();
        switch (test.position) {
        case DrawingToolPosition::Default:
            EXPECT_LE(bar.bottom(), picture.top());
            break;
        case DrawingToolPosition::Left:
            EXPECT_LE(bar.right(), picture.left());
            break;
        case DrawingToolPosition::Right:
            EXPECT_GE(bar.left(), picture.right());
            break;
        }
        review->close();
        ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
    }
    Preferences::remove(QString::fromLatin1(P::Playback::Sub::drawingToolPosition));

    // Off in one window, off in the next; the toolbars go with it.
    document->playSelectedHighlights(false);
    SubVideoWindowController* review = windowOf(*document->subVideos().front());
    ASSERT_TRUE(waitUntil([&] { return review->subVideoViewController()->isVisible(); }));
    review->subVideoViewController()->toggleDrawingTool();
    EXPECT_FALSE(review->subVideoViewController()->drawingToolMainToolbar()->isVisible());
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(P::Playback::Sub::showDrawingToolSubVideo), true));
    review->close();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().empty(); }));
    document->playSelectedHighlights(false);
    review = windowOf(*document->subVideos().front());
    ASSERT_TRUE(waitUntil([&] { return review->subVideoViewController()->isVisible(); }));
    EXPECT_FALSE(review->subVideoView()->drawingView()->drawingTool()->isEnabled());
    EXPECT_FALSE(review->subVideoViewController()->drawingToolMainToolbar()->isVisible());
    review->subVideoViewController()->toggleDrawingTool();
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(P::Playback::Sub::showDrawingToolSubVideo), false));
    Preferences::remove(QString::fromLatin1(P::Playback::Sub::showDrawingToolSubVideo));
}

// The presentation button's menu switches the captions of the presentation screen and keeps them.
TEST_F(ProjectWindowCommands, ThePresentationMenuTogglesAndKeepsTheCaptions)
{
    tag(goal, 1, 4);
    document->playSelectedHighlights(false);
    SubVideoWindowController* review = windowOf(*document->subVideos().front());
    SubVideoVideoControlsViewController* controls = review->videoControls();
    QMenu* menu = controls->presentationMenu();
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 3);
    using Presentation = P::Playback::Sub::Presentation;
    const char* keys[] = { Presentation::subVideoPresentationShowName, Presentation::subVideoPresentationShowEvents,
        Presentation::subVideoPresentationShowComment };
    for (int tag = 0; tag < 3; ++tag) {
        SCOPED_TRACE(tag);
        QAction* item = menu->actions()[tag];
        const QString key = QString::fromLatin1(keys[tag]);
        EXPECT_TRUE(item->isChecked());
        item->trigger();
        EXPECT_FALSE(item->isChecked());
        EXPECT_FALSE(Preferences::getBool(key, true));
        item->trigger();
        EXPECT_TRUE(Preferences::getBool(key, false));
    }
    // The other captions stay as they were; a new menu reads what is stored.
    Preferences::set(QString::fromLatin1(Presentation::subVideoPresentationShowEvents), false);
    controls->setUpPresentationMenu();
    EXPECT_EQ(menu->actions()[0]->isChecked(), true);
    EXPECT_EQ(menu->actions()[1]->isChecked(), false);
    for (const char* key : keys)
        Preferences::remove(QString::fromLatin1(key));
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a -s '-screen 0 1366x768x24' env QT_QPA_PLATFORM=xcb tests_app
//   --gtest_also_run_disabled_tests --gtest_filter='ProjectWindowScreenshots.DISABLED_*'
struct ProjectWindowScreenshots : ProjectWindowCommands {
    // A colourful picture for the guide.
    QString angleVideo(int) const override
    {
        return MediaFixtures::generated(QStringLiteral("testsrc2-640x360-16s.mp4"),
            { "-f", "lavfi", "-i", "testsrc2=s=640x360:r=25:d=16", "-c:v", "libx264", "-preset", "ultrafast",
                "-pix_fmt", "yuv420p" });
    }
};

TEST_F(ProjectWindowScreenshots, DISABLED_TheTimelineContextMenuAndTheZoomedMainVideo)
{
    window()->resize(1366, 768);
    window()->move(0, 0);
    tag(goal, 1, 4);
    const auto shown = tag(shot, 6, 11);
    tag(goal, 12, 15);
    document->timeline()->deselectAll();
    document->refreshTimelineNow(true);
    TimelineView* timeline = timelineView();
    ASSERT_TRUE(timeline && waitUntil([&] { return timeline->isVisible() && videoPane()->mainPlayer(); }));
    // A picture in the pane, the play head inside the highlight the menu is for.
    videoPane()->seekToSeconds(8.5);
    spinEventLoop(1500);
    QMenu* menu = rightClick(shown);
    ASSERT_TRUE(menu);
    saveWithMenu(menu, QStringLiteral("timeline-context-menu.png"));
    menu->close();

    action("zoomIn")->trigger();
    action("zoomIn")->trigger();
    ASSERT_DOUBLE_EQ(videoPane()->videoPlayerScrollView()->magnification(), 2);
    saveWithMenu(nullptr, QStringLiteral("main-video-zoomed.png"));
}
