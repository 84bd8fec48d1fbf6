/*
 * Checks the event viewer, a table that counts highlights by timeline row and event name, from the
 * project window and from its own toolbar. Both tests start from the same tagged project, whose
 * fixed set of tags decides the counts they expect. From there, one follows a cell click back to
 * the selection on the timeline, and the other follows selected cells into a sub-video and a
 * playlist. Much of this finishes in the event loop, so the tests wait for a visible result before
 * they take the next step.
 */
#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "playlist/Playlist.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/AddVideoFiles.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "scheme/ui/ToolView.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/common/TestSupport.h"
#include "tests/media/MediaFixtures.h"
#include "tests/project/ProjectPackageSupport.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EventViewerViewController.h"
#include "timeline/ui/EventViewerWindow.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QPainter>
#include <QTableView>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A saved project with its video in its real window and tagged highlights in three rows; `passes` gets the
// Attack highlights with a "Pass".
std::shared_ptr<ProjectDocument> taggedProject(QTemporaryDir& folder, std::vector<std::shared_ptr<Highlight>>& passes)
{
    // The checks here are EXPECTs because a fatal ASSERT can't be used in a function that returns
    // a value. Execution goes on after a failure, so callers test HasFailure() before they use the
    // project.
    const QString source = MediaFixtures::indexedMp4(16, QSize(320, 180));
    EXPECT_FALSE(source.isEmpty());
    Preferences::set(
        QString::fromLatin1(PreferenceIdentifier::General::moveOrCopyVideo), QStringLiteral("Copy video to project"));
    auto document = std::make_shared<ProjectDocument>();
    EXPECT_FALSE(projecttest::saveAs(*document, folder.filePath(QStringLiteral("Match.Qorlproject"))).has_value());
    document->makeWindowControllers();
    document->showWindows();
    const QString video = folder.filePath(QStringLiteral("match.mp4"));
    EXPECT_TRUE(QFile::copy(source, video));
    std::optional<bool> imported;
    // An empty return means the import could start; its outcome comes through the callback. The
    // callback writes to a local by reference, so the wait below also keeps that local alive until
    // it has been called.
    EXPECT_FALSE(AddVideoFiles::importVideoFile(*document, video, AddVideoFiles::Mode::newAngle,
        [&](bool success, const std::optional<DocumentFailure>&) { imported = success; }));
    EXPECT_TRUE(waitUntil([&] { return imported.has_value(); }));
    EXPECT_TRUE(imported.value_or(false));
    struct Tag {
        const char* row;
        double start;
        QStringList events;
    };
    // The tests depend on these numbers. Attack has "Pass" three times (0.5, 3 and 6 s) and
    // Defence has "Tackle" twice (1 and 4.5 s). The Defence highlight at 4.5 s also has a "Pass",
    // which must not count towards Attack. The last highlight ends at 13.5 s, inside the 16-second
    // video.
    const Tag tags[] = { { "Attack", 0.5, { "Pass", "Shot" } }, { "Attack", 3, { "Pass" } },
        { "Attack", 6, { "Pass", "Cross" } }, { "Attack", 10, { "Shot" } }, { "Defence", 1, { "Tackle" } },
        { "Defence", 4.5, { "Tackle", "Pass" } }, { "Defence", 8, { "Interception" } },
        { "Set pieces", 2, { "Corner", "Shot" } }, { "Set pieces", 12, { "Free kick" } } };
    const QColor colours[] = { QColor(200, 60, 60), QColor(60, 110, 200), QColor(240, 200, 80) };
    for (const Tag& tag : tags) {
        const QString name = QString::fromLatin1(tag.row);
        auto row = document->timeline()->rowNamed(name);
        // The colour index is the number of rows so far, 0 to 2 for the three names above. A
        // fourth row name in the tags needs a fourth colour.
        if (!row)
            row = document->timeline()->addRow(name, colours[document->timeline()->storedRows().size()], false);
        auto added = row->addHighlight(std::make_shared<Highlight>(row, tag.start, tag.start + 1.5));
        for (const QString& event : tag.events)
            added->addEvent(event);
        if (name == QLatin1String("Attack") && tag.events.contains(QStringLiteral("Pass")))
            passes.push_back(added);
    }
    document->refreshTimelineNow(true);
    return document;
}

