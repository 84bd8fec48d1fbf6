/*
 * Drives the global search window over project packages written to a temporary folder, from the
 * query to what can be done with the hits. A search runs behind the event loop, so a test starts
 * it, waits until the engine is idle and then reads the outline, whose levels are project,
 * timeline and then markers and highlights. The first tests cover results, settings, refusals and
 * drags on small written packages. The later ones save a real document with video, then play its
 * found highlights or cut them into a stand-alone playlist, and check when the project read for
 * that is released.
 */
#include "timeline/ui/GlobalSearchWindow.h"

#include "app/QorlDocumentController.h"
#include "platform/DocumentController.h"
#include "platform/DragType.h"
#include "platform/UserDefaults.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/GlobalSearchEngine.h"
#include "project/PlaylistDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "tests/app/SubVideoWindowFixture.h"
#include "tests/common/AlertAnswerer.h"
#include "tests/common/TestSupport.h"
#include "tests/project/GlobalSearchSupport.h"
#include "widgets/SkinnedAlert.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QDataStream>
#include <QMimeData>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace globalsearchtest;

namespace {

using Global = PreferenceIdentifier::SearchReplace::Global;

// Swaps the standard user defaults for a store kept in the temporary folder, so settings changed
// by one test reach neither the next test nor the user's own. TearDown takes the store away while
// the folder still exists, since fixture members are destroyed after it.
struct GlobalSearchWindowTest : ::testing::Test {
    QTemporaryDir folder;

    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        UserDefaults::setStandardForTesting(
            std::make_shared<UserDefaults>(folder.filePath(QStringLiteral(".defaults"))));
        Preferences::registerDefaults();
    }
    void TearDown() override { UserDefaults::setStandardForTesting(nullptr); }
};

} // namespace

// Three projects, one of them damaged, in a folder and a sub-folder: the outline shows each project's state, its
// timelines with their counts, and the markers above the highlights. With QUORLANE_SCREENSHOT_DIR set, the window
// is written there as "global-search.png".
TEST_F(GlobalSearchWindowTest, listsEveryProjectWithItsTimelinesAndHitsAndKeepsItsSettings)
{
    writePackage(folder.filePath(QStringLiteral("Cup final.Qorlproject")),
        { { QStringLiteral("first half"), matchTimeline() }, { QStringLiteral("second half"), matchTimeline() } });
    writePackage(folder.filePath(QStringLiteral("Season/League week 3.Qorlproject")),
        { { QStringLiteral("timeline"), matchTimeline() } });
    // An empty folder with a project's suffix is enough to stand for a damaged project: it must
    // still get a line of its own, with the reason.
    QDir().mkpath(folder.filePath(QStringLiteral("Season/Torn.Qorlproject")));
    // The folder to search is given through the settings alone, and before the window is made;
    // setFolder is not called in this test, so finding the projects shows that the window picked
    // it up.
    Preferences::set(QString::fromLatin1(Global::GlobalSearchReplaceLastPath), folder.path());
    Preferences::set(QString::fromLatin1(Global::GlobalSearchReplaceIncludeSubFolders), true);

    GlobalSearchWindow window;
    window.show();
    EXPECT_TRUE(window.includeSubFolders()->isChecked());
    auto* comments = window.findChild<QCheckBox*>(QStringLiteral("highlightComments"));
    ASSERT_NE(comments, nullptr);
    EXPECT_FALSE(comments->isChecked());
    comments->click();
    // The fallback passed is the opposite of the value expected, so a setting that was never
    // stored fails the check. This one is stored at the click, without closing the window.
    EXPECT_TRUE(Preferences::getBool(QString::fromLatin1(Global::GlobalSearchReplaceSearchComments), false));

    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    // search() returns while the engine is still at work, and meanwhile the button offers to stop
    // it.
    EXPECT_EQ(window.searchButton()->text(), "Stop");
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    EXPECT_EQ(window.searchButton()->text(), "Search");
    EXPECT_FALSE(window.progressBar()->isVisible());

    QTreeWidget* outline = window.outline();
    ASSERT_EQ(outline->topLevelItemCount(), 3);
    EXPECT_EQ(outline->topLevelItem(0)->text(0), "Cup final");
    EXPECT_EQ(outline->topLevelItem(1)->text(0), "League week 3");
    EXPECT_TRUE(outline->topLevelItem(2)->text(0).startsWith("Torn (“Torn.Qorlproject” has no project settings."));
    QTreeWidgetItem* half = outline->topLevelItem(0)->child(0);
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->text(0), "first half (1 global markers and 3 highlights found)");
    // One marker and three highlights, with the marker at index 0, so the highlights sit at 1 to
    // 3.
    ASSERT_EQ(half->childCount(), 4);
    EXPECT_EQ(half->child(0)->text(0), "Pass back");
    // A highlight's line is its time range, row name, matched event in brackets and comment: 0 to
    // 4 seconds on Attack, tagged Pass, with the comment "left foot".
    EXPECT_EQ(half->child(1)->text(0), "00:00:00.000-00:00:04.000 - Attack (Pass) left foot");
    // Here Pass is the row's own name. With no event in brackets and no comment, the line ends in
    // two blanks, which the comparison includes.
    EXPECT_EQ(half->child(3)->text(0), "00:00:30.000-00:00:34.000 - Pass  ");

    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        outline->expandAll();
        outline->setCurrentItem(half->child(1));
        // Lets the expanded outline be laid out and painted before the window is grabbed.
        spinEventLoop(300);
        QDir().mkpath(shots);
        EXPECT_TRUE(window.grab().save(QDir(shots).filePath("global-search.png")));
    }

    // Closing stores the folder and lets the results go.
    window.includeSubFolders()->setChecked(false);
    window.close();
    // Again the fallback is the opposite of what is expected, so this passes only if false was
    // really stored.
    EXPECT_FALSE(Preferences::getBool(QString::fromLatin1(Global::GlobalSearchReplaceIncludeSubFolders), true));
    EXPECT_EQ(Preferences::getString(QString::fromLatin1(Global::GlobalSearchReplaceLastPath), {}), folder.path());
    EXPECT_TRUE(window.engine()->projects().empty());
}

