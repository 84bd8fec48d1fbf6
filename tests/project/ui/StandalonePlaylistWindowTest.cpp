#include "tests/project/PlaylistDocumentSupport.h"

#include "app/ui/StandalonePlaylistWindowController.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistFilterWindowController.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportAnalyserView.h"
#include "reports/ui/StandalonePlaylistReportViewController.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"
#include "timeline/EventViewer.h"
#include "timeline/ui/EventViewerViewController.h"
#include "timeline/ui/EventViewerWindow.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QSplitter>

using namespace playlisttest;

namespace {

using StandalonePlaylistWindow = PlaylistDocumentFixture;

// A package of two clips opened for display, with its window.
class StandalonePlaylistWindowCommands : public PlaylistDocumentFixture {
protected:
    void SetUp() override
    {
        PlaylistDocumentFixture::SetUp();
        const auto created = createPackage("Clips", { "goal.mp4", "shot.mp4" });
        ASSERT_TRUE(created) << "ffmpeg made no video";
        path = created->fileUrl();
        created->setShouldCleanupOnClose(false);
        created->close();
        created->waitForWrites();
        ASSERT_NO_FATAL_FAILURE(openForDisplay());
        ASSERT_TRUE(waitUntil([&] { return rows() == 2; }));
    }

    // Opens the package with its window, as a double-click in the file manager does.
    void openForDisplay()
    {
        bool ended = false;
        DocumentController::shared().openDocument(
            path, true, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>&) {
                document = std::dynamic_pointer_cast<PlaylistDocument>(opened);
                ended = true;
            });
        ASSERT_TRUE(waitUntil([&] { return ended; }));
        ASSERT_TRUE(document);
        opened.push_back(document);
        window = dynamic_cast<StandalonePlaylistWindowController*>(document->window());
        ASSERT_TRUE(window);
    }

    int rows() const { return window->playlistViewController()->outlineView()->model()->rowCount(); }
    QList<QAction*> layoutItems(int preset) const
    {
        return window->titleSlideMenu()->actions()[StandalonePlaylistWindowController::fixedTitleSlideItems + preset]
            ->menu()
            ->actions();
    }
    int titleSlides() const
    {
        int count = 0;
        for (const auto& item : document->playlist()->highlights())
            count += item->type == PlaylistHighlightItemType::TitleSlide;
        return count;
    }

    QString path;
    std::shared_ptr<PlaylistDocument> document;
    StandalonePlaylistWindowController* window = nullptr;
};

// Opened for display, the package shows its items in the outline once they are in; closing the window closes the
// document, which cleans up as it goes.
TEST_F(StandalonePlaylistWindowCommands, TheWindowShowsTheItemsAndClosingItClosesTheDocument)
{
    EXPECT_TRUE(window->window()->isVisible());
    EXPECT_FALSE(window->progressBar()->isVisible());
    EXPECT_EQ(window->window()->windowTitle(), "Clips");
    EXPECT_TRUE(window->reportsToolbarItem()->isEnabled());
    EXPECT_TRUE(window->searchReplaceToolbarItem()->isEnabled());
    EXPECT_TRUE(window->reportPaneCollapsed());

    window->window()->close();
    ASSERT_TRUE(waitUntil([&] { return document->isClosed(); }));
    EXPECT_FALSE(document->window());
    EXPECT_TRUE(logContains("Playlist document did close :: close()"));
    EXPECT_TRUE(QFileInfo::exists(QDir(path).filePath("videos/goal.mp4")));
}

