#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainPlaylistButton.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/SubVideoWindowController.h"
#include "media/MediaAsset.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistPictureWrites.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/PlaylistDocument.h"
#include "project/SubVideo.h"
#include "subvideo/ui/SubVideoView.h"
#include "tests/app/MenuContents.h"
#include "tests/app/SavedProjectWindow.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineView.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QImage>
#include <QTest>
#include <QToolBar>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>

namespace {

struct StandalonePlaylistEndToEnd : SavedProjectWindow {
    std::shared_ptr<PlaylistDocument> package;

    void SetUp() override
    {
        SavedProjectWindow::SetUp();
        // The creation's sheet stays until its parts are written; every other alert is answered.
        SkinnedAlert::setTestResponder([this](SkinnedAlert& alert) {
            if (alert.text() == "Creating standalone playlist")
                return;
            alerts << alert.text();
            QTimer::singleShot(0, &alert, [&alert] { alert.pressButton(0); });
        });
        DocumentController::shared().registerDocumentType({ QString::fromLatin1(PlaylistDocument::typeName),
            { QString::fromLatin1(PlaylistDocument::packageExtension) }, DocumentController::Storage::package,
            [] { return std::make_shared<PlaylistDocument>(); } });
        // Open, as the application's documents are: the drop finds the project by its package.
        DocumentController::shared().addDocument(document);
    }
    void TearDown() override
    {
        DocumentController::shared().removeDocument(document.get());
        if (package && !package->isClosed())
            package->close();
        if (package)
            package->waitForWrites();
        SavedProjectWindow::TearDown();
    }
    // A new, empty package in its window, as "New Standalone Playlist…" makes one.
    void newPackage(const QString& path)
    {
        package = std::make_shared<PlaylistDocument>();
        package->setFileUrl(path);
        auto playlist = Playlist::initWithPlaylistDocument(path, QStringLiteral("Review"), package.get());
        playlist->shouldCleanup = true;
        package->setPlaylist(playlist);
        package->setShouldSave(true);
        package->setShouldCleanupOnClose(true);
        package->saveDocument();
        package->waitForWrites();
        DocumentController::shared().addDocument(package);
        package->makeWindowControllers();
        package->showWindows();
    }
    StandalonePlaylistViewController* outline() const
    {
        auto* window = package ? dynamic_cast<StandalonePlaylistWindowController*>(package->window()) : nullptr;
        return window ? window->playlistViewController() : nullptr;
    }
};

// Highlights dragged from the project's timeline into a new package: the creation sheet cuts their footage into
// "videos", the items keep their order at the drop place, play, and come back with their videos when the package
// is opened again.
TEST_F(StandalonePlaylistEndToEnd, HighlightsDraggedFromTheTimelineArriveWithTheirVideo)
{
    ASSERT_NO_FATAL_FAILURE(addAngle(MediaFixtures::indexedMp4(), QStringLiteral("match.mp4")));
    auto timeline = document->timeline();
    auto attack = timeline->addRow(QStringLiteral("Attack"), QColor(220, 60, 60), false);
    std::vector<std::shared_ptr<Highlight>> tagged;
    for (const double start : { 0.2, 0.8, 1.4 }) {
        auto added = attack->addHighlight(std::make_shared<Highlight>(attack, start, start + 0.4));
        ASSERT_TRUE(added);
        added->selected = true;
        tagged.push_back(added);
    }
    document->refreshTimelineNow(true);

    const QString path = folder.filePath(QStringLiteral("Review.Qorlstandaloneplaylist"));
    newPackage(path);
    ASSERT_TRUE(waitUntil([&] { return outline() && outline()->isVisible(); }));
    auto* timelineView = controller()->contentViewController()->findChild<TimelineView*>();
    ASSERT_NE(timelineView, nullptr);
    std::unique_ptr<QMimeData> drag(timelineView->dragData());
    ASSERT_TRUE(drag);

    PlaylistOutlineView* view = outline()->outlineView();
    // The empty playlist says how to fill it, in its list.
    EXPECT_TRUE(view->emptyHint().startsWith(QStringLiteral("Drag highlights here")));
    const QImage hinted = view->viewport()->grab().toImage();
    const QString hint = view->emptyHint();
    view->setEmptyHint(QString());
    EXPECT_NE(view->viewport()->grab().toImage(), hinted) << "the hint is painted";
    view->setEmptyHint(hint);
    const QPoint below(20, view->viewport()->height() - 10);
    QDragEnterEvent enter(below, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(below, Qt::CopyAction, drag.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    const auto playlist = package->playlist();
    ASSERT_EQ(playlist->highlights().size(), 3u);
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));

    // Each item plays its own part of the footage, inside the package.
    for (const auto& item : playlist->highlights()) {
        ASSERT_TRUE(item->standaloneAngles);
        ASSERT_FALSE(item->standaloneAngles->allVideos().empty());
        const QString part = item->standaloneAngles->allVideos().front()->url;
        EXPECT_TRUE(part.startsWith(QDir(path).filePath("videos/part-"))) << qPrintable(part);
        EXPECT_TRUE(QFileInfo(part).isFile());
        EXPECT_EQ(item->document(), nullptr);
    }
    // Three more at index 1 land at 1 to 3, in their order.
    drag.reset(timelineView->dragData());
    ASSERT_TRUE(outline()->acceptDrop(*drag, timelineView, nullptr, 1, false));
    ASSERT_EQ(playlist->highlights().size(), 6u);
    for (int n = 0; n < 3; ++n)
        EXPECT_DOUBLE_EQ(playlist->highlights()[size_t(1 + n)]->start(), tagged[size_t(n)]->start());
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));

    outline()->outlineView()->selectionModel()->select(outline()->outlineView()->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    outline()->playSelectedHighlights();
    EXPECT_EQ(package->subVideos().size(), 1u);

    // Opened again, the items find their videos.
    package->close();
    package->waitForWrites();
    bool ended = false;
    std::shared_ptr<PlaylistDocument> again;
    DocumentController::shared().openDocument(path, false, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>&) {
        again = std::dynamic_pointer_cast<PlaylistDocument>(opened);
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_TRUE(again);
    package = again;
    ASSERT_EQ(again->playlist()->highlights().size(), 6u);
    for (const auto& item : again->playlist()->highlights()) {
        ASSERT_TRUE(item->standaloneAngles) << qPrintable(item->name());
        EXPECT_TRUE(item->standaloneAngles->missingVideos.isEmpty()) << qPrintable(item->name());
        EXPECT_FALSE(item->standaloneAngles->allVideos().empty()) << qPrintable(item->name());
    }
    EXPECT_TRUE(again->playlist()->shouldCleanup) << "no video is missing";
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
}

// The menu a right click on the button opens.
QMenu* rightClickOn(PlaylistButton& button)
{
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), button.mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(&button, &click);
    return button.shownMenu();
}