TEST_F(GlobalSearchWindowTest, anEmptyQueryOrAMissingFolderIsRefusedWithAMessage)
{
    AlertAnswerer answerer([](const QString&, const QStringList&) { return 0; });
    // The messages come up later, through the event loop, so both windows are kept until the wait
    // below has seen them instead of being destroyed at the end of their turn in the loop.
    std::vector<std::unique_ptr<GlobalSearchWindow>> windows;
    // The first pair has a good folder and an empty query, the second a good query and a folder
    // that does not exist. Each must be refused before the engine starts.
    for (const auto& [where, query] : { std::pair { folder.path(), QString() },
             std::pair { folder.filePath(QStringLiteral("missing")), QStringLiteral("Pass") } }) {
        auto& window = *windows.emplace_back(std::make_unique<GlobalSearchWindow>());
        window.show();
        window.setFolder(where);
        window.queryField()->setText(query);
        window.search();
        EXPECT_FALSE(window.engine()->isSearching());
        EXPECT_EQ(window.outline()->topLevelItemCount(), 0);
    }
    ASSERT_TRUE(waitUntil([&] { return answerer.texts.size() == 2; }));
    EXPECT_TRUE(answerer.texts[0].startsWith("Please make sure you provide a search string and a location"));
}

// Only the first dragged row counts: a highlight carries itself, a project all its found highlights, each with the
// project's package beside them; a marker is not dragged.
TEST_F(GlobalSearchWindowTest, aDraggedRowCarriesItsHighlightsAndTheirProject)
{
    const QString package = folder.filePath(QStringLiteral("Cup final.Qorlproject"));
    writePackage(package,
        { { QStringLiteral("first half"), matchTimeline() }, { QStringLiteral("second half"), matchTimeline() } });
    GlobalSearchWindow window;
    window.setFolder(folder.path());
    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    QTreeWidget* outline = window.outline();
    QTreeWidgetItem* project = outline->topLevelItem(0);
    ASSERT_NE(project, nullptr);
    QTreeWidgetItem* half = project->child(0);
    ASSERT_EQ(half->childCount(), 4);

    // mimeData() hands a new object to its caller, so it is wrapped at once. The result is null
    // when the row cannot be dragged.
    const auto drag = [&](QTreeWidgetItem* first, QTreeWidgetItem* second) {
        QModelIndexList indexes { outline->indexFromItem(first) };
        if (second)
            indexes << outline->indexFromItem(second);
        return std::unique_ptr<QMimeData>(outline->model()->mimeData(indexes));
    };
    // The highlight data begins with the number of items as a 32-bit value. Reading just that is
    // enough here; the highlights after it stay unread.
    const auto count = [](const QMimeData& data) {
        QDataStream stream(data.data(QString::fromLatin1(DragType::timelineHighlight)));
        quint32 items = 0;
        stream >> items;
        return items;
    };
    const auto one = drag(half->child(1), nullptr);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(count(*one), 1u);
    // The project travels as its package path in UTF-8, under a drag type of its own beside the
    // highlights.
    EXPECT_EQ(QString::fromUtf8(one->data(QString::fromLatin1(GlobalSearchWindow::highlightProjectDragType))), package);
    const auto all = drag(project, nullptr);
    ASSERT_NE(all, nullptr);
    // Two timelines with three found highlights each make 6; their markers are not counted.
    EXPECT_EQ(count(*all), 6u) << "three found highlights in each timeline";
    EXPECT_EQ(drag(half->child(0), nullptr), nullptr) << "a marker";
}