// Finds a column by its header, so the tests don't depend on the order in which events become
// columns. Gives the first match, or -1, which callers must rule out before they use it as an
// index.
int columnTitled(const QAbstractItemModel& model, const QString& title)
{
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.headerData(column, Qt::Horizontal).toString() == title)
            return column;
    }
    return -1;
}

} // namespace

// A saved project with its video in its real window: the toolbar's event viewer counts its rows, and a click on a
// count selects those highlights on the timeline. With QUORLANE_SCREENSHOT_DIR set, the project window and the
// viewer are written there side by side as "event-viewer.png".
TEST(EventViewerEndToEnd, theToolbarOpensTheViewerAndACountSelectsItsHighlightsOnTheTimeline)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    std::vector<std::shared_ptr<Highlight>> passes;
    const auto document = taggedProject(folder, passes);
    // Covers the helper's non-fatal failures too, which HasFatalFailure() would miss.
    ASSERT_FALSE(HasFailure());

    QMainWindow* window = nullptr;
    // Other top-level widgets may exist, so the project window is known by being a visible main
    // window that holds the viewer's action.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* main = qobject_cast<QMainWindow*>(widget);
            main && main->isVisible() && main->findChild<QAction*>("timelineEventViewer"))
            window = main;
    }
    ASSERT_NE(window, nullptr);
    window->findChild<QAction*>("timelineEventViewer")->trigger();
    ASSERT_EQ(document->eventViewers().size(), 1u);
    auto* viewer = static_cast<EventViewerWindow*>(document->eventViewers().items()[0].get());
    EventViewerViewController* content = viewer->viewController();
    // The viewer's content may not be there yet when the action returns, and the click below needs
    // a visible table.
    ASSERT_TRUE(waitUntil([&] { return content->eventViewer() != nullptr && content->dataTable()->isVisible(); }));

    // Attack × Pass, clicked as the analyst would.
    QTableView* data = content->dataTable();
    const auto* model = data->model();
    int passColumn = -1;
    for (int column = 0; column < model->columnCount(); ++column) {
        if (model->headerData(column, Qt::Horizontal).toString() == QLatin1String("Pass"))
            passColumn = column;
    }
    ASSERT_GE(passColumn, 0);
    // Row 0 is Attack, the first row added to the timeline.
    EXPECT_EQ(model->data(model->index(0, passColumn)).toString(), "3");
    spinEventLoop(100);
    const QRect cell = data->visualRect(model->index(0, passColumn));
    // Sent to the viewport, because visualRect() gives viewport coordinates; the table's own
    // origin is offset by its headers.
    QTest::mouseClick(data->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    for (const auto& pass : passes)
        EXPECT_TRUE(pass->selected);
    // With each pass known to be selected, an equal count proves that nothing else is, such as the
    // "Pass" in Defence.
    EXPECT_EQ(document->timeline()->selectedHighlights().size(), passes.size());

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        viewer->window()->resize(560, 420);
        spinEventLoop(400);
        const QPixmap project = window->grab();
        const QPixmap table = viewer->window()->grab();
        // As wide as both pictures plus a 16-pixel gap, and as high as the taller one; the fill
        // shows wherever neither picture reaches.
        QPixmap both(project.width() + table.width() + 16, std::max(project.height(), table.height()));
        both.fill(QColor(40, 40, 40));
        QPainter painter(&both);
        painter.drawPixmap(0, 0, project);
        painter.drawPixmap(project.width() + 16, 0, table);
        // Painting has to end before the pixmap is saved, while the painter is still in scope.
        painter.end();
        QDir().mkpath(shots);
        EXPECT_TRUE(both.save(QDir(shots).filePath("event-viewer.png")));
    }
    document->close();
    spinEventLoop(50);
}