// The project window's playlist button: with nothing to add to it offers no menu; its menu (by right click or
// its arrow) lists the project's playlists with their groups, then the open stand-alone playlists, and sends the
// timeline's selection to the one chosen, into a group or with its footage into the package; the items play
// from the package after it is opened again.
TEST_F(StandalonePlaylistEndToEnd, TheProjectWindowsPlaylistButtonSendsTheSelectionToTheChosenPlaylist)
{
    ASSERT_NO_FATAL_FAILURE(addAngle(MediaFixtures::indexedMp4(), QStringLiteral("match.mp4")));
    auto row = document->timeline()->addRow(QStringLiteral("Shot"), QColor(60, 120, 220), false);
    auto first = row->addHighlight(std::make_shared<Highlight>(row, 0.2, 0.7));
    auto second = row->addHighlight(std::make_shared<Highlight>(row, 1.0, 1.5));
    ASSERT_TRUE(first && second);
    auto* button = controller()->mainWindow()->findChild<MainPlaylistButton*>();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(rightClickOn(*button), nullptr) << "no playlist anywhere: no menu";

    const auto attack = document->createPlaylist(QStringLiteral("Attack"));
    const auto corners = document->createPlaylist(QStringLiteral("Corners"));
    ASSERT_TRUE(attack && corners);
    const auto group = PlaylistHighlight::initHeader(QStringLiteral("Set pieces"), 1, QColor(Qt::red), corners);
    corners->addHighlights(group);
    const QString path = folder.filePath(QStringLiteral("Sent.Qorlstandaloneplaylist"));
    newPackage(path);
    ASSERT_TRUE(waitUntil([&] { return outline() != nullptr; }));
    const auto playlist = package->playlist();

    // The arrow opens the same menu as the right click.
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(button->width() - 4, button->height() / 2));
    ASSERT_NE(button->shownMenu(), nullptr);
    const QStringList titles = menuTitles(*button->shownMenu());
    button->shownMenu()->close();
    EXPECT_EQ(titles.mid(titles.size() - 2), (QStringList { "-", "Sent" })) << qPrintable(titles.join(", "));
    EXPECT_TRUE(titles.contains("Attack")) << qPrintable(titles.join(", "));
    EXPECT_TRUE(titles.contains("Corners [Corners,-,Set pieces]")) << qPrintable(titles.join(", "));
    EXPECT_TRUE(attack->highlights().empty() && corners->highlights().size() == 1u) << "the arrow adds nothing";

    second->selected = true;
    QMenu* menu = rightClickOn(*button);
    ASSERT_NE(menu, nullptr);
    QAction* corner = menuEntry(*menu, QStringLiteral("Corners"));
    ASSERT_TRUE(corner && corner->menu());
    menuEntry(*corner->menu(), QStringLiteral("Set pieces"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return group->children().size() == 1; }));
    EXPECT_DOUBLE_EQ(group->children().front()->start(), 1.0);
    EXPECT_TRUE(attack->highlights().empty());

    second->selected = false;
    first->selected = true;
    menu = rightClickOn(*button);
    ASSERT_NE(menu, nullptr);
    menuEntry(*menu, QStringLiteral("Sent"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    EXPECT_EQ(group->children().size(), 1u);

    package->close();
    package->waitForWrites();
    bool ended = false;
    DocumentController::shared().openDocument(path, false, [&](std::shared_ptr<Document> opened, bool, const std::optional<Error>&) {
        package = std::dynamic_pointer_cast<PlaylistDocument>(opened);
        ended = true;
    });
    ASSERT_TRUE(waitUntil([&] { return ended; }));
    ASSERT_TRUE(package);
    ASSERT_EQ(package->playlist()->highlights().size(), 1u);
    const auto& item = package->playlist()->highlights().front();
    ASSERT_TRUE(item->standaloneAngles);
    ASSERT_FALSE(item->standaloneAngles->allVideos().empty());
    EXPECT_GT(item->timeRange(false).duration().seconds(), 0.3);
    EXPECT_DOUBLE_EQ(item->start(), 0.2);
}

// The review window's playlist button: over a project's highlight its menu lists the project's playlists and the
// open stand-alone ones and sends the playing highlight, with its footage, to a package; in a package's own review
// window, without a project, its click offers the open stand-alone playlists and appends a copy there.
TEST_F(StandalonePlaylistEndToEnd, TheReviewWindowsPlaylistButtonSendsThePlayingHighlight)
{
    ASSERT_NO_FATAL_FAILURE(addAngle(MediaFixtures::indexedMp4(), QStringLiteral("match.mp4")));
    auto row = document->timeline()->addRow(QStringLiteral("Shot"), QColor(60, 120, 220), false);
    auto shot = row->addHighlight(std::make_shared<Highlight>(row, 0.2, 0.7));
    ASSERT_TRUE(shot);
    ASSERT_TRUE(document->createPlaylist(QStringLiteral("Attack")));
    newPackage(folder.filePath(QStringLiteral("Sent.Qorlstandaloneplaylist")));
    ASSERT_TRUE(waitUntil([&] { return outline() != nullptr; }));
    const auto playlist = package->playlist();

    const auto reviewButton = [](const SubVideo& subVideo) -> PlaylistButton* {
        auto* window = dynamic_cast<SubVideoWindowController*>(subVideo.windowController());
        SubVideoView* view = window ? window->subVideoView() : nullptr;
        if (!view || !waitUntil([&] { return view->currentHighlight() != nullptr; }, 20000))
            return nullptr;
        return window->toolbar()->findChild<PlaylistButton*>(QStringLiteral("playlistSegmentedControl"));
    };
    shot->selected = true;
    document->playSelectedHighlights(false);
    ASSERT_EQ(document->subVideos().size(), 1u);
    PlaylistButton* button = reviewButton(*document->subVideos().front());
    ASSERT_NE(button, nullptr);
    QMenu* menu = rightClickOn(*button);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menuTitles(*menu), (QStringList { "Add to playlist", "Attack", "-", "Sent" }));
    menuEntry(*menu, QStringLiteral("Sent"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));
    ASSERT_TRUE(playlist->highlights().front()->standaloneAngles);
    EXPECT_FALSE(playlist->highlights().front()->standaloneAngles->allVideos().empty());
    document->subVideos().front()->windowController()->close();

    outline()->outlineView()->selectionModel()->select(outline()->outlineView()->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    outline()->playSelectedHighlights();
    ASSERT_EQ(package->subVideos().size(), 1u);
    button = reviewButton(*package->subVideos().front());
    ASSERT_NE(button, nullptr);
    button->click();
    ASSERT_NE(button->shownMenu(), nullptr) << "without a project the click offers the stand-alone playlists";
    EXPECT_EQ(menuTitles(*button->shownMenu()), (QStringList { "Add to playlist", "Sent" }));
    menuEntry(*button->shownMenu(), QStringLiteral("Sent"))->trigger();
    ASSERT_TRUE(waitUntil([&] { return playlist->highlights().size() == 2; }));
    EXPECT_EQ(playlist->highlights().back()->name(), playlist->highlights().front()->name());
    EXPECT_NE(playlist->highlights().back(), playlist->highlights().front()) << "a copy, at the end";
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    package->subVideos().front()->windowController()->close();
}

QStringList actionTitles(const QMenu& menu)
{
    QStringList titles;
    for (QAction* action : menu.actions())
        titles << action->text();
    return titles;
}

QMenu* submenuNamed(const QMenu& menu, const char* name)
{
    for (QAction* action : menu.actions()) {
        if (action->menu() && action->objectName() == QLatin1String(name))
            return action->menu();
    }
    for (QAction* action : menu.actions()) {
        if (action->menu() && action->menu()->menuAction()->objectName() == QLatin1String(name))
            return action->menu();
    }
    return nullptr;
}

// "Copy to" of a project playlist lists the open stand-alone playlists too; a highlight copied there arrives with
// the footage of both angles, and there its context menu offers the clip's own angle layouts and no "Copy to".
TEST_F(StandalonePlaylistEndToEnd, CopyToAStandalonePlaylistAndItsAngleLayouts)
{
    ASSERT_NO_FATAL_FAILURE(addAngle(MediaFixtures::indexedMp4(), QStringLiteral("wide.mp4")));
    ASSERT_NO_FATAL_FAILURE(addAngle(MediaFixtures::indexedMp4(), QStringLiteral("tight.mp4")));
    auto row = document->timeline()->addRow(QStringLiteral("Goal"), QColor(20, 160, 60), false);
    auto goal = row->addHighlight(std::make_shared<Highlight>(row, 0.3, 0.9));
    ASSERT_TRUE(goal);
    const auto source = document->createPlaylist(QStringLiteral("Attack"));
    ASSERT_TRUE(source && document->createPlaylist(QStringLiteral("Defence")));
    source->addHighlights(source->makeItemFromHighlight(*goal));
    newPackage(folder.filePath(QStringLiteral("Copies.Qorlstandaloneplaylist")));
    ASSERT_TRUE(waitUntil([&] { return outline() != nullptr; }));

    ToolViewPlaylistViewController tab;
    tab.setPlaylist(source);
    tab.reloadNow();
    PlaylistOutlineView* view = tab.outlineView();
    view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const auto menu = view->menuForItems(source->highlights());
    ASSERT_TRUE(menu);
    QMenu* copyTo = submenuNamed(*menu, "moveto");
    ASSERT_TRUE(copyTo);
    const QStringList titles = actionTitles(*copyTo);
    ASSERT_TRUE(titles.contains("Copies")) << qPrintable(titles.join(", "));
    EXPECT_TRUE(titles.contains("Defence"));
    ASSERT_TRUE(view->selectedItems());
    copyTo->actions()[titles.indexOf("Copies")]->trigger();
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));

    const auto& items = package->playlist()->highlights();
    ASSERT_EQ(items.size(), 1u);
    ASSERT_TRUE(items.front()->standaloneAngles);
    EXPECT_EQ(items.front()->standaloneAngles->items.size(), 2u);
    const auto own = outline()->outlineView()->menuForItems(items);
    QMenu* angles = submenuNamed(*own, "");
    for (QAction* action : own->actions()) {
        if (action->menu() && action->text() == "Angle")
            angles = action->menu();
    }
    ASSERT_TRUE(angles);
    EXPECT_EQ(angles->actions().size(), int(items.front()->standaloneAngles->layouts()->items.size()));
    EXPECT_FALSE(submenuNamed(*own, "moveto"));
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
}