// Found highlights keep the times of their own project's video: a playlist of that project takes them as new items
// (the package reached by another spelling of its path too), one of another project or of none refuses them.
TEST_F(GlobalSearchWindowTest, foundHighlightsDropOnlyOntoAPlaylistOfTheirOwnProject)
{
    const QString package = folder.filePath(QStringLiteral("Cup final.Qorlproject"));
    writePackage(package, { { QStringLiteral("first half"), matchTimeline() } });
    const QString otherPackage = folder.filePath(QStringLiteral("Other/League.Qorlproject"));
    writePackage(otherPackage, { { QStringLiteral("timeline"), matchTimeline() } });
    GlobalSearchWindow window;
    window.setFolder(folder.path());
    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    QTreeWidgetItem* half = window.outline()->topLevelItem(0)->child(0);
    ASSERT_NE(half, nullptr);
    // Dragging the timeline's line takes its three found highlights together.
    const std::unique_ptr<QMimeData> dragged(
        window.outline()->model()->mimeData({ window.outline()->indexFromItem(half) }));
    ASSERT_NE(dragged, nullptr);

    const auto playlistOf = [](ProjectDocument& project) {
        return Playlist::initWithDocument(QStringLiteral("Clips.Qorlplaylist"), QStringLiteral("Clips"), &project);
    };
    // The projects are declared before the views and playlists that point to them, so they are
    // destroyed after them.
    ProjectDocument own;
    // The same package reached through a detour: "Other/.." leads back to the search folder.
    // Comparing the two paths as plain text would call them different and refuse the drop.
    own.setFileUrl(folder.filePath(QStringLiteral("Other/../Cup final.Qorlproject")));
    ProjectDocument other;
    other.setFileUrl(otherPackage);
    // Has no file URL at all, so there is nothing that could match the path carried by the drag.
    ProjectDocument unsaved;
    struct Case {
        const char* what;
        ProjectDocument* project;
        Qt::DropAction answer;
    };
    for (const Case& each : { Case { "its own project", &own, Qt::CopyAction },
             Case { "another project", &other, Qt::IgnoreAction },
             Case { "a project never saved", &unsaved, Qt::IgnoreAction } }) {
        SCOPED_TRACE(each.what);
        ToolViewPlaylistViewController view;
        view.loadViewIfNeeded();
        view.setPlaylist(playlistOf(*each.project));
        // Validation only answers which action a drop would have and the playlist is thrown away
        // after each case, so the real drop below starts with a fresh one.
        EXPECT_EQ(view.validateDrop(*dragged, window.outline(), nullptr, false, false), each.answer);
    }

    ToolViewPlaylistViewController view;
    view.loadViewIfNeeded();
    const auto clips = playlistOf(own);
    view.setPlaylist(clips);
    // No target item and the index -1 name no place in the list. The playlist is empty, so the new
    // items simply stand in the order in which they were found.
    ASSERT_TRUE(view.acceptDrop(*dragged, window.outline(), nullptr, -1, false));
    ASSERT_EQ(clips->highlights().size(), 3u);
    QStringList items;
    // Name, start, end and comment are joined into one text per item. Without a comment the text
    // ends in a blank, as in "Defence 20-24 ".
    for (const auto& item : clips->highlights())
        items << QStringLiteral("%1 %2-%3 %4").arg(item->name()).arg(item->start()).arg(item->end())
                     .arg(item->comment().value_or(QString()));
    EXPECT_EQ(items, (QStringList { "Attack 0-4 left foot", "Defence 20-24 ", "Pass 30-34 " }));
    EXPECT_EQ(clips->highlights()[1]->color(), QColor(20, 20, 200));
    // The items belong to the very project object of the playlist, although the drag named it by
    // another spelling of its path.
    EXPECT_EQ(clips->highlights().front()->document(), &own);
}

