/*
 * Drives a saved project in its real main window with synthesized keys, clicks and menu commands,
 * then checks the timeline, playlist, video and alerts that result. The fixture gives each test
 * the same start: one imported video, stopped, and a "Goal" row with two highlights. One responder
 * records each alert's text and hands the alert to whatever answer the test has set. Playback,
 * alerts and loading finish in the event loop, so tests wait for a condition before they go on,
 * and let the loop run for a short fixed time where nothing is supposed to happen.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/VideoStatesWindowController.h"
#include "export/ui/VideoStatesViewController.h"
#include "media/Player.h"
#include "platform/KeyCodes.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolView.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "scheme/ui/VariableReplacementDialog.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EditEventsWindowController.h"
#include "timeline/ui/TimelineHeader.h"
#include "timeline/ui/TimelineTitles.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/AssetError.h"
#include "video/MainVideo.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using P = PreferenceIdentifier;

// Types into the alert's text field or text area.
void typeInto(SkinnedAlert& alert, const QString& text)
{
    // A text area wins over a single-line field when an alert has both. An alert with neither
    // stays as it is, with no failure reported here.
    if (auto* area = alert.findChild<QPlainTextEdit*>())
        area->setPlainText(text);
    else if (auto* field = alert.findChild<QLineEdit*>())
        field->setText(text);
}

// A saved project with a generated video in its real window, and a "Goal" row holding two highlights.
struct ProjectKeys : ::testing::Test {
    // Declared first and so destroyed last: the package, the video copy and the settings file live
    // in it, and the directory is removed only after the document member is gone.
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    // Called by the responder for each alert; while it is empty, an alert is only recorded and
    // passed to failIfLeftOpen. Answers press their button through a zero timer, so the press
    // comes after the responder has returned, and with the alert as the timer's context it is
    // dropped if the alert is destroyed first.
    std::function<void(SkinnedAlert&)> answer;
    // Texts in the order the alerts came. The text is added before the answer runs, so inside an
    // answer the size already counts the current alert: 1 for the first, 2 for the follow-up.
    // Tests clear the list before they count again.
    QStringList alerts;

    void SetUp() override
    {
        // Skipping here returns before the document is created. The test body is then not run, but
        // TearDown still is.
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        ASSERT_TRUE(folder.isValid());
        // Settings of its own: what earlier test programs left in the shared test settings must not steer the keys.
        UserDefaults::setStandardForTesting(std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("defaults"))));
        Preferences::registerDefaults();
        Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
        Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Never"));
        // The jump that Shift with an arrow makes. The tests' numbers rest on it: from 1.0 s a
        // jump forward has to land on 1.5 s.
        Preferences::set(QString::fromLatin1(P::Playback::videoFastForwardSeconds), 0.5);
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            if (answer)
                answer(alert);
        });
        document = std::make_shared<ProjectDocument>();
        // The result is false when the save worked, hence the inverted check.
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))));
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));
        window()->activateWindow();

        const QString video = folder.filePath(QStringLiteral("match.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
        bool imported = false;
        // The import answers in two ways: the returned value tells of a failure at once, and the
        // callback reports the end later. Both have to be good before SetUp goes on.
        ASSERT_FALSE(AddVideoFiles::importVideoFile(
            *document, video, AddVideoFiles::Mode::newAngle, [&](bool success, const std::optional<DocumentFailure>&) {
                EXPECT_TRUE(success);
                imported = true;
            }));
        ASSERT_TRUE(waitUntil([&] { return imported; }));
        // The end of the import alone is not enough: the tests step from a shown frame and seek by
        // the video's length, so both must be there first. More than 1.9 s leaves room for the
        // jump from 1.0 s to 1.5 s.
        ASSERT_TRUE(waitUntil([&] { return !videoPane()->mainVideoPlayer()->currentImage().isNull(); }));
        ASSERT_TRUE(waitUntil([&] { return mainVideo().maxVideoTime() > 1.9; }));

        // The tests count on exactly this content: the row's name is what goal() looks up, the
        // highlight at 0.2 s is the front one and the one at 1.0 s the back one.
        auto row = document->timeline()->addRow(QStringLiteral("Goal"), Qt::red, false);
        row->addHighlight(std::make_shared<Highlight>(row, 0.2, 0.6));
        row->addHighlight(std::make_shared<Highlight>(row, 1.0, 1.4));
        spinEventLoop(20);
    }

    void TearDown() override
    {
        // The responder captures this fixture, and a test's answer may refer to locals that are
        // gone by now. It is removed first, so that an alert raised while the document closes
        // cannot call either.
        SkinnedAlert::setTestResponder({});
        // The document is null after a skipped SetUp, and already closing when a test closed the
        // window itself.
        if (document && !document->isClosing())
            document->close();
        spinEventLoop(20);
        // The loop runs before this, so that work queued by the close still finds the document,
        // and again after it, for work queued by its destruction. The test settings are replaced
        // only once both are done.
        document.reset();
        spinEventLoop(20);
        UserDefaults::setStandardForTesting(nullptr);
    }

    MainWindowController* controller() const { return SkinnedProjectWindows::mainWindowController(*document); }
    // Null until the document has its window controller, which SetUp's wait relies on. The
    // accessors below dereference the controller unchecked, so they may be called only after that
    // wait.
    QMainWindow* window() const { return controller() ? controller()->mainWindow() : nullptr; }
    AnalyserViewController* content() const { return controller()->contentViewController(); }
    VideoViewController* videoPane() const
    {
        // Null if the pane holds content of another type; callers use the result without a check.
        return qobject_cast<VideoViewController*>(content()->videoPane()->content());
    }
    TimelineViewController* timelinePane() const
    {
        return qobject_cast<TimelineViewController*>(content()->timelinePane()->content());
    }
    MainVideo& mainVideo() const { return *document->mainVideo(); }
    // Looked up by name at each call, so no test holds on to a row reference across a delete or an
    // undo. The row must exist, since the result is dereferenced.
    Row& goal() const { return *document->timeline()->rowNamed(QStringLiteral("Goal")); }

    // Finds the action by its object name, not by the text shown in the menu. An unknown name
    // gives null.
    QAction* menuItem(const char* name) const { return window()->menuBar()->findChild<QAction*>(name); }

    // Presses a key as the focused widget receives it.
    void press(QWidget* focus, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // The check makes sure that the key goes to the widget that really has the focus in the
        // window. A failed ASSERT here leaves only this helper, not the test that called it.
        focus->setFocus();
        ASSERT_EQ(window()->focusWidget(), focus);
        QTest::keyClick(focus, key, modifiers);
    }

    ToolView* tools() const { return qobject_cast<ToolView*>(content()->toolPane()->toolView()); }

    // The tagging fixture's board in a tab of the tool pane.
    ToolViewHighlightschemeView* openScheme()
    {
        // The board is opened from a copy in the temporary folder, so the shared fixture file
        // itself is never the one in use.
        const QString scheme = folder.filePath(QStringLiteral("Tagging.Qorlhighlightscheme"));
        QFile::copy(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"), scheme);
        // Set before the tab is added, because loading the board may ask for its variable names.
        // It fills in the first name only, and is taken away again once the wait is over.
        VariableReplacementDialog::setTestResponder([](VariableReplacementDialog& dialog) {
            dialog.nameFields().front()->setText(QStringLiteral("Ajax"));
            dialog.accept();
        });
        tools()->addHighlightschemeTab(scheme, false);
        // Tab 0 is the one the tool pane has from the start, so the board is tab 1 only if no
        // other tab was opened before.
        ToolViewHighlightscheme* tab = tools()->highlightschemeTab(1);
        bool settled = false;
        QObject::connect(tab, &ToolViewHighlightscheme::highlightschemeLoaded, [&](bool loaded) { settled = loaded; });
        // A load reported as failed leaves the flag false, so the wait runs to its limit and the
        // helper returns null. Callers have to check the result.
        const bool loaded = waitUntil([&] { return settled; });
        VariableReplacementDialog::setTestResponder({});
        return loaded ? tab->highlightschemeView() : nullptr;
    }

    void seekTo(double seconds)
    {
        mainVideo().moveToTime(seconds, false);
        // Until the frame there is shown, which a step starts from.
        ASSERT_TRUE(waitUntil([&] {
            return std::abs(videoPane()->mainPlayer()->currentTime().seconds() - seconds) < 0.05
                && std::abs(mainVideo().currentTime() - seconds) < 0.05;
        }));
        // The time reads the target while the seek still decodes; a step pressed then starts from the frame
        // shown before it, so wait for the seek's frame.
        auto landed = std::make_shared<bool>(false);
        // The callback shares ownership of the flag, so a preroll that ends after the wait has
        // given up still writes to live memory.
        videoPane()->mainPlayer()->preroll(0, [landed](bool) { *landed = true; });
        ASSERT_TRUE(waitUntil([&] { return *landed; }));
        spinEventLoop(100);
    }
};

TEST_F(ProjectKeys, theKeyTableWorksWhereverTheFocusIsButNotInATextField)
{
    UndoManager* undo = document->undoManager();
    struct Focus {
        const char* name;
        QWidget* widget;
    };
    const Focus places[] = {
        { "video", videoPane() },
        { "board", content()->toolPane() },
        { "timeline", timelinePane()->timelineView() },
        { "titles", timelinePane()->timelineTitles() },
    };
    for (const Focus& place : places) {
        SCOPED_TRACE(place.name);
        // Space plays, and pauses again.
        press(place.widget, Qt::Key_Space);
        // Space toggles, so each press waits until the state before it has been reached; otherwise
        // the second press could meet a video that is not playing yet.
        ASSERT_TRUE(waitUntil([&] { return mainVideo().playing(); }));
        press(place.widget, Qt::Key_Space);
        ASSERT_TRUE(waitUntil([&] { return !mainVideo().playing(); }));

        // The arrows step a frame; with Shift they jump the fast-forward seconds, not below 0 nor past the end.
        seekTo(1.0);
        press(place.widget, Qt::Key_Right);
        // Together the two bounds accept a step between 0.02 s and 0.1 s. At 25 frames per second,
        // for example, a step of 0.04 s reads 1.04.
        EXPECT_TRUE(waitUntil([&] { return mainVideo().currentTime() > 1.02; }));
        EXPECT_LT(mainVideo().currentTime(), 1.1) << "one frame";
        seekTo(1.0);
        press(place.widget, Qt::Key_Left);
        EXPECT_TRUE(waitUntil([&] { return mainVideo().currentTime() < 0.98; }));
        EXPECT_GT(mainVideo().currentTime(), 0.9);
        seekTo(1.0);
        press(place.widget, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([&] { return std::abs(mainVideo().currentTime() - 1.5) < 0.01; }));
        // 0.2 - 0.5 would be -0.3, so the jump has to stop at 0. The seek near the end below is
        // the mirror case: 0.1 s before the end, a jump of 0.5 s would overshoot by 0.4 s.
        seekTo(0.2);
        press(place.widget, Qt::Key_Left, Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([&] { return mainVideo().currentTime() < 0.01; }));
        seekTo(mainVideo().maxVideoTime() - 0.1);
        press(place.widget, Qt::Key_Right, Qt::ShiftModifier);
        EXPECT_TRUE(waitUntil([&] { return std::abs(mainVideo().currentTime() - mainVideo().maxVideoTime()) < 0.01; }));

        // Backspace and Delete remove the selected highlight, as one undo step.
        for (Qt::Key key : { Qt::Key_Backspace, Qt::Key_Delete }) {
            // Holds in each round only because the undo of the round before brought the removed
            // highlight back.
            ASSERT_EQ(goal().highlights().size(), 2u);
            goal().highlights().front()->selected = true;
            press(place.widget, key);
            ASSERT_EQ(goal().highlights().size(), 1u) << "key " << key;
            undo->undo();
            EXPECT_EQ(goal().highlights().size(), 2u);
            // The restored highlight may come back selected. A selection left over would be
            // deleted along with the next round's, leaving 0 highlights instead of 1.
            for (const auto& highlight : goal().highlights())
                highlight->selected = false;
        }
    }

    // A text field keeps its keys.
    auto* field = new QLineEdit(content()->toolPane());
    field->show();
    goal().highlights().front()->selected = true;
    seekTo(1.0);
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Right, Qt::Key_Backspace, Qt::Key_Delete })
        press(field, key);
    // No change is expected, so there is no condition to wait for; the loop runs for a while to
    // let an unwanted play, step or delete show itself.
    spinEventLoop(100);
    EXPECT_FALSE(mainVideo().playing());
    EXPECT_NEAR(mainVideo().currentTime(), 1.0, 0.01);
    EXPECT_EQ(goal().highlights().size(), 2u);
    delete field;
}

TEST_F(ProjectKeys, inCaptureModeSpaceAndTheArrowsDoNothingWhileDeleteStillRemoves)
{
    seekTo(1.0);
    document->setCaptureMode(true);
    QWidget* timeline = timelinePane()->timelineView();
    for (Qt::Key key : { Qt::Key_Space, Qt::Key_Right, Qt::Key_Left })
        press(timeline, key);
    // A jump with no counterpart: if the key still worked, the play head would end near 1.5 s, far
    // outside the 0.01 s allowed around 1.0 s.
    press(timeline, Qt::Key_Right, Qt::ShiftModifier);
    spinEventLoop(100);
    EXPECT_FALSE(mainVideo().playing());
    EXPECT_NEAR(mainVideo().currentTime(), 1.0, 0.01);
    goal().highlights().back()->selected = true;
    press(timeline, Qt::Key_Delete);
    EXPECT_EQ(goal().highlights().size(), 1u);
    document->setCaptureMode(false);
}

// Delete and Backspace in a playlist tab with a selected row remove that item and nothing else, while a highlight
// stays selected on the timeline; on the timeline, Delete then removes the timeline's selection.
TEST_F(ProjectKeys, deleteInAPlaylistTabRemovesItsSelectedItemsAndNothingElse)
{
    // The new playlist's name question takes its proposal.
    answer = [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); }); };
    tools()->splashNewPlaylist();
    ToolViewPlaylistViewController* tab = nullptr;
    // The tab and its playlist appear only after the name question is answered. The condition
    // looks the tab up anew on each try, so the pointer kept is the one that has a playlist.
    ASSERT_TRUE(
        waitUntil([&] { return (tab = tools()->playlistTab(tools()->tabView()->currentIndex())) && tab->playlist(); }));
    // No further question is expected here, and one that came would no longer be accepted
    // silently.
    answer = {};
    Playlist& list = *tab->playlist();
    PlaylistOutlineView* outline = tab->outlineView();
    // A shared pointer of its own, so the highlight can still be compared after the timeline has
    // let go of it.
    const auto highlight = goal().highlights().front();
    for (Qt::Key key : { Qt::Key_Delete, Qt::Key_Backspace }) {
        SCOPED_TRACE(key == Qt::Key_Delete ? "Delete" : "Backspace");
        // The order matters: "Kept" becomes row 0 and "Removed" row 1, and the click below goes to
        // row 1.
        const auto kept = appendPlaylistItem(*document, list, QStringLiteral("Kept"), 1.0, 1.4);
        const auto removed = appendPlaylistItem(*document, list, QStringLiteral("Removed"), 0.2, 0.6);
        ASSERT_TRUE(waitUntil([&] { return outline->model()->rowCount() == 2; }));
        highlight->selected = true;
        document->refreshTimelineNow(true);
        // A click on the row, which turns blue, and the key.
        const QRect row = outline->visualRect(outline->model()->index(1, 0));
        // visualRect gives viewport coordinates, so the click is sent to the viewport; the focus
        // is expected on the outline itself, which then gets the key.
        QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, row.center());
        ASSERT_EQ(window()->focusWidget(), outline);
        const auto selected = outline->selectedItems();
        ASSERT_TRUE(selected && selected->size() == 1 && selected->front() == removed);
        QTest::keyClick(outline, key);
        EXPECT_TRUE(waitUntil([&] { return list.highlights().size() == 1 && list.highlights().front() == kept; }));
        EXPECT_EQ(goal().highlights().size(), 2u) << "the timeline keeps its highlights";
        // Empties the playlist so that the next key again starts from two rows, with "Removed" at
        // index 1.
        list.setHighlights({});
        ASSERT_TRUE(waitUntil([&] { return outline->model()->rowCount() == 0; }));
    }

    highlight->selected = true;
    press(timelinePane()->timelineView(), Qt::Key_Delete);
    ASSERT_EQ(goal().highlights().size(), 1u);
    // The one left must be the other highlight: only the selected one may go.
    EXPECT_NE(goal().highlights().front(), highlight);
}

TEST_F(ProjectKeys, theMenusCarryTheEditingCommandsWithTheirShortcuts)
{
    // The preference stores a native key code and modifier flags, not Qt's key, so the key is
    // converted first.
    const auto stroke = KeyCodes::stroke(Qt::Key_M, Qt::NoModifier);
    ASSERT_TRUE(stroke);
    Preferences::set(QString::fromLatin1(P::General::addGlobalMarkerHotkey),
        HotKey(QStringLiteral("m"), stroke->keyCode, stroke->modifierFlags));
    auto* timelineMenu = window()->menuBar()->findChild<QMenu*>("timelineMenu");
    // The menu is not really opened, so its signal is raised by hand. The hot key has to be stored
    // before this, as the item's shortcut is checked right after it.
    QMetaObject::invokeMethod(timelineMenu, "aboutToShow");
    EXPECT_EQ(menuItem("addGlobalMarker")->shortcut(), QKeySequence(Qt::Key_M));
    EXPECT_FALSE(menuItem("addEmptyRow")->shortcut().isEmpty());
    EXPECT_FALSE(menuItem("editComment")->shortcut().isEmpty());
    EXPECT_EQ(menuItem("delete")->shortcut(), QKeySequence(QKeySequence::Delete));
    EXPECT_EQ(menuItem("selectAll")->shortcut(), QKeySequence(QKeySequence::SelectAll));

    // The marker sits where the play head was when the command came, and the video plays on.
    seekTo(0.5);
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return mainVideo().playing(); }));
    double commandTime = -1;
    answer = [&](SkinnedAlert& alert) {
        EXPECT_FALSE(mainVideo().playing()) << "paused while it asks";
        QTimer::singleShot(0, &alert, [&alert] {
            typeInto(alert, QStringLiteral("Kick-off"));
            alert.pressButton(0);
        });
    };
    // The play head runs on while the command comes: the marker lies between the times read around it.
    commandTime = mainVideo().currentTime();
    menuItem("addGlobalMarker")->trigger();
    const double afterCommand = mainVideo().currentTime();
    ASSERT_TRUE(waitUntil([&] { return !document->timeline()->globalMarkers().empty(); }));
    EXPECT_EQ(document->timeline()->globalMarkers().front()->name, QStringLiteral("Kick-off"));
    // The small tolerance covers rounding only. If the times read were 0.50 before and 0.52 after
    // the command, a marker at 0.51 passes and one at 0.60 does not.
    EXPECT_GE(document->timeline()->globalMarkers().front()->time, commandTime - 1e-6);
    EXPECT_LE(document->timeline()->globalMarkers().front()->time, afterCommand + 1e-6);
    EXPECT_TRUE(waitUntil([&] { return mainVideo().playing(); })) << "plays on";
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return !mainVideo().playing(); }));

    // The hot key, from the timeline, adds one too; Cancel adds nothing.
    answer = [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(1); }); };
    alerts.clear();
    press(timelinePane()->timelineView(), Qt::Key_M);
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts.front(), QStringLiteral("Type in the text for the Global Marker"));
    // The alert's text is recorded before Cancel is pressed, so the loop must run on before the
    // marker count means anything.
    spinEventLoop(50);
    EXPECT_EQ(document->timeline()->globalMarkers().size(), 1u);

    // Add Row refuses a name in use.
    alerts.clear();
    answer = [](SkinnedAlert& alert) {
        QTimer::singleShot(0, &alert, [&alert] {
            typeInto(alert, QStringLiteral("Goal"));
            alert.pressButton(0);
        });
    };
    menuItem("addEmptyRow")->trigger();
    // The same answer serves both alerts: the name question is the first, and accepting "Goal"
    // brings the refusal as the second.
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 2; }));
    EXPECT_EQ(alerts[1], QStringLiteral("There is already a row with this name!"));
    EXPECT_EQ(document->timeline()->storedRows().size(), 1u);

    // Select All, then Delete: every highlight and marker goes, rows stay; one undo brings them back.
    menuItem("selectAll")->trigger();
    menuItem("delete")->trigger();
    EXPECT_TRUE(goal().highlights().empty());
    EXPECT_TRUE(document->timeline()->globalMarkers().empty());
    EXPECT_TRUE(document->timeline()->rowNamed(QStringLiteral("Goal")));
    document->undoManager()->undo();
    EXPECT_EQ(goal().highlights().size(), 2u);
    EXPECT_EQ(document->timeline()->globalMarkers().size(), 1u);
    Preferences::remove(QString::fromLatin1(P::General::addGlobalMarkerHotkey));
}

TEST_F(ProjectKeys, editCommentAsksOnceForEverySelectedItem)
{
    const auto highlights = goal().highlights();
    highlights[0]->storeComment(QStringLiteral("left foot"));
    highlights[1]->storeComment(QStringLiteral("header"));
    document->timeline()->addGlobalMarker(QStringLiteral("Kick-off"), 0.1);

    // One highlight: asked at once with its comment.
    highlights[0]->selected = true;
    QString shown;
    answer = [&](SkinnedAlert& alert) {
        shown = alert.accessoryStrings().value_or(QString());
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(1); });
    };
    document->editComment();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(shown, QStringLiteral("left foot"));

    // Two of different comments and a marker: the question first, then an empty start; blanks remove the
    // comments and empty the marker's name.
    highlights[1]->selected = true;
    document->timeline()->globalMarkers().front()->selected = true;
    alerts.clear();
    answer = [&](SkinnedAlert& alert) {
        // Alert 1 is the question whether to go on, alert 2 the text entry. The "?" marks an alert
        // without any accessory text, which the check below would otherwise take for an empty
        // start.
        if (alerts.size() == 2)
            shown = alert.accessoryStrings().value_or(QStringLiteral("?"));
        QTimer::singleShot(0, &alert, [&alert, this] {
            // This runs when the timer fires. The count is still 1 for the question then, because
            // the second alert can come only after the question's button is pressed.
            if (alerts.size() == 2)
                typeInto(alert, QStringLiteral("   "));
            alert.pressButton(0);
        });
    };
    document->editComment();
    ASSERT_TRUE(waitUntil([&] { return !highlights[1]->comment(); }));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("You have selected more than 1 highlight/global marker")));
    EXPECT_EQ(shown, QString());
    EXPECT_FALSE(highlights[0]->comment());
    EXPECT_EQ(document->timeline()->globalMarkers().front()->name, QString());

    // Resizing asks for exactly one highlight.
    alerts.clear();
    answer = [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); }); };
    // Two highlights and a marker are still selected from the step before, so the command has to
    // refuse.
    document->resizeSelectedHighlight();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_EQ(alerts[0], QStringLiteral("Please select one highlight in order to change the start and/or end time!"));
}

TEST_F(ProjectKeys, editEventsOpensTheSheetForTheSelectionAndPlaysOnAfterIt)
{
    const auto sheet = [&]() -> EditEventsWindowController* {
        // Only a visible sheet counts: one that has ended may still be a child of the window.
        for (auto* each : window()->findChildren<EditEventsWindowController*>()) {
            if (each->isVisible())
                return each;
        }
        return nullptr;
    };
    auto* item = menuItem("editTags");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QStringLiteral("Edit events…"));

    // Nothing selected: nothing happens.
    item->trigger();
    spinEventLoop(50);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(sheet());

    // One: the sheet at once, window-modal on the project window, the video paused until it ends.
    const auto highlights = goal().highlights();
    // Different events on the two highlights make the union visible later: A on one and B on the
    // other have to be listed as A and B.
    highlights[0]->addEvent(QStringLiteral("A"));
    highlights[1]->addEvent(QStringLiteral("B"));
    highlights[0]->selected = true;
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return mainVideo().playing(); }));
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_FALSE(mainVideo().playing());
    EXPECT_EQ(sheet()->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet()->window()->parentWidget(), window());
    EXPECT_TRUE(document->eventEditWindow());
    // Cancel must leave the events alone, since the union checked further down counts on A and B
    // being unchanged.
    QTest::mouseClick(sheet()->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return mainVideo().playing(); })) << "plays on after the sheet";
    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return !mainVideo().playing(); }));

    // Two: asked first; No opens nothing.
    highlights[1]->selected = true;
    answer = [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(1); }); };
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return alerts.size() == 1; }));
    EXPECT_TRUE(alerts[0].startsWith(
        QStringLiteral("You have selected more than 1 highlight, do you want to edit them all at once?")));
    spinEventLoop(50);
    EXPECT_FALSE(sheet());

    // Yes: the union of both, suggestions from the timeline and the open board's event buttons.
    QJsonObject scheme = QJsonDocument::fromJson([] {
        QFile file(fixturesDir() + QStringLiteral("/schemes/tagging.Qorlhighlightscheme"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }()).object();
    // QJsonObject values are copies, so a change inside has to be inserted back at each level: the
    // button into the buttons, and the buttons into the scheme.
    QJsonObject buttons = scheme.value(QStringLiteral("buttons")).toObject();
    QJsonObject pass = buttons.value(QStringLiteral("0")).toObject();
    pass.insert(QStringLiteral("name"), QStringLiteral("Pass"));
    pass.insert(QStringLiteral("type"), QStringLiteral("Event"));
    pass.insert(QStringLiteral("y"), 200);
    // Buttons are keyed by running numbers from "0", so the count is the next free key: with two
    // buttons the new one becomes "2".
    buttons.insert(QString::number(buttons.size()), pass);
    scheme.insert(QStringLiteral("buttons"), buttons);
    QFile written(folder.filePath(QStringLiteral("Events.Qorlhighlightscheme")));
    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write(QJsonDocument(scheme).toJson());
    // Closing flushes the data to disk, which must happen before the tab reads the file by its
    // name.
    written.close();
    tools()->addHighlightschemeTab(written.fileName(), false);
    ASSERT_TRUE(waitUntil([&] { return tools()->eventButtonNames() == QStringList { "Pass" }; }));
    auto row = document->timeline()->addRow(QStringLiteral("Corner"), Qt::blue, false);
    // This highlight is not selected, so its "Cross" may appear among the suggestions but not
    // among the sheet's own events.
    row->addHighlight(std::make_shared<Highlight>(row, 3, 4));
    row->highlights().front()->addEvent(QStringLiteral("Cross"));

    answer = [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); }); };
    item->trigger();
    ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
    QStringList listed;
    for (const auto& event : sheet()->currentEvents())
        listed << event.name;
    EXPECT_EQ(listed, (QStringList { "A", "B" }));
    QStringList offered;
    for (int i = 0; i < sheet()->inputField()->count(); ++i)
        offered << sheet()->inputField()->itemText(i);
    // "Cross" comes from the timeline and "Pass" from the board. A and B are not offered, as the
    // selection already has them.
    EXPECT_EQ(offered, (QStringList { "Cross", "Pass" }));
    QTest::mouseClick(sheet()->saveButton(), Qt::LeftButton);
    // The second highlight had only B; saving gives each selected highlight the whole union, so it
    // ends with two events.
    ASSERT_TRUE(waitUntil([&] { return highlights[1]->events().size() == 2; }));
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("edit events"));
}

TEST_F(ProjectKeys, aClickOnTheRulerResumesAtTheRateTheVideoHadBefore)
{
    QWidget* ruler = timelinePane()->timelineHeader();
    ASSERT_TRUE(ruler->isVisible());
    const QPoint middle(ruler->width() / 2, ruler->height() - 4);
    QTest::mouseClick(ruler, Qt::LeftButton, Qt::NoModifier, middle);
    ASSERT_TRUE(waitUntil([&] { return mainVideo().currentTime() > 0.1; }));
    spinEventLoop(50);
    EXPECT_FALSE(mainVideo().playing()) << "paused stays paused";
    EXPECT_GT(mainVideo().currentTime(), 0.1);

    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return mainVideo().playing(); }));
    // Press and release are sent separately so that the pause in between can be seen; a full click
    // would leave only the final state to check.
    QTest::mousePress(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(2, middle.y()));
    EXPECT_TRUE(waitUntil([&] { return !mainVideo().playing(); })) << "paused while it scrubs";
    QTest::mouseRelease(ruler, Qt::LeftButton, Qt::NoModifier, QPoint(2, middle.y()));
    EXPECT_TRUE(waitUntil([&] { return mainVideo().playing(); })) << "and plays on";
}

TEST_F(ProjectKeys, pausingTheVideoCancelsTheAfterClickCountdowns)
{
    ToolViewHighlightschemeView* board = openScheme();
    ASSERT_NE(board, nullptr);
    const auto buttons = board->highlightscheme()->highlightButtons();
    const auto countdown = buttons[0];
    countdown->setEnableAfterClickTime(true);
    // Five seconds is long enough for the countdown to be still running when the pause comes, so
    // it is the pause that ends it, not its expiry.
    countdown->setAfterClickTime(5);
    const auto plain = buttons[1];

    videoPane()->togglePlayPause();
    ASSERT_TRUE(waitUntil([&] { return mainVideo().playing(); }));
    board->pressButtonAt(countdown->rect().center());
    board->pressButtonAt(plain->rect().center());
    ASSERT_TRUE(countdown->active());
    press(timelinePane()->timelineView(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return !mainVideo().playing(); }));
    EXPECT_FALSE(countdown->active()) << "pausing stops the countdown";
    // The two are those of the fixture: neither the cancelled countdown nor the button still
    // running has added one.
    EXPECT_EQ(document->timeline()->highlightsOfAllRows().size(), 2u) << "without a highlight";
    EXPECT_TRUE(plain->active()) << "a button without after-click time runs on";
}

TEST_F(ProjectKeys, fileCloseInTheToolPaneClosesTheSchemeTabAndElsewhereTheWindow)
{
    ToolViewHighlightschemeView* board = openScheme();
    ASSERT_NE(board, nullptr);
    ASSERT_EQ(tools()->tabView()->count(), 2);
    board->setFocus();
    ASSERT_EQ(window()->focusWidget(), board);
    menuItem("performClose")->trigger();
    EXPECT_EQ(tools()->tabView()->count(), 1) << "the tab goes";
    EXPECT_TRUE(document->setting(QStringLiteral("highlightschemes")).toStringList().isEmpty());
    spinEventLoop(50);
    EXPECT_TRUE(window()->isVisible()) << "the window stays";

    // Elsewhere it closes the window (here after the save question).
    answer = [](SkinnedAlert& alert) { QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(1); }); };
    // The same menu item is used again; only the focus differs, and it decides whether a tab or
    // the window closes.
    timelinePane()->timelineView()->setFocus();
    menuItem("performClose")->trigger();
    EXPECT_TRUE(waitUntil([&] { return document->isClosing(); }));
}

TEST_F(ProjectKeys, theVideoStatesItemTellsTheFindingsOfTheVideoChecks)
{
    QAction* item = controller()->videoStateToolbarItem();
    const auto videos = document->projectAngles().angles()->allVideos();
    // The import may already have recorded findings for the clip, so they are cleared to start
    // from a known state. Setting the field does not refresh the item in this test;
    // updateVideoStateIcon is called after each change.
    for (const auto& video : videos)
        video->foundIssues.clear();
    document->projectAngles().updateVideoStateIcon(std::nullopt);
    EXPECT_TRUE(item->isEnabled());
    EXPECT_EQ(item->toolTip(), QStringLiteral("The videos of the project have no known issues."));
    ASSERT_FALSE(videos.empty());
    videos.front()->foundIssues = { AssetError::videoKeyFrameIssue };
    document->projectAngles().updateVideoStateIcon(std::nullopt);
    EXPECT_EQ(controller()->videoState(), MainWindowController::VideoState::issue);
    const QString finding = videos.front()->fileName() + QStringLiteral(": The video is missing at least 1 keyframe per second, this will influence playback and video accuracy.");
    EXPECT_TRUE(item->toolTip().contains(finding)) << item->toolTip().toStdString();
    // Clicked, it opens the window of video states, which lists the project's videos.
    item->trigger();
    auto* states = document->findChild<VideoStatesWindowController*>();
    ASSERT_NE(states, nullptr);
    EXPECT_TRUE(states->window()->isVisible());
    QTableWidget* table = states->contentViewController()->tableView();
    // One row per video, and the first row has to be the video that the finding was given to.
    ASSERT_EQ(table->rowCount(), int(videos.size()));
    EXPECT_EQ(table->item(0, 0)->text(), videos.front()->fileName());
}

} // namespace