// The creation sheet shown on the package's window, or null.
// The shown progress sheet, else one that is closing.
SkinnedAlert* creationSheet()
{
    SkinnedAlert* closing = nullptr;
    for (QWidget* widget : QApplication::allWidgets()) {
        if (auto* alert = qobject_cast<SkinnedAlert*>(widget); alert && alert->objectName() == "progressSheet") {
            if (alert->isVisible())
                return alert;
            closing = alert;
        }
    }
    return closing;
}

QStringList packageVideos(const QString& package)
{
    return QDir(QDir(package).filePath("videos")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

struct StandalonePlaylistCreationRuns : StandalonePlaylistEndToEnd {
    std::vector<std::shared_ptr<Highlight>> tagged;
    QString path;

    // `angles` angles of the test video, `count` selected highlights, and a new package in its window.
    void prepare(int angles, int count)
    {
        for (int n = 0; n < angles; ++n)
            ASSERT_NO_FATAL_FAILURE(addAngle(MediaFixtures::indexedMp4(), QStringLiteral("angle%1.mp4").arg(n)));
        auto row = document->timeline()->addRow(QStringLiteral("Press"), QColor(200, 120, 0), false);
        for (int n = 0; n < count; ++n) {
            auto added = row->addHighlight(std::make_shared<Highlight>(row, 0.2 + n * 0.6, 0.6 + n * 0.6));
            ASSERT_TRUE(added);
            added->selected = true;
            tagged.push_back(added);
        }
        path = folder.filePath(QStringLiteral("Runs.Qorlstandaloneplaylist"));
        newPackage(path);
        ASSERT_TRUE(waitUntil([&] { return outline() != nullptr; }));
    }
    bool dropSelection()
    {
        auto* timelineView = controller()->contentViewController()->findChild<TimelineView*>();
        std::unique_ptr<QMimeData> drag(timelineView ? timelineView->dragData() : nullptr);
        return drag && outline()->acceptDrop(*drag, timelineView, nullptr, -1, false);
    }
};

// Two angles and two highlights plan four parts; Cancel takes the items out again and leaves no torn file: what
// was written is complete and marked for the clean-up.
TEST_F(StandalonePlaylistCreationRuns, CancelTakesTheItemsOutAndLeavesNoTornFile)
{
    ASSERT_NO_FATAL_FAILURE(prepare(2, 2));
    ASSERT_TRUE(dropSelection());
    SkinnedAlert* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (sheet = creationSheet()) != nullptr; }));
    auto* text = sheet->findChild<QLabel*>("progressText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Exporting 1/4 videos");
    EXPECT_EQ(package->playlist()->highlights().size(), 2u);
    sheet->pressButton(0);
    EXPECT_TRUE(package->playlist()->highlights().empty());
    EXPECT_EQ(outline()->creationsRunning(), 0);
    // The parts that were still being written end as cancelled.
    spinEventLoop(1500);
    const QStringList confirmed = package->confirmedDeletedFiles();
    // A part still being written keeps its hidden name until complete; every named one is whole and taken at
    // the clean-up.
    for (const QString& name : packageVideos(path)) {
        if (name.startsWith('.'))
            continue;
        EXPECT_TRUE(confirmed.contains(name)) << qPrintable(name);
        EXPECT_TRUE(MediaAsset::load(QDir(path).filePath("videos/" + name))) << qPrintable(name);
    }
    // Undo gives nothing back that has no video: the removal is the last step.
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
}