using GlobalSearchPlay = SubVideoWindows;

// A found highlight plays in a read-only sub-video window of its open project, which closes with the search window.
TEST_F(GlobalSearchPlay, aFoundHighlightPlaysFromItsOpenProject)
{
    // Of the three highlights added here, the last has no event and must not be found, which is
    // why the timeline shows two children below. The document has to be saved before the search,
    // as it is not yet registered with the document controller and its package is what the search
    // can reach.
    auto first = goal->addHighlight(std::make_shared<Highlight>(goal, 2, 5));
    first->addEvent(QStringLiteral("Pass"));
    shot->addHighlight(std::make_shared<Highlight>(shot, 8, 9))->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 8.5);
    shot->addHighlight(std::make_shared<Highlight>(shot, 11, 12));
    ASSERT_FALSE(projecttest::save(*document).has_value());

    GlobalSearchWindow window;
    window.show();
    window.setFolder(folder.path());
    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    QTreeWidget* outline = window.outline();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    QTreeWidgetItem* timeline = outline->topLevelItem(0)->child(0);
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->childCount(), 2);

    // The open project plays the one highlight chosen.
    DocumentController::shared().addDocument(document);
    // The outline is given both a selection and a current item, as a click by a user would do.
    timeline->child(0)->setSelected(true);
    outline->setCurrentItem(timeline->child(0));
    window.playVideo();
    // No wait is needed: the project is already open, so nothing has to be read first.
    ASSERT_EQ(window.subVideos().size(), 1u);
    auto played = window.subVideos().front();
    EXPECT_EQ(played->document(), document.get());
    EXPECT_TRUE(played->readOnly());
    // Two highlights were found but one was chosen, so the player gets just the one from 2 to 5.
    ASSERT_EQ(played->highlights()->size(), 1u);
    EXPECT_EQ(played->highlights()->front()->start(), 2);
    EXPECT_EQ(played->highlights()->front()->end(), 5);

    // A sub-video window closed by the analyst, or with its project, leaves the list at once.
    windowOf(*played)->close();
    EXPECT_TRUE(window.subVideos().empty());
    window.playVideo();
    ASSERT_EQ(window.subVideos().size(), 1u);
    DocumentController::shared().removeDocument(document.get());
    document->close();
    EXPECT_TRUE(window.subVideos().empty());
    window.close();
}

namespace {

// Every file of a package with its modification time and, but for the videos, its bytes.
QStringList packageState(const QString& package)
{
    // One text line per file, so two states can be compared as lists: a changed, added or removed
    // file makes them differ. Hidden files are included, and the bytes are written as Base64 to
    // fit into text. Videos are represented by path and modification time, which spares reading
    // them whole.
    QStringList state;
    QDirIterator files(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file(files.next());
        QString line = file.filePath() + QLatin1Char(' ') + file.lastModified().toString(Qt::ISODateWithMs);
        if (file.suffix() != QLatin1String("mp4")) {
            QFile read(file.filePath());
            if (read.open(QIODevice::ReadOnly))
                line += QLatin1Char(' ') + QString::fromLatin1(read.readAll().toBase64());
        }
        state << line;
    }
    // The directory iterator promises no order, so without sorting two equal packages could
    // compare as different.
    state.sort();
    return state;
}

// A failed assertion in here ends this function but not the test that called it, so callers assert
// on the outline before they use its items.
void findPass(GlobalSearchWindow& window, const QString& folder)
{
    window.show();
    window.setFolder(folder);
    window.queryField()->setText(QStringLiteral("Pass"));
    window.search();
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
}

} // namespace