// The menu keeps its own items and gets one submenu per preset, however often it is rebuilt; a preset without a
// name is "Default".
TEST_F(StandalonePlaylistWindowCommands, TheTitleSlideMenuListsEachPresetOnce)
{
    ASSERT_TRUE(PlaylistTitleSlidePreset::create("Club", PlaylistTitleSlideConfiguration()));
    ASSERT_TRUE(PlaylistTitleSlidePreset::create(QString(), PlaylistTitleSlideConfiguration()));
    window->buildTitleSlideMenu();
    window->buildTitleSlideMenu();
    const QList<QAction*> items = window->titleSlideMenu()->actions();
    ASSERT_EQ(items.size(), StandalonePlaylistWindowController::fixedTitleSlideItems + 2);
    QStringList titles;
    for (int index = StandalonePlaylistWindowController::fixedTitleSlideItems; index < items.size(); ++index)
        titles << items[index]->text();
    EXPECT_EQ(titles, QStringList({ "Default", "Club" }));
    EXPECT_EQ(layoutItems(1).size(), int(PlaylistTitleSlidePreset::fetchAll().front()->layouts.size()));
    EXPECT_FALSE(layoutItems(1).front()->icon().isNull());
}

// Saving the editor adds one slide with its duration; cancelling adds nothing; a filtered outline refuses.
TEST_F(StandalonePlaylistWindowCommands, TitleSlidesAreAddedThroughTheEditor)
{
    window->buildTitleSlideMenu();
    window->addTitleSlide(layoutItems(0).front());
    ASSERT_TRUE(window->titleSlideEditor());
    window->titleSlideEditor()->cancel();
    EXPECT_FALSE(window->titleSlideEditor());
    EXPECT_EQ(titleSlides(), 0);

    window->addTitleSlide(layoutItems(0).front());
    TitleSlideViewController* editor = window->titleSlideEditor();
    ASSERT_TRUE(editor);
    // A second request reuses the open editor.
    window->addTitleSlide(layoutItems(0)[1]);
    EXPECT_EQ(window->titleSlideEditor(), editor);
    editor->titleField()->setPlainText("Second half");
    editor->timeField()->setText(QLocale().toString(8.0));
    editor->save();
    ASSERT_EQ(titleSlides(), 1);
    const auto slide = document->playlist()->highlights().back();
    EXPECT_EQ(slide->name(), "Title slide");
    EXPECT_EQ(slide->titleSlideData->title, "Second half");
    EXPECT_DOUBLE_EQ(slide->end() - slide->start(), 8.0);
    EXPECT_EQ(slide->titleSlideLayout->name(), layoutItems(0)[1]->property("customString").toString());
    ASSERT_TRUE(waitUntil([&] { return rows() == 3; }));

    PlaylistPredicate predicate;
    predicate.conditions.push_back({ PlaylistPredicate::Key::name, PlaylistPredicate::Operator::contains, QStringLiteral("goal") });
    window->playlistViewController()->setPredicate(predicate);
    EXPECT_TRUE(window->filterToolbarItem()->toolTip().contains("There is a filter active"));
    const int before = alerts;
    window->addTitleSlide(layoutItems(0).front());
    ASSERT_TRUE(window->titleSlideEditor());
    window->titleSlideEditor()->save();
    EXPECT_EQ(alerts, before + 1);
    EXPECT_EQ(titleSlides(), 1);
    window->clearFilter();
    EXPECT_FALSE(window->filterToolbarItem()->toolTip().contains("There is a filter active"));
}

// A preset deleted since the menu was built leaves its items without effect, logged once.
TEST_F(StandalonePlaylistWindowCommands, AnItemOfADeletedPresetDoesNothing)
{
    auto club = PlaylistTitleSlidePreset::create("Club", PlaylistTitleSlideConfiguration());
    ASSERT_TRUE(club);
    window->buildTitleSlideMenu();
    QAction* item = layoutItems(0).front();
    ASSERT_TRUE(club->remove());
    window->addTitleSlide(item);
    window->addTitleSlide(item);
    EXPECT_FALSE(window->titleSlideEditor());
    std::lock_guard lock(capturedLogLock());
    EXPECT_EQ(capturedLog().filter("The title slide preset of this menu item is gone").size(), 1);
}