// Pictures need no footage: a project's image item goes in at once with its picture, and the playlist saves.
TEST_F(StandalonePlaylistCreationRuns, PicturesOnlyNeedNoExport)
{
    ASSERT_NO_FATAL_FAILURE(prepare(1, 0));
    const auto project = document->createPlaylist(QStringLiteral("Board"));
    QImage picture(32, 24, QImage::Format_RGB32);
    picture.fill(Qt::green);
    auto image = PlaylistHighlight::initImage(picture, std::nullopt, QStringLiteral("Board"), Qt::red, project, 3);
    ASSERT_TRUE(image);
    project->addHighlights(image);
    // Its file is in the project, as for any item copied there.
    PlaylistPictureWrites::shared().waitForPending(document->fileUrl());
    ASSERT_TRUE(outline()->createStandalonePlaylist(
        outline()->importDroppedItems({ image->dictionaryWithImages() }, document.get()), document.get(), nullptr, -1));
    EXPECT_EQ(outline()->creationsRunning(), 0);
    EXPECT_FALSE(creationSheet() && creationSheet()->isVisible());
    ASSERT_EQ(package->playlist()->highlights().size(), 1u);
    const auto item = package->playlist()->highlights().front();
    EXPECT_EQ(item->type, PlaylistHighlightItemType::Image);
    EXPECT_EQ(item->playlistDocument(), package.get());
    EXPECT_TRUE(packageVideos(path).isEmpty());
    ASSERT_TRUE(item->imageUUID);
    ASSERT_TRUE(waitUntil([&] {
        return QFileInfo::exists(QDir(path).filePath(
            "images/" + item->imageUUID->toString(QUuid::WithoutBraces).toUpper() + ".png"));
    }));
}

