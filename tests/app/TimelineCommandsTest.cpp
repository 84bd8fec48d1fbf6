/*
 * Runs the timeline commands of a real project window through its menu, its toolbar and a few
 * document calls, then compares the model, the saved JSON, the undo stack and the alerts with what
 * is expected. The fixture builds a new project on disk for each test. A test queues in `answers`
 * what to do with the coming alerts, triggers the command, waits with waitUntil for the model to
 * change and only then asserts. An alert responder plays the queued answers from the event loop.
 * Selection is a flag on the highlights, markers and rows themselves, so tests call deselectAll
 * before a step that must start with nothing selected.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "scheme/ui/ToolView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/UserNotifications.h"
#include "tests/common/AlertWatchdog.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"
#include "widgets/PaneContainer.h"
#include "widgets/SkinnedAlert.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using P = PreferenceIdentifier;

// A saved project with a generated 10-second video in its real window: "Goal" 0.2–0.6 (an event, a timed event at
// 0.4, a comment) and 1.0–1.4, "Shot" 0.8–1.1, an empty row "Empty" and a marker at 0.5.
struct TimelineCommands : ::testing::Test {
    // Holds the defaults file, the project package and the source video. Members are destroyed in
    // reverse order, so being declared first keeps the folder on disk until the document is gone.
    QTemporaryDir folder;
    std::shared_ptr<ProjectDocument> document;
    // Answers the next alerts in turn; each gets the alert and presses what it returns.
    std::vector<std::function<int(SkinnedAlert&)>> answers;
    // The text of each alert since the last clear, in order, recorded even when no answer is
    // queued. Comparing its size with the number of answers shows an alert nobody expected.
    QStringList alerts;

    void SetUp() override
    {
        // A skip or a failed ASSERT in SetUp leaves out the test body, but gtest still runs
        // TearDown, which therefore has to cope with a null document.
        if (!MediaFixtures::ffmpegAvailable())
            GTEST_SKIP() << "the ffmpeg program is missing";
        ASSERT_TRUE(folder.isValid());
        // The order matters: the standard defaults are swapped for a file in the temporary folder
        // before the first preference is registered or set.
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(folder.filePath(QStringLiteral("defaults"))));
        Preferences::registerDefaults();
        Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
        Preferences::set(QString::fromLatin1(P::General::showVideoControls), QStringLiteral("Never"));
        // The answer leaves the queue before it runs, so an empty `answers` means that the last
        // alert has been taken up, not that it is closed. The zero timer lets the alert finish
        // opening before a button is pressed, and having the alert as its context drops the call
        // if the alert is destroyed first. A negative result presses nothing and leaves the alert
        // to the answer's own timers.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            alerts << alert.text();
            failIfLeftOpen(alert);
            if (answers.empty())
                return;
            auto answer = answers.front();
            answers.erase(answers.begin());
            QTimer::singleShot(0, &alert, [&alert, answer] {
                const int button = answer(alert);
                if (button >= 0)
                    alert.pressButton(button);
            });
        });
        document = std::make_shared<ProjectDocument>();
        // The save helpers return a value that is false on success, hence ASSERT_FALSE. The
        // project needs its place on disk here because savedTimeline and the playlist test read
        // files below fileUrl.
        ASSERT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))));
        document->makeWindowControllers();
        document->showWindows();
        ASSERT_TRUE(waitUntil([&] { return window() && window()->isVisible(); }));

        const QString video = folder.filePath(QStringLiteral("match.mp4"));
        ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(10, QSize(320, 240)), video));
        bool imported = false;
        // Failure can show in two places: in the return value at once, or in the callback later.
        // The callback writes to the local `imported`, and the wait below needs both that flag and
        // a known video length. The bound of 9.9 admits a 10-second video that reports slightly
        // less than 10.
        ASSERT_FALSE(AddVideoFiles::importVideoFile(
            *document, video, AddVideoFiles::Mode::newAngle, [&](bool success, const std::optional<DocumentFailure>&) {
                EXPECT_TRUE(success);
                imported = true;
            }));
        ASSERT_TRUE(waitUntil([&] { return imported && document->mainVideo()->maxVideoTime() > 9.9; }));

        Timeline& timeline = *document->timeline();
        auto goal = timeline.addRow(QStringLiteral("Goal"), Qt::red, false);
        auto first = goal->addHighlight(std::make_shared<Highlight>(goal, 0.2, 0.6));
        first->addEvent(QStringLiteral("Left"));
        first->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 0.4);
        first->editComment(QStringLiteral("header"));
        goal->addHighlight(std::make_shared<Highlight>(goal, 1.0, 1.4));
        auto shot = timeline.addRow(QStringLiteral("Shot"), Qt::blue, false);
        shot->addHighlight(std::make_shared<Highlight>(shot, 0.8, 1.1));
        timeline.addRow(QStringLiteral("Empty"), Qt::gray, false);
        timeline.addGlobalMarker(QStringLiteral("Kick-off"), 0.5);
        // Building the timeline must not count as something to undo: the tests take the first
        // entry on the stack to be their own command.
        document->undoManager()->removeAllActions();
        spinEventLoop(20);
    }

    void TearDown() override
    {
        // The responder captures this fixture, so it goes first and an alert raised while closing
        // no longer reaches it. The event loop turns before and after the reset so that queued
        // work and deferred deletions run, and the standard defaults come back only once the
        // document is released.
        SkinnedAlert::setTestResponder({});
        if (document && !document->isClosing())
            document->close();
        spinEventLoop(20);
        document.reset();
        spinEventLoop(20);
        UserDefaults::setStandardForTesting(nullptr);
    }

    // Null until the window controllers exist. window() passes that null on, which lets SetUp poll
    // it, while tools() and menuItem() dereference at once and so can be used only after SetUp has
    // seen the window.
    MainWindowController* controller() const { return SkinnedProjectWindows::mainWindowController(*document); }
    QMainWindow* window() const { return controller() ? controller()->mainWindow() : nullptr; }
    ToolView* tools() const
    {
        return qobject_cast<ToolView*>(controller()->contentViewController()->toolPane()->toolView());
    }
    QAction* menuItem(const QString& name) const { return window()->menuBar()->findChild<QAction*>(name); }
    Timeline& timeline() const { return *document->timeline(); }
    // Dereferences the lookup without a test, so the name must belong to a row that exists at that
    // moment. The same holds for highlight(), whose index counts within the row: "Goal" 0 is
    // 0.2–0.6 and "Goal" 1 is 1.0–1.4.
    Row& row(const char* name) const { return *timeline().rowNamed(QString::fromLatin1(name)); }
    Highlight& highlight(const char* rowName, std::size_t index) const { return *row(rowName).highlights().at(index); }

    QByteArray savedTimeline()
    {
        // Reading the content has a side effect: it saves the document. The pending writes must
        // finish before the file is opened, or the bytes could be those of the save before. A
        // `"fileVersion":12` comes back as `"fileVersion":N`, so two saves of equal content
        // compare equal.
        EXPECT_FALSE(projecttest::save(*document));
        document->waitForPendingWrites();
        QFile file(QDir(document->fileUrl()).filePath(QStringLiteral("timeline.json")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        // Every save counts itself in "fileVersion"; the rest of the file is the content.
        return QString::fromUtf8(file.readAll())
            .replace(QRegularExpression(QStringLiteral("\"fileVersion\":[0-9]+")), QStringLiteral("\"fileVersion\":N"))
            .toUtf8();
    }

    // Presses the first button, whatever its title is.
    static int yes(SkinnedAlert&) { return 0; }
};

// Equal bytes, or the place where they part.
::testing::AssertionResult sameBytes(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return ::testing::AssertionSuccess();
    // Ends at the first differing byte, or at the shorter length if one array begins with the
    // other. The message shows 160 bytes from 60 before that place: a difference at 200 prints
    // bytes 140 to 299, and one at 20 prints from 0.
    qsizetype at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return ::testing::AssertionFailure() << "differ at " << at << ": "
                                         << a.mid(std::max<qsizetype>(0, at - 60), 160).toStdString()
                                         << "\n  vs: " << b.mid(std::max<qsizetype>(0, at - 60), 160).toStdString();
}

// Sets the text of the alert's fields in order.
std::function<int(SkinnedAlert&)> typing(QStringList texts, int button = 0)
{
    // The texts are captured by value because the answer runs long after this call has returned.
    // An alert with a multi-line area takes just the first text. Otherwise the line edits are
    // filled in the order findChildren gives, and surplus fields or texts are left alone.
    return [texts, button](SkinnedAlert& alert) {
        if (auto* area = alert.findChild<QPlainTextEdit*>()) {
            area->setPlainText(texts.value(0));
        } else {
            const auto fields = alert.findChildren<QLineEdit*>();
            for (int index = 0; index < fields.size() && index < texts.size(); ++index)
                fields[index]->setText(texts[index]);
        }
        return button;
    };
}

// The cases share one timeline. Each ends by undoing its command, so the next starts from the
// fixture's content with an empty undo stack.
TEST_F(TimelineCommands, everyCommandIsOneUndoStepThatUndoAndRedoGiveBackByteForByte)
{
    // `item` is the action's object name, or "sortMenu:N" for the action at position N of the sort
    // menu. The number of `answers` is also the number of alerts the command must raise, so an
    // empty list asserts that it asks nothing.
    struct Case {
        const char* item;
        std::function<void()> select;
        std::vector<std::function<int(SkinnedAlert&)>> answers;
        QString undoName;
    };
    // The `select` functions look their rows and highlights up when they run, not when this table
    // is built, so undo and redo in earlier cases cannot leave them with stale objects.
    const std::vector<Case> cases = {
        { "sortMenu:2", [] {}, {}, QStringLiteral("sorting rows") },
        { "timelineMoveHighlightsLeft", [&] { highlight("Goal", 1).selected = true; }, {},
            QStringLiteral("move highlights") },
        { "timelineMoveHighlightsRight", [] {}, {}, QStringLiteral("move highlights") },
        { "timelineMoveHighlights", [&] { timeline().globalMarkers().front()->selected = true; },
            { [](SkinnedAlert& alert) {
                // Called only for the text it sets; its result is dropped. The 0 returned below
                // makes the move, the dialog stays open, and the timer then presses button 1 to
                // close it. That is two presses in one alert, so one answer covers it.
                typing({ QStringLiteral("0.25") }, 0)(alert);
                QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(1); });
                return 0;
            } },
            QStringLiteral("move highlights") },
        { "timelineMoveToPlayhead", [&] { document->mainVideo()->moveToTime(3.0, false); }, { yes },
            QStringLiteral("move highlights") },
        { "timelineGrowShrinkHighlights", [] {}, { typing({ QStringLiteral("0.1"), QStringLiteral("0.3") }) },
            QStringLiteral("grow/shrink highlights") },
        { "timelineCombineHighlightsToNewRow", [&] { row("Goal").selected = true; },
            { typing({ QStringLiteral("Combined") }) }, QStringLiteral("add highlight") },
        { "removeEmptyRows", [] {}, {}, QStringLiteral("remove empty rows") },
        { "removeAllEvents", [] {}, { yes }, QStringLiteral("remove all events") },
        { "removeAllGlobals", [] {}, { yes }, QStringLiteral("remove all global markers") },
        { "removeAllRows", [] {}, { yes }, QStringLiteral("remove all rows") },
        { "cleanTimeline", [] {}, { yes }, QStringLiteral("clean timeline") },
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.item);
        timeline().deselectAll();
        const QByteArray before = savedTimeline();
        // The description can be polled without saving, so it serves to notice the change, while
        // the saved bytes serve for the exact comparison.
        const QString shapeBefore = projecttest::describe(timeline());
        each.select();
        alerts.clear();
        answers = each.answers;
        const QString name = QString::fromLatin1(each.item);
        // "sortMenu:" has nine characters, so mid(9) of "sortMenu:2" leaves "2", the third action
        // of the menu.
        if (name.startsWith(QStringLiteral("sortMenu:"))) {
            auto* sort = window()->menuBar()->findChild<QMenu*>(QStringLiteral("sortMenu"));
            sort->actions().at(name.mid(9).toInt())->trigger();
        } else {
            ASSERT_NE(menuItem(name), nullptr);
            menuItem(name)->trigger();
        }
        // Commands that ask first change the timeline from the event loop, after trigger() has
        // returned. A command that changes nothing fails here. The further 50 ms give a surplus
        // alert time to appear before the count.
        ASSERT_TRUE(waitUntil([&] { return projecttest::describe(timeline()) != shapeBefore; }));
        spinEventLoop(50);
        EXPECT_EQ(int(alerts.size()), int(each.answers.size())) << alerts.join(" | ").toStdString();
        UndoManager& undo = *document->undoManager();
        EXPECT_EQ(undo.undoActionName(), each.undoName);
        // Both snapshots are taken with nothing selected, so the selection made for the command
        // cannot be the difference between them.
        timeline().deselectAll();
        const QByteArray after = savedTimeline();
        EXPECT_NE(after, before);
        undo.undo();
        EXPECT_TRUE(sameBytes(savedTimeline(), before));
        undo.redo();
        EXPECT_TRUE(sameBytes(savedTimeline(), after));
        // The second undo puts the timeline back for the next case. As the stack was empty before
        // the command, anything left to undo now means that the command registered more than one
        // step.
        undo.undo();
        EXPECT_EQ(projecttest::describe(timeline()), shapeBefore);
        EXPECT_FALSE(undo.canUndo()) << "more than one step";
        // Keeps the order chosen by the sort case from carrying over to the cases after it.
        document->setSorting(TimelineSorting::manual);
    }
}

TEST_F(TimelineCommands, movesStopAtTheStartAndTheEndOfTheVideo)
{
    // The selected highlight and marker: 0.2 is as far left as they go.
    highlight("Goal", 0).selected = true;
    timeline().globalMarkers().front()->selected = true;
    // The highlight starts at 0.2 and the marker stands at 0.5. The earliest of them limits the
    // whole move, so -5 becomes -0.2 and the marker goes to 0.3, keeping its distance. The next
    // call finds the highlight at 0 and moves nothing.
    EXPECT_DOUBLE_EQ(document->moveHighlightsWithinVideo(-5), -0.2);
    EXPECT_EQ(highlight("Goal", 0).start(), 0.0);
    EXPECT_DOUBLE_EQ(timeline().globalMarkers().front()->time, 0.3);
    EXPECT_EQ(document->moveHighlightsWithinVideo(-1), 0.0);
    EXPECT_EQ(document->undoManager()->undoActionName(), QStringLiteral("move highlights"));

    // Nothing selected: everything moves, up to the end of the video for the latest end.
    timeline().deselectAll();
    const double end = document->mainVideo()->maxVideoTime();
    const double moved = document->moveHighlightsWithinVideo(100);
    // The latest end is still 1.4, of the second "Goal" highlight, so with a video of exactly 10
    // seconds the move is 8.6. The first highlight, by now at 0, then starts at 8.6.
    EXPECT_DOUBLE_EQ(moved, end - 1.4);
    EXPECT_DOUBLE_EQ(highlight("Goal", 1).end(), end);
    EXPECT_DOUBLE_EQ(highlight("Goal", 0).start(), moved);
    // The timed event went from 0.4 to 0.2 with the first move and shifts again with this one. A
    // time that is not set reads as -1 and fails the comparison.
    EXPECT_DOUBLE_EQ(highlight("Goal", 0).events().back()->time().value_or(-1), 0.2 + moved);

    // The dialog's text: each Adjust moves again, "1,5" is no number; the dialog says where moves stop.
    document->undoManager()->removeAllActions();
    timeline().deselectAll();
    highlight("Shot", 0).selected = true;
    const double start = highlight("Shot", 0).start();
    // The returned button makes the first move; each later press waits for the previous move's undo step to close,
    // as clicks come: timers alone may all fire in one turn of a busy machine's event loop and make one step of two.
    answers = { [this, start](SkinnedAlert& alert) {
        typing({ QStringLiteral("-0.25") })(alert);
        auto* poll = new QTimer(&alert);
        // The stage is kept in the lambda and goes up before each press, so a later tick cannot
        // repeat that press. Stage 0 waits for -0.25 and presses again, stage 1 waits for -0.5 and
        // tries "1,5", stage 2 closes the dialog. The timer is a child of the alert and ends with
        // it.
        QObject::connect(poll, &QTimer::timeout, &alert, [this, start, &alert, stage = 0]() mutable {
            if (document->undoManager()->groupingLevel() != 0)
                return;
            const double now = highlight("Shot", 0).start();
            if (stage == 0 && std::abs(now - (start - 0.25)) < 1e-9) {
                stage = 1;
                alert.pressButton(0);
            } else if (stage == 1 && std::abs(now - (start - 0.5)) < 1e-9) {
                stage = 2;
                typing({ QStringLiteral("1,5") })(alert);
                alert.pressButton(0);
            } else if (stage == 2) {
                stage = 3;
                alert.pressButton(1);
            }
        });
        poll->start(5);
        return 0;
    } };
    menuItem(QStringLiteral("timelineMoveHighlights"))->trigger();
    // The dialog has to be gone and the answer taken as well: the position alone is right as soon
    // as the second move is made, before "1,5" has been tried.
    ASSERT_TRUE(waitUntil([&] {
        return alerts.size() == 1 && !SkinnedAlert::attachedSheet(window()) && answers.empty()
            && std::abs(highlight("Shot", 0).start() - (start - 0.5)) < 1e-9;
    }));
    spinEventLoop(100);
    EXPECT_TRUE(alerts.front().contains(QStringLiteral("a move goes no further than that")));
    EXPECT_NEAR(highlight("Shot", 0).start(), start - 0.5, 1e-9);
    // One undo takes back 0.25 and not 0.5, so each press was a step of its own. The remembered
    // value is still -0.25, so "1,5" was not stored.
    document->undoManager()->undo();
    EXPECT_NEAR(highlight("Shot", 0).start(), start - 0.25, 1e-9);
    EXPECT_DOUBLE_EQ(
        Preferences::getDouble(QString::fromLatin1(P::Timeline::timelineMoveHighlightsSecondsLastUsed), 0), -0.25);
}

TEST_F(TimelineCommands, addingToAPlaylistWritesItsFileAndShowsTheItemInTheOutline)
{
    // Without playlists the name is asked first; the new playlist gets its file and a selected tab.
    highlight("Goal", 0).selected = true;
    answers = { typing({ QStringLiteral("Attack") }) };
    menuItem(QStringLiteral("addSelectedToPlaylist"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->playlists().size() == 1; }));
    const auto playlist = document->playlists().front();
    EXPECT_EQ(playlist->name(), QStringLiteral("Attack"));
    ASSERT_TRUE(waitUntil([&] { return tools()->indexOfPlaylist(playlist) >= 0; }));
    ASSERT_TRUE(waitUntil([&] { return document->currentSelectedPlaylist() == playlist; }));
    EXPECT_EQ(UserNotifications::lastTitle(), QStringLiteral("Added 1 items to Attack"));

    // A marker and a highlight into the selected playlist: the times are asked for, the file and the outline follow.
    timeline().deselectAll();
    highlight("Shot", 0).selected = true;
    timeline().globalMarkers().front()->selected = true;
    answers = { typing({ QStringLiteral("2"), QStringLiteral("3") }) };
    controller()->toolbarItem(QStringLiteral("addToPlaylistToolbarItem"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == 3; }));
    EXPECT_TRUE(alerts.back().startsWith(QStringLiteral("Please fill in the time before and after")));
    EXPECT_EQ(UserNotifications::lastTitle(), QStringLiteral("Added 2 items to Attack"));
    // The marker stands at 0.5 and the answers were 2 before and 3 after. 0.5 - 2 would be -1.5,
    // so the item starts at 0, and it ends at 0.5 + 3 = 3.5.
    const auto marker = playlist->highlights().back();
    EXPECT_DOUBLE_EQ(marker->start(), 0.0);
    EXPECT_DOUBLE_EQ(marker->end(), 3.5);
    // The item carries the project's layout; the timeline's highlight keeps none of its own.
    EXPECT_EQ(playlist->highlights()[1]->angleLayout(), document->currentAngleLayout());
    EXPECT_EQ(highlight("Shot", 0).pinnedAngleLayout(), nullptr);

    const QString file = QDir(document->fileUrl()).filePath(QStringLiteral("playlists/") + playlist->filename);
    // The file is written some time after the model changes, so each poll first waits for the
    // pending writes and then reads the JSON again.
    ASSERT_TRUE(waitUntil([&] {
        document->waitForPendingWrites();
        return projecttest::readJson(file).value(QStringLiteral("highlights")).toArray().size() == 3;
    }));
    ToolViewPlaylistViewController* tab = tools()->playlistTab(tools()->indexOfPlaylist(playlist));
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(waitUntil([&] { return tab->outlineView()->model()->rowCount() == 3; }));
}

TEST_F(TimelineCommands, aCommentGoesToTheSelectedHighlightAndPlaylistItemsAfterOneQuestion)
{
    auto playlist = document->createPlaylist(QStringLiteral("Review"));
    ASSERT_NE(playlist, nullptr);
    // The items come from the two highlights that are not selected later, so the comment has three
    // separate targets: "Goal" 0 in the timeline and two items in the playlist.
    for (const auto& source : { row("Goal").highlights()[1], row("Shot").highlights()[0] })
        playlist->addHighlights(playlist->makeItemFromHighlight(*source));
    document->showPlaylistTab(playlist, true);
    ASSERT_TRUE(waitUntil([&] { return tools()->indexOfPlaylist(playlist) >= 0; }));
    ToolViewPlaylistViewController* tab = tools()->playlistTab(tools()->indexOfPlaylist(playlist));
    ASSERT_TRUE(waitUntil([&] { return tab->outlineView()->model()->rowCount() == 2; }));
    ASSERT_TRUE(waitUntil([&] { return tools()->tabView()->currentWidget() == tab; }));
    tab->outlineView()->selectAll();
    highlight("Goal", 0).selected = true;

    answers = { yes, typing({ QStringLiteral("counter") }) };
    menuItem(QStringLiteral("editComment"))->trigger();
    // Waits for the timeline's highlight alone. The items are compared right after it, so the
    // command must have written them by then too.
    ASSERT_TRUE(waitUntil([&] { return highlight("Goal", 0).comment() == QStringLiteral("counter"); }));
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_TRUE(alerts[0].startsWith(QStringLiteral("You have selected more than 1 highlight")));
    for (const auto& item : playlist->highlights())
        EXPECT_EQ(item->comment(), QStringLiteral("counter"));

    // "Change start and end" with one playlist item selected and no highlight opens that item for resizing.
    timeline().deselectAll();
    // ClearAndSelect drops the selectAll from above, which leaves exactly one selected item.
    tab->outlineView()->selectionModel()->select(
        tab->outlineView()->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    menuItem(QStringLiteral("resizeSelectedHighlight"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().size() == 1; }));
    EXPECT_TRUE(document->subVideos().front()->resizing());
}

TEST_F(TimelineCommands, changeStartAndEndOpensTheOneHighlightInTheSubVideoWindowForResizing)
{
    highlight("Shot", 0).selected = true;
    menuItem(QStringLiteral("resizeSelectedHighlight"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().size() == 1; }));
    const auto& subVideo = document->subVideos().front();
    EXPECT_TRUE(subVideo->resizing());
    ASSERT_TRUE(subVideo->highlights());
    ASSERT_EQ(subVideo->highlights()->size(), 1u);
    EXPECT_DOUBLE_EQ(subVideo->highlights()->front()->start(), 0.8);
    // Alerts are not cleared after SetUp, so this covers the import of the video as well as the
    // command.
    EXPECT_TRUE(alerts.isEmpty());
}

TEST_F(TimelineCommands, theTitlesFollowTheSelectionAndTheDisplayItemsFollowTheirSettings)
{
    QMenu* menu = window()->menuBar()->findChild<QMenu*>(QStringLiteral("timelineMenu"));
    controller()->showMoveMenu();
    EXPECT_EQ(menuItem(QStringLiteral("timelineMoveHighlightsLeft"))->text(),
        QStringLiteral("Move all highlights/global markers left"));
    highlight("Goal", 0).selected = true;
    // Emitting the signal by hand brings the titles up to date without opening the menu on screen.
    emit menu->aboutToShow();
    EXPECT_EQ(menuItem(QStringLiteral("timelineMoveHighlightsLeft"))->text(),
        QStringLiteral("Move selected highlights/global markers left"));
    EXPECT_EQ(menuItem(QStringLiteral("removeAllEvents"))->text(),
        QStringLiteral("Remove all events in the selected highlights"));

    QAction* numbers = menuItem(QStringLiteral("timelineShowHighlightIndex"));
    ASSERT_NE(numbers, nullptr);
    EXPECT_TRUE(numbers->isChecked());
    // Both directions are tried: a changed preference unticks the item, and triggering the item
    // writes the preference. The fallback given to getBool is false, so the true read back must
    // come from the preference.
    Preferences::set(QString::fromLatin1(P::Timeline::timelineShowHighlightIndex), false);
    ASSERT_TRUE(waitUntil([&] { return !numbers->isChecked(); }));
    numbers->trigger();
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(P::Timeline::timelineShowHighlightIndex), false));
    EXPECT_TRUE(numbers->isChecked());
}

} // namespace
