/*
 * Drives playlists through a project's real window, from the start tab's command to what a
 * reopened package shows. Each test installs a responder that answers the application's alerts,
 * creates a saved project with shownNewProject, and waits until the tool pane has a tab with a
 * playlist. The longer test goes on to import a video, drop timeline highlights, reorder them,
 * save and reopen. The alert responder is shared by the whole process and captures locals of the
 * test, so it is replaced by an empty one at the end.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/PlaylistOutlineModel.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "scheme/ui/ToolView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/ToolViewController.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMainWindow>
#include <QMimeData>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using P = PreferenceIdentifier;

// One text per item, name and start together, so a single list comparison checks both content and
// order. A start of 1.0 is written as "1" and 0.6 as "0.6", giving "Attack 1" and "Corner 0.6".
QStringList itemNames(const Playlist& playlist)
{
    QStringList names;
    for (const auto& item : playlist.highlights())
        names << item->name() + QStringLiteral(" ") + QString::number(item->start());
    return names;
}

// The tool pane of a project's window, once it is there.
ToolView* toolView(ProjectDocument& document)
{
    // Each step may still be null while the window is being built, so callers can poll this with
    // waitUntil.
    auto* controller = SkinnedProjectWindows::mainWindowController(document);
    auto* content = controller ? controller->contentViewController() : nullptr;
    return content ? qobject_cast<ToolView*>(content->toolPane()->toolView()) : nullptr;
}

// A new project saved as `package` and shown in its window, with its tool pane; null when it could not be.
std::shared_ptr<ProjectDocument> shownNewProject(const QString& package)
{
    auto document = std::make_shared<ProjectDocument>();
    // saveAs returns a failure if there was one, so a value here means that the project was not
    // saved.
    if (projecttest::saveAs(*document, package).has_value())
        return nullptr;
    document->makeWindowControllers();
    document->showWindows();
    if (!waitUntil([&] { return toolView(*document) != nullptr; }))
        return nullptr;
    return document;
}

// A project with a generated video and three highlights on its timeline, in its real window: a new playlist, two
// highlights dragged in from the timeline with the timeline's own drag data, one moved in front, saved, reopened.
// With QUORLANE_SCREENSHOT_DIR set, the window is written there as "playlist-outline.png".
TEST(PlaylistEndToEnd, highlightsDraggedFromTheTimelineComeBackInTheirOrder)
{
    if (!MediaFixtures::ffmpegAvailable())
        GTEST_SKIP() << "the ffmpeg program is missing";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The import below reads no answer from the test about copying or moving; the preference is
    // set beforehand and removed again at the end.
    Preferences::set(QString::fromLatin1(P::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
    QStringList alerts;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        alerts << alert.text();
        // The button is pressed from the event loop, after the responder has returned. With the
        // alert as the timer's context, the press is dropped if the alert is destroyed first.
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    std::shared_ptr<ProjectDocument> document = shownNewProject(folder.filePath(QStringLiteral("Match.Qorlproject")));
    ASSERT_TRUE(document);
    // Both lambdas look through the variable `document` at each call, so after the reopening below
    // tools() finds the pane of the new window.
    const auto content = [&] { return SkinnedProjectWindows::mainWindowController(*document)->contentViewController(); };
    const auto tools = [&] { return toolView(*document); };
    QMainWindow* window = SkinnedProjectWindows::mainWindowController(*document)->mainWindow();
    window->resize(1400, 860);

    const QString video = folder.filePath(QStringLiteral("match.mp4"));
    ASSERT_TRUE(QFile::copy(MediaFixtures::indexedMp4(), video));
    bool imported = false;
    // The returned value only tells whether the import could not start; its outcome arrives in the
    // callback, hence the wait that follows.
    ASSERT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
        [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
    ASSERT_TRUE(waitUntil([&] { return imported; }));

    // Three tagged highlights: two attacks and a corner.
    auto timeline = document->timeline();
    auto attack = timeline->addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    auto corner = timeline->addRow(QStringLiteral("Corner"), QColor(60, 120, 220), false);
    std::vector<std::shared_ptr<Highlight>> tagged;
    // The highlights last half a second each: attacks at 0.2 to 0.7 and 1.0 to 1.5, the corner at
    // 0.6 to 1.1. In `tagged` they have the indexes 0, 1 and 2, which the selection below relies
    // on.
    for (const auto& [row, start] : { std::pair { attack, 0.2 }, std::pair { attack, 1.0 }, std::pair { corner, 0.6 } }) {
        auto added = row->addHighlight(std::make_shared<Highlight>(row, start, start + 0.5));
        ASSERT_TRUE(added);
        tagged.push_back(added);
    }
    document->refreshTimelineNow(true);

    // A new playlist from the start tab: the name question takes its proposal, "Playlist".
    tools()->splashNewPlaylist();
    ToolViewPlaylistViewController* tab = nullptr;
    // The tab is fetched anew in each round, because the playlist exists only after the name
    // question has been answered through the event loop.
    ASSERT_TRUE(waitUntil([&] {
        tab = tools()->playlistTab(tools()->tabView()->currentIndex());
        return tab && tab->playlist();
    }));
    const auto playlist = tab->playlist();
    EXPECT_EQ(tools()->currentSelectedPlaylist(), playlist);

    // The second attack and the corner selected in the timeline and dropped on the outline.
    auto* timelineView = content()->findChild<TimelineView*>();
    ASSERT_NE(timelineView, nullptr);
    ASSERT_EQ(timelineView->document(), document.get());
    tagged[1]->selected = true;
    tagged[2]->selected = true;
    // The test owns the drag data and must keep it until the drop is handled, since the three
    // events below carry just a pointer to it.
    std::unique_ptr<QMimeData> drag(timelineView->dragData());
    ASSERT_TRUE(drag);
    PlaylistOutlineView* outline = tab->outlineView();
    ASSERT_TRUE(waitUntil([&] { return outline->isVisible(); }));
    // Ten pixels above the lower edge of the viewport, where the new playlist has no row, so the
    // drop goes to the list as a whole. The height is read only once the outline is visible.
    const QPoint below(20, outline->viewport()->height() - 10);
    // Enter, move and drop follow each other as in a real drag. They go to the viewport, because
    // that is the widget on which an item view receives its drag events.
    QDragEnterEvent enter(below, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDragMoveEvent move(below, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline->viewport(), &move);
    EXPECT_TRUE(move.isAccepted());
    QDropEvent drop(below, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(outline->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The attack at 1.0 comes before the corner at 0.6: dropped items follow the order of the
    // rows, not their start times. The first attack was not selected and is absent.
    EXPECT_EQ(itemNames(*playlist), QStringList({ "Attack 1", "Corner 0.6" }));

    // The corner moved in front, as a drag inside the outline does.
    QMimeData reorder;
    // Item 1, the corner, is written to the drag data and dropped at index 0 without a parent
    // item, which puts it at the top of the list: "Attack 1", "Corner 0.6" becomes "Corner 0.6",
    // "Attack 1".
    ASSERT_TRUE(tab->writeItems({ playlist->highlights()[1] }, reorder));
    ASSERT_TRUE(tab->acceptDrop(reorder, outline, nullptr, 0, false));
    EXPECT_EQ(itemNames(*playlist), QStringList({ "Corner 0.6", "Attack 1" }));
    spinEventLoop(100);
    ASSERT_TRUE(waitUntil([&] { return outline->model()->rowCount() == 2; }));
    outline->selectionModel()->select(outline->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        spinEventLoop(500);
        QDir().mkpath(shots);
        EXPECT_TRUE(window->grab().save(QDir(shots).filePath(QStringLiteral("playlist-outline.png"))));
    }

    ASSERT_FALSE(projecttest::save(*document).has_value());
    // The path is read while the document still exists. The document is then closed and its
    // reference dropped before the package is opened again.
    const QString package = document->fileUrl();
    document->close();
    document.reset();
    spinEventLoop(50);

    projecttest::Opened opened = projecttest::open(package);
    ASSERT_TRUE(opened.document);
    document = opened.document;
    document->makeWindowControllers();
    document->showWindows();
    // `tab` still points into the closed window, so it is looked up again in the new one. The
    // outline's two rows are awaited too, as the view may fill later than the playlist.
    ASSERT_TRUE(waitUntil([&] {
        ToolView* view = tools();
        tab = view ? view->playlistTab(view->tabView()->currentIndex()) : nullptr;
        return tab && tab->playlist() && tab->outlineView()->model()->rowCount() == 2;
    }));
    EXPECT_EQ(tab->playlist()->name(), "Playlist");
    EXPECT_EQ(itemNames(*tab->playlist()), QStringList({ "Corner 0.6", "Attack 1" }));
    // The list has collected alerts since the start of the test, so this also shows that
    // importing, saving and reopening asked nothing further.
    EXPECT_TRUE(alerts.isEmpty() || alerts == QStringList { "Please fill in the name for the new playlist." })
        << alerts.join('\n').toStdString();

    document->close();
    spinEventLoop(20);
    document.reset();
    // The responder refers to `alerts`, which ends with this test, so it must not stay installed.
    SkinnedAlert::setTestResponder({});
    Preferences::remove(QString::fromLatin1(P::General::moveOrCopyVideo));
}

// A name typed into the new playlist's question, as the analyst types it at once, replaces the proposed "Playlist"
// instead of being added after it.
TEST(PlaylistEndToEnd, aNameTypedIntoTheQuestionReplacesTheProposal)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString proposed;
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        auto* field = alert.findChild<QLineEdit*>();
        // An alert without a text field is not the name question; it is neither typed into nor
        // answered here.
        if (!field)
            return;
        // The proposal has to be read before the typing, which overwrites it.
        proposed = field->text();
        // Keys go in at the cursor and replace just what is selected. If the proposal were not
        // selected when the question appears, the name would come out as "PlaylistTeam talk" or
        // similar.
        QTest::keyClicks(field, QStringLiteral("Team talk"));
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    std::shared_ptr<ProjectDocument> document = shownNewProject(folder.filePath(QStringLiteral("Match.Qorlproject")));
    ASSERT_TRUE(document);
    const auto tools = [&] { return toolView(*document); };

    tools()->splashNewPlaylist();
    ToolViewPlaylistViewController* tab = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        tab = tools()->playlistTab(tools()->tabView()->currentIndex());
        return tab && tab->playlist();
    }));
    EXPECT_EQ(proposed, "Playlist");
    // The typed name must reach both the playlist and the title of its tab.
    EXPECT_EQ(tab->playlist()->name().toStdString(), "Team talk");
    EXPECT_EQ(tools()->tabView()->tabText(tools()->tabView()->currentIndex()).toStdString(), "Team talk");

    document->close();
    spinEventLoop(20);
    document.reset();
    SkinnedAlert::setTestResponder({});
}

} // namespace