// A part that cannot be written takes its item out, with the message counting it; no torn part keeps a name.
TEST_F(StandalonePlaylistCreationRuns, AFailedPartRemovesItsItem)
{
    ASSERT_NO_FATAL_FAILURE(prepare(1, 1));
    const QString source = videos().front()->url;
    ASSERT_TRUE(dropSelection());
    // The footage is gone before its part is cut.
    {
        QFile broken(source);
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write(QByteArray(4096, 'x'));
    }
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));
    EXPECT_TRUE(package->playlist()->highlights().empty());
    // The damaged file is told of as well, by the part that read it.
    EXPECT_EQ(alerts.filter(QRegularExpression("^We had 1 errors creating the playlist highlights\\.")).size(), 1)
        << qPrintable(alerts.join("\n--\n"));
    spinEventLoop(200);
    const QStringList confirmed = package->confirmedDeletedFiles();
    for (const QString& name : packageVideos(path)) {
        if (!name.startsWith('.')) {
            EXPECT_TRUE(confirmed.contains(name)) << qPrintable(name);
        }
    }
}

// A highlight beyond the end of every video has no footage to cut: it is refused like a failed part, never kept as
// an item without video.
TEST_F(StandalonePlaylistCreationRuns, AHighlightWithoutFootageIsNotKept)
{
    ASSERT_NO_FATAL_FAILURE(prepare(1, 0));
    auto row = document->timeline()->addRow(QStringLiteral("Late"), QColor(90, 90, 90), false);
    auto late = row->addHighlight(std::make_shared<Highlight>(row, 50, 51));
    ASSERT_TRUE(late);
    late->selected = true;
    ASSERT_TRUE(dropSelection());
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }));
    EXPECT_TRUE(package->playlist()->highlights().empty());
    EXPECT_EQ(alerts.filter("We had 1 errors creating the playlist highlights.").size(), 1) << qPrintable(alerts.join('\n'));
}