TEST_F(StandalonePlaylistWindowCommands, TheReportsPaneOpensWideEnoughOrAsItWas)
{
    QSplitter* split = window->splitViewController();
    const int total = split->sizes().first() + split->sizes().last();
    ASSERT_GT(total, 300);
    window->toggleReportView();
    EXPECT_EQ(split->sizes(), QList<int>({ total - 150, 150 }));
    window->toggleReportView();
    EXPECT_TRUE(window->reportPaneCollapsed());

    split->setSizes({ total - 5, 5 });
    window->toggleReportView();
    window->toggleReportView();
    EXPECT_EQ(split->sizes().last(), 150);

    split->setSizes({ total - 220, 220 });
    window->toggleReportView();
    window->toggleReportView();
    EXPECT_EQ(split->sizes(), QList<int>({ total - 220, 220 }));
}

// The submenu lists the carried layouts; importing one twice stores it once and says so the second time.
TEST_F(StandalonePlaylistWindowCommands, CarriedLayoutsAreImportedOnce)
{
    window->fillImportLayoutMenu();
    EXPECT_TRUE(window->importLayoutMenu()->actions().isEmpty());
    EXPECT_EQ(window->importLayoutMenu()->menuAction()->property("tag").toInt(), 601);

    AngleLayoutPreset wide;
    wide.uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    wide.title = "Wide";
    AnglePositionPreset position;
    position.angle = 1;
    position.rect = QRectF(0, 0, 160, 90);
    wide.positions = { position };
    document->storedAngleLayouts().push_back(wide);
    window->fillImportLayoutMenu();
    ASSERT_EQ(window->importLayoutMenu()->actions().size(), 1);
    EXPECT_EQ(window->importLayoutMenu()->actions().front()->text(), "Wide");
    // The alert takes the window's activation, which empties the submenu: each import picks its item anew.
    const auto importFromMenu = [&] {
        window->fillImportLayoutMenu();
        window->importLayout(window->importLayoutMenu()->actions().front());
    };

    int changes = 0;
    const ObserverToken token = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::angleLayoutPresetPresetsChanged), nullptr,
        NotificationCenter::Delivery::PostingThread, [&](const Notification&) { ++changes; });
    const int before = alerts;
    importFromMenu();
    importFromMenu();
    NotificationCenter::defaultCenter().removeObserver(token);
    ASSERT_EQ(alerts, before + 2);
    EXPECT_EQ(alertTexts.last(),
        "There is already an angle layout preset with this unique id! We can not import it again!");
    EXPECT_EQ(changes, 1);
    const auto stored = database->fetch<AngleLayoutPreset>("uuid", wide.uuid);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().title, "Wide");
    ASSERT_EQ(stored->front().positions.size(), 1u);

    // A layout gone from the document since the menu was filled does nothing.
    window->fillImportLayoutMenu();
    QAction* item = window->importLayoutMenu()->actions().front();
    document->storedAngleLayouts().clear();
    window->importLayout(item);
    EXPECT_EQ(alerts, before + 2);
    window->clearImportLayoutMenu();
    EXPECT_TRUE(window->importLayoutMenu()->actions().isEmpty());
}

// The sheet opens with the filter in force and hands back the rows with a value, an event row among them.
TEST_F(StandalonePlaylistWindow, TheFilterSheetReadsItsRows)
{
    PlaylistPredicate current;
    current.matchAll = false;
    current.conditions.push_back({ PlaylistPredicate::Key::start, PlaylistPredicate::Operator::greaterThan, 2.5 });
    StandalonePlaylistFilterWindowController sheet(current);
    ASSERT_EQ(sheet.rows().size(), 1u);
    EXPECT_EQ(sheet.predicate(), current);

    auto& event = sheet.addRow();
    event.key->setCurrentIndex(event.key->findData(int(PlaylistPredicate::Key::events)));
    event.op->setCurrentIndex(event.op->findData(int(PlaylistPredicate::Operator::equals)));
    event.value->setText("Goal");
    sheet.addRow(); // left empty: not a condition
    const auto read = sheet.predicate();
    ASSERT_TRUE(read);
    ASSERT_EQ(read->conditions.size(), 2u);
    EXPECT_EQ(read->conditions[1],
        (PlaylistPredicate::Condition { PlaylistPredicate::Key::events, PlaylistPredicate::Operator::equals, QStringLiteral("Goal") }));

    StandalonePlaylistFilterWindowController empty(std::nullopt);
    EXPECT_EQ(empty.rows().size(), 1u);
    EXPECT_FALSE(empty.predicate());
}

} // namespace