// The viewer window's toolbar: the selected cells play in a sub-video window, their highlights go into the
// project's selected playlist (its outline shows them). With QUORLANE_SCREENSHOT_DIR set, the window with its
// toolbar is written there as "event-viewer-window.png".
TEST(EventViewerEndToEnd, theWindowsToolbarPlaysTheSelectedCellsAndAddsThemToThePlaylist)
{
    SKIP_WITHOUT_FFMPEG();
    QTemporaryDir folder;
    std::vector<std::shared_ptr<Highlight>> passes;
    const auto document = taggedProject(folder, passes);
    ASSERT_FALSE(HasFailure());
    const auto playlist = document->createPlaylist(QStringLiteral("Review"));
    ASSERT_NE(playlist, nullptr);
    document->showPlaylistTab(playlist, true);
    // The toolbar adds to the project's selected playlist, so the new one must be current before
    // that button is used.
    ASSERT_TRUE(waitUntil([&] { return document->currentSelectedPlaylist() == playlist; }));

    document->displayEventViewerWindow();
    ASSERT_EQ(document->eventViewers().size(), 1u);
    auto* viewer = static_cast<EventViewerWindow*>(document->eventViewers().items()[0].get());
    EventViewerViewController* content = viewer->viewController();
    ASSERT_TRUE(waitUntil([&] { return content->eventViewer() != nullptr && content->dataTable()->isVisible(); }));
    const int pass = columnTitled(*content->dataTable()->model(), QStringLiteral("Pass"));
    const int tackle = columnTitled(*content->dataTable()->model(), QStringLiteral("Tackle"));
    ASSERT_GE(pass, 0);
    ASSERT_GE(tackle, 0);
    content->clickCell(pass, 0);
    // The column comes first, then the row: Defence is row 1. This cell joins the Attack cell
    // already selected, which is why both are expected in the results below.
    content->selectCell(tackle, 1, true);
    const auto toolbarItem = [&](const char* name) {
        for (QAction* action : viewer->toolbar()->actions()) {
            if (action->objectName() == QLatin1String(name))
                return action;
        }
        // The cast gives both returns the type QAction*, without which the lambda's return type
        // can't be deduced. A name that isn't on the toolbar yields null, and the calls below use
        // the result directly.
        return static_cast<QAction*>(nullptr);
    };

    toolbarItem("playButton")->trigger();
    ASSERT_TRUE(waitUntil([&] { return document->subVideos().size() == 1; }));
    const auto& subVideo = document->subVideos().front();
    ASSERT_TRUE(subVideo->highlights());
    // 3 + 2 = 5, as the two cells have no highlight in common.
    EXPECT_EQ(subVideo->highlights()->size(), passes.size() + 2) << "three passes and two tackles";
    EXPECT_FALSE(subVideo->resizing());

    toolbarItem("addToPlaylist")->trigger();
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == passes.size() + 2; }));
    auto* main = SkinnedProjectWindows::mainWindowController(*document);
    ASSERT_NE(main, nullptr);
    auto* tools = qobject_cast<ToolView*>(main->contentViewController()->toolPane()->toolView());
    ASSERT_NE(tools, nullptr);
    ToolViewPlaylistViewController* tab = tools->playlistTab(tools->indexOfPlaylist(playlist));
    ASSERT_NE(tab, nullptr);
    // The playlist itself is already filled at this point; this waits for its outline to list the
    // same five highlights.
    ASSERT_TRUE(waitUntil([&] { return tab->outlineView()->model()->rowCount() == int(passes.size()) + 2; }));

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        viewer->window()->resize(620, 420);
        viewer->window()->raise();
        spinEventLoop(400);
        QDir().mkpath(shots);
        EXPECT_TRUE(viewer->window()->grab().save(QDir(shots).filePath("event-viewer-window.png")));
    }
    document->close();
    spinEventLoop(50);
}