// While the project records, a clip beyond the recorded footage stops the run before any export; footage that
// has caught up once its files are read again lets the run go on.
TEST_F(StandalonePlaylistCreationRuns, ARecordingThatHasNotReachedTheClipStopsTheRunUntilCancel)
{
    ASSERT_NO_FATAL_FAILURE(prepare(1, 1));
    document->setCaptureMode(true);
    // The file on disk is longer than the project last read it.
    const double real = videos().front()->originalDuration;
    videos().front()->originalDuration = 0.3;
    ASSERT_TRUE(dropSelection());
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));
    EXPECT_EQ(package->playlist()->highlights().size(), 1u);
    EXPECT_DOUBLE_EQ(videos().front()->originalDuration, real);
    // The first run's sheet has gone before the next drop.
    ASSERT_TRUE(waitUntil([&] { return !creationSheet() || !creationSheet()->isVisible(); }));

    auto row = document->timeline()->addRow(QStringLiteral("Late"), QColor(90, 90, 90), false);
    for (const auto& earlier : tagged)
        earlier->selected = false;
    auto late = row->addHighlight(std::make_shared<Highlight>(row, real + 5, real + 6));
    ASSERT_TRUE(late);
    late->selected = true;
    EXPECT_FALSE(dropSelection());
    SkinnedAlert* sheet = creationSheet();
    ASSERT_TRUE(sheet);
    auto* text = sheet->findChild<QLabel*>("progressText");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "Error exporting the video");
    EXPECT_EQ(outline()->creationsRunning(), 1);
    EXPECT_EQ(package->playlist()->highlights().size(), 2u);
    sheet->pressButton(0);
    EXPECT_EQ(outline()->creationsRunning(), 0);
    EXPECT_EQ(package->playlist()->highlights().size(), 1u);
    EXPECT_TRUE(alerts.isEmpty()) << qPrintable(alerts.join('\n'));
    document->setCaptureMode(false);
}