// A package for the documentation's pictures, made on request only and opened in the application afterwards:
//   QUORLANE_SCREENSHOT_PACKAGE=/tmp/Match.Qorlstandaloneplaylist tests_project --gtest_also_run_disabled_tests
//   --gtest_filter='StandalonePlaylistWindow.DISABLED_*'
TEST_F(StandalonePlaylistWindow, DISABLED_APackageForScreenshots)
{
    const QString target = qEnvironmentVariable("QUORLANE_SCREENSHOT_PACKAGE");
    ASSERT_FALSE(target.isEmpty());
    const auto document = createPackage("Match", { "goal.mp4", "shot.mp4" });
    ASSERT_TRUE(document) << "ffmpeg made no video";
    const auto playlist = document->playlist();
    const auto clips = playlist->highlights();
    const auto half = PlaylistHighlight::initHeader("First half", 1, QColor(40, 90, 160), playlist);
    playlist->addHighlights(half, 0, false);
    for (const auto& clip : clips) {
        playlist->removeHighlights(clip);
        half->insertChild(clip, -1);
    }
    const auto preset = PlaylistTitleSlidePreset::fetchAll().front();
    PlaylistTitleSlideData slide;
    slide.title = "Second half";
    slide.subtitle = "Pressing after a lost ball";
    playlist->addHighlights(
        PlaylistHighlight::initTitleSlide("Title slide", preset->layouts.front(), slide, Qt::black, playlist, 5), -1,
        true);
    save(*document);
    document->setShouldCleanupOnClose(false);
    document->close();
    document->waitForWrites();
    QDir(target).removeRecursively();
    QProcess copy;
    copy.start("cp", { "-r", document->fileUrl(), target });
    ASSERT_TRUE(copy.waitForFinished(scaledMs(60000)));
    EXPECT_EQ(copy.exitCode(), 0);
}

namespace {

// A report of one label counting the playlist's items of the name.
QString countingReport(const QString& path, const QString& name)
{
    auto label = emptyLabel();
    label->setStringValueResult(true);
    const auto start = addBlock(label, VPType::Timeline);
    const auto rows = addBlock(label, VPType::Highlights, named(name));
    link(start, rows);
    link(rows, addBlock(label, VPType::EndPoint));
    const auto data = reportWith({ label })->data();
    ::writeBytes(path, data ? *data : QByteArray());
    return path;
}

// The count the shown report's label has computed, once it is `expected`.
bool shownCountIs(StandalonePlaylistReportViewController& pane, size_t expected)
{
    return waitUntil([&] {
        const auto report = pane.reportView() ? pane.reportView()->report() : nullptr;
        if (!report || report->reportItems().empty())
            return false;
        const auto result = report->reportItems().front()->currentResult();
        return result && result->size() == expected;
    });
}

} // namespace