// A project not open in the application is read for the search window alone: its found highlights play read-only,
// a second play uses the same reading, nothing of the package is written, and a new search closes the windows and
// lets the project go.
TEST_F(GlobalSearchPlay, aProjectNotOpenIsReadToPlayAndANewSearchLetsItGo)
{
    goal->addHighlight(std::make_shared<Highlight>(goal, 2, 5))->addEvent(QStringLiteral("Pass"));
    shot->addHighlight(std::make_shared<Highlight>(shot, 8, 9))->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 8.5);
    ASSERT_FALSE(projecttest::save(*document).has_value());
    const QString package = document->fileUrl();
    // Taken after the save, so that the document's own writing is not mistaken for something the
    // search window did.
    const QStringList before = packageState(package);

    GlobalSearchWindow window;
    findPass(window, folder.path());
    QTreeWidget* outline = window.outline();
    ASSERT_EQ(outline->topLevelItemCount(), 1);
    QTreeWidgetItem* timeline = outline->topLevelItem(0)->child(0);
    ASSERT_NE(timeline, nullptr);
    ASSERT_EQ(timeline->childCount(), 2);
    timeline->child(1)->setSelected(true);
    outline->setCurrentItem(timeline->child(1));
    window.playVideo();
    // This time the project has to be read first, so the player appears only after some turns of
    // the event loop, unlike for a project already open.
    ASSERT_TRUE(waitUntil([&] { return window.subVideos().size() == 1; }));
    const auto played = window.subVideos().front();
    // A QPointer turns null when its object is destroyed, without keeping it alive. That is how
    // the release of the project is seen further down.
    const QPointer<ProjectDocument> read = played->document();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read.data(), document.get());
    EXPECT_TRUE(read->isLoadingForExternalUse());
    // The project was read from this package, yet the application must not list it as an open
    // document.
    EXPECT_EQ(DocumentController::shared().documentForUrl(package), nullptr);
    EXPECT_TRUE(played->readOnly());
    ASSERT_EQ(played->highlights()->size(), 1u);
    EXPECT_EQ(played->highlights()->front()->start(), 8);
    EXPECT_EQ(played->highlights()->front()->rowName(), "Shot");
    // Guarded as well, because closing may either hide the window or delete it; the later check
    // accepts both.
    const QPointer<QWidget> shown = windowOf(*played)->window();
    EXPECT_TRUE(shown && shown->isVisible());

    // The whole timeline, from the project already read.
    outline->setCurrentItem(timeline);
    window.playVideo();
    // The count is checked without waiting: a second reading of the package could not have
    // finished yet.
    ASSERT_EQ(window.subVideos().size(), 2u);
    EXPECT_EQ(window.subVideos().back()->document(), read.data());
    EXPECT_EQ(window.subVideos().back()->highlights()->size(), 2u);

    // A press within a second of the last search is taken for part of a double click.
    spinEventLoop(1100);
    window.search();
    EXPECT_TRUE(window.subVideos().empty());
    EXPECT_FALSE(shown && shown->isVisible());
    // The windows are gone as soon as search() returns, whereas the project itself may be let go a
    // little later.
    EXPECT_TRUE(waitUntil([&] { return read.isNull(); }));
    ASSERT_TRUE(waitUntil([&] { return !window.engine()->isSearching(); }));
    // Compared last, after playing twice, releasing the project and searching again, so a write
    // during any of these steps would show.
    EXPECT_EQ(packageState(package), before);
}