// The screen around the package's window, with whatever is open over it (the sheet, a menu).
QImage standaloneScreenArea(QWidget* window)
{
    const QRect area = window->frameGeometry().adjusted(-10, -10, 10, 10);
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

// Pictures for the documentation, made on request only, under a display with a window manager:
//   QUORLANE_SCREENSHOT_DIR=docs/screenshots xvfb-run -a -s '-screen 0 1366x768x24' env QT_QPA_PLATFORM=xcb
//   tests_app --gtest_also_run_disabled_tests --gtest_filter='StandalonePlaylistCreationRuns.DISABLED_*'
TEST_F(StandalonePlaylistCreationRuns, DISABLED_TheCreationSheetAndTheEditMenu)
{
    const QString shots = qEnvironmentVariable("QUORLANE_SCREENSHOT_DIR");
    ASSERT_FALSE(shots.isEmpty());
    QDir().mkpath(shots);
    ASSERT_NO_FATAL_FAILURE(prepare(2, 3));
    QWidget* shown = outline()->window();
    shown->resize(760, 460);
    shown->move(300, 140);
    spinEventLoop(300);
    ASSERT_TRUE(dropSelection());
    // Taken as soon as the sheet is drawn: the parts of short clips are written in well under a second.
    ASSERT_TRUE(waitUntil([&] { return creationSheet() && creationSheet()->isVisible(); }));
    spinEventLoop(80);
    EXPECT_TRUE(standaloneScreenArea(shown).save(QDir(shots).filePath("standalone-playlist-creation.png")));
    ASSERT_TRUE(waitUntil([&] { return outline()->creationsRunning() == 0; }, 60000));
    spinEventLoop(300);

    outline()->outlineView()->selectionModel()->select(outline()->outlineView()->model()->index(0, 0),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    auto* bar = static_cast<QMainWindow*>(shown)->menuBar();
    QAction* edit = nullptr;
    for (QAction* each : bar->actions()) {
        if (each->menu() && each->menu()->objectName() == "editMenu")
            edit = each;
    }
    ASSERT_TRUE(edit);
    bar->setActiveAction(edit);
    ASSERT_TRUE(waitUntil([&] { return edit->menu()->isVisible(); }));
    spinEventLoop(400);
    EXPECT_TRUE(standaloneScreenArea(shown).save(QDir(shots).filePath("standalone-playlist-edit-menu.png")));
    edit->menu()->close();
}

} // namespace