// Reports beside the playlist count its items, follow its edits, are listed once each in "reports" with the shown
// one in "lastReport", and come back with the package, without those whose files are gone.
TEST_F(StandalonePlaylistWindowCommands, TheReportsPaneComputesOverTheItemsAndIsRestoredWithThePackage)
{
    StandalonePlaylistReportViewController* pane = window->reportPane();
    ASSERT_TRUE(pane);
    // Open, so that the label draws (and so reads) its results.
    window->toggleReportView();
    EXPECT_EQ(document->reportPane(), pane);
    EXPECT_FALSE(document->timeline());
    const QString goals = countingReport(folder.filePath("Goals.Qorlreport"), "goal");
    const QString gone = countingReport(folder.filePath("Gone.Qorlreport"), "shot");

    document->addReport(gone);
    document->addReport(goals);
    document->addReport(goals);
    EXPECT_EQ(pane->reports(), QStringList({ gone, goals }));
    EXPECT_EQ(document->settings().value("reports").toStringList(), QStringList({ gone, goals }));
    EXPECT_EQ(document->settings().value("lastReport").toString(), goals);
    ASSERT_TRUE(shownCountIs(*pane, 1));

    // An edit of the playlist computes the shown report again.
    auto another = PlaylistHighlight::initStandaloneVideo(
        QDir(path).filePath("videos/goal.mp4"), QStringLiteral("goal"), document->playlist());
    ASSERT_TRUE(another);
    another->setStartAndEnd(1, 2);
    document->playlist()->addHighlights(another);
    EXPECT_TRUE(shownCountIs(*pane, 2));

    // A path that is not listed still saves; a closed tab leaves the list.
    document->removeReport(folder.filePath("Other.Qorlreport"));
    EXPECT_EQ(document->settings().value("reports").toStringList(), QStringList({ gone, goals }));
    document->saveDocument();
    document->waitForWrites();

    ASSERT_TRUE(QFile::remove(gone));
    document->close();
    document->waitForWrites();
    opened.clear();
    document.reset();
    ASSERT_NO_FATAL_FAILURE(openForDisplay());
    pane = window->reportPane();
    // The window opens with the dividers as they were left: the pane is open again.
    EXPECT_FALSE(window->reportPaneCollapsed());
    EXPECT_EQ(pane->reports(), QStringList({ goals }));
    EXPECT_EQ(document->settings().value("reports").toStringList(), QStringList({ goals }));
    ASSERT_TRUE(pane->selectedReport());
    EXPECT_EQ(*pane->selectedReport(), goals);
    EXPECT_TRUE(shownCountIs(*pane, 2));
    if (const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR"); !shots.isEmpty()) {
        window->window()->resize(900, 480);
        window->splitViewController()->setSizes({ 560, 340 });
        spinEventLoop(400);
        QDir().mkpath(shots);
        EXPECT_TRUE(window->window()->grab().save(QDir(shots).filePath("standalone-playlist-reports.png")));
    }

    pane->closeReport(0);
    EXPECT_TRUE(pane->reports().isEmpty());
    EXPECT_TRUE(document->settings().value("reports").toStringList().isEmpty());
    pane->closeAllReports();
    EXPECT_FALSE(document->settings().contains("reports"));
    EXPECT_FALSE(document->settings().contains("lastReport"));
}

// The toolbar's event viewer counts the items by name and follows a rename.
TEST_F(StandalonePlaylistWindowCommands, TheEventViewerCountsTheItemsByNameAndFollowsARename)
{
    auto* open = window->window()->findChild<QAction*>("displayEventViewerWindow");
    ASSERT_NE(open, nullptr);
    open->trigger();
    ASSERT_EQ(document->eventViewers().size(), 1u);
    auto* viewer = static_cast<EventViewerWindow*>(document->eventViewers().items()[0].get());
    EXPECT_EQ(viewer->window()->windowTitle(), "Event viewer for: " + document->displayName());
    EventViewerViewController* content = viewer->viewController();
    ASSERT_TRUE(waitUntil([&] { return content->eventViewer() != nullptr; }));
    ASSERT_EQ(content->eventViewer()->rows().size(), 2u);
    // A stand-alone playlist has no playlist to add to: the item stays, bare and disabled.
    QAction* add = viewer->addToPlaylist();
    ASSERT_NE(add, nullptr);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->text().isEmpty());
    EXPECT_TRUE(add->icon().isNull());

    const auto& items = document->playlist()->highlights();
    items[1]->setName(items[0]->name());
    ASSERT_TRUE(waitUntil([&] { return content->eventViewer()->rows().size() == 1; }));
    EXPECT_EQ(content->eventViewer()->rows()[0].highlightCount(), 2);

    viewer->close();
    EXPECT_EQ(document->eventViewers().size(), 0u);
}