// "Save as Playlist…" proposes the query as the name and cuts the parts of the chosen timeline's found highlights
// from the project read for it into a new stand-alone playlist package, which opens. A new search while the parts
// are cut lets the project go only once the package is complete.
TEST_F(GlobalSearchPlay, foundHighlightsAreSavedAsAStandalonePlaylistThatOpens)
{
    // The application's controller: it opens stand-alone playlist packages.
    endSharedDocumentController();
    // Created after the fixture's shared controller has been ended, and held to the end of the
    // test because DocumentController::shared() is asked for the opened package below.
    const auto documents = std::make_unique<QorlDocumentController>();
    goal->addHighlight(std::make_shared<Highlight>(goal, 2, 5))->addEvent(QStringLiteral("Pass"));
    shot->addHighlight(std::make_shared<Highlight>(shot, 8, 10))->addTimedEvent(QStringLiteral("Pass"), std::nullopt, 8.5);
    ASSERT_FALSE(projecttest::save(*document).has_value());

    GlobalSearchWindow window;
    findPass(window, folder.path());
    QTreeWidgetItem* timeline = window.outline()->topLevelItem(0)->child(0);
    ASSERT_NE(timeline, nullptr);
    window.outline()->setCurrentItem(timeline);

    QStringList alerts;
    bool searchedWhileCutting = false;
    // Sees each alert as it comes up. The progress sheet is left open and used as the sign that
    // cutting has begun: a new search is queued for the next turn of the event loop, outside the
    // call that shows the sheet. Other alerts are noted and have their first button pressed, so an
    // unexpected message fails the check on "alerts" instead of blocking the test. The timers are
    // tied to the window and the alert, so they do not fire once these are gone.
    SkinnedAlert::setTestResponder([&](SkinnedAlert& alert) {
        if (alert.objectName() == QLatin1String("progressSheet")) {
            QTimer::singleShot(0, &window, [&] {
                window.search();
                searchedWhileCutting = true;
            });
            return;
        }
        alerts << alert.text();
        QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
    });
    // The responder refers to local variables of this test, so it has to be removed even when an
    // assertion returns early.
    const auto responder = qScopeGuard([] { SkinnedAlert::setTestResponder({}); });
    // A press within a second of the last search is taken for part of a double click.
    spinEventLoop(1100);
    window.findChild<QPushButton*>(QStringLiteral("createPlaylist"))->click();
    QFileDialog* panel = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* shown = qobject_cast<QFileDialog*>(widget);
                shown && shown->isVisible() && shown->objectName() == QLatin1String("playlistSavePanel"))
                panel = shown;
        }
        return panel != nullptr;
    }));
    // The query was "Pass", so that is the file name proposed.
    EXPECT_EQ(QFileInfo(panel->selectedFiles().value(0)).completeBaseName(), "Pass");
    // A name other than the proposed one, so the package is looked up where the user chose to put
    // it.
    const QString target = folder.filePath(QStringLiteral("Found passes.Qorlstandaloneplaylist"));
    panel->selectFile(target);
    panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Save)->click();

    PlaylistDocument* opened = nullptr;
    // Looks the package up afresh on every turn, as "opened" stays null until the document is
    // there. The long limit of 120000 ms leaves room for cutting the video parts.
    ASSERT_TRUE(waitUntil(
        [&] {
            opened = dynamic_cast<PlaylistDocument*>(DocumentController::shared().documentForUrl(target).get());
            return opened && opened->playlist() && opened->playlist()->highlights().size() == 2;
        },
        120000));
    // Without this check the test could pass although the search during cutting, which it is
    // about, never took place.
    EXPECT_TRUE(searchedWhileCutting);
    EXPECT_TRUE(alerts.isEmpty()) << alerts.join(" | ").toStdString();
    const auto& items = opened->playlist()->highlights();
    EXPECT_EQ(items[0]->name(), "Goal");
    EXPECT_DOUBLE_EQ(items[0]->start(), 2);
    EXPECT_EQ(items[1]->name(), "Shot");
    // The event that led to the match goes along into the package.
    EXPECT_EQ(items[1]->events().size(), 1u);
    for (const auto& item : items)
        EXPECT_NE(item->standaloneAngles, nullptr) << item->name().toStdString();
    // Two highlights with two angles each make 2 × 2 = 4 video files.
    EXPECT_EQ(QDir(QDir(target).filePath(QStringLiteral("videos"))).entryList(QDir::Files).size(), 4)
        << "a part of each angle for each highlight";
    // The opened playlist is closed and taken off the list while its controller still exists.
    // "opened" is a plain pointer and is not used after this.
    opened->close();
    DocumentController::shared().removeDocument(opened);
}
