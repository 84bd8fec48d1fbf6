// The project window's menu bar: the File, Edit, View, Timeline, Video, Reports and Window menus and the Help
// menu every window shares.

#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/VideoStatesWindowController.h"
#include "app/ui/ApplicationMenus.h"
#include "cloud/HeskApi.h"
#include "detection/SportDetectorType.h"
#include "export/ui/ExportPanels.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/UndoActionBinding.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/ProjectExports.h"
#include "project/ProjectWindows.h"
#include "project/ImportFormats.h"
#include "project/TimelineSorting.h"
#include "scheme/ui/ToolView.h"
#include "services/Functions.h"
#include "services/HotKey.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/GlobalSearchWindow.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/AssetError.h"
#include "video/MainVideo.h"
#include "video/ui/VideoViewController.h"
#include "widgets/ApplicationCommands.h"
#include "widgets/DocumentCommands.h"
#include "reports/ui/ReportAnalyserViewController.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

QString sortingTitle(TimelineSorting sorting)
{
    switch (sorting) {
    case TimelineSorting::manual:
        return localized("Manual", "Menu item: row sort order");
    case TimelineSorting::nameAsc:
        return localized("Name ascending", "Menu item: row sort order");
    case TimelineSorting::nameDesc:
        return localized("Name descending", "Menu item: row sort order");
    case TimelineSorting::colorAsc:
        return localized("Colour ascending", "Menu item: row sort order");
    case TimelineSorting::colorDesc:
        return localized("Colour descending", "Menu item: row sort order");
    }
    return {};
}

constexpr TimelineSorting allSortings[] = { TimelineSorting::manual, TimelineSorting::nameAsc,
    TimelineSorting::nameDesc, TimelineSorting::colorAsc, TimelineSorting::colorDesc };

QAction* taggedAction(QMenu* menu, const QString& title, int tag)
{
    QAction* action = menu->addAction(title);
    action->setProperty(Functions::menuItemTagProperty, tag);
    return action;
}

} // namespace

void MainWindowController::buildMainMenu()
{
    QMainWindow* window = qobject_cast<QMainWindow*>(m_content->parentWidget());
    QMenuBar* bar = window->menuBar();
    bar->setObjectName(QStringLiteral("mainMenu"));
    const auto addMenu = [this, bar](MainMenu which, const QString& name, const QString& title) {
        QMenu* menu = bar->addMenu(title);
        menu->setObjectName(name);
        m_menus.insert(static_cast<int>(which), menu);
        return menu;
    };

    QMenu* file = addMenu(MainMenu::file, QStringLiteral("fileMenu"), localized("&File", "Menu title"));
    ApplicationMenus::addFileItems(file);
    QAction* newReport = file->addAction(localized("New Report", "Menu item"));
    newReport->setObjectName(QStringLiteral("openReportBuilder"));
    connect(newReport, &QAction::triggered, this, [] {
        if (DocumentCommands* controller = DocumentCommands::shared())
            controller->openReportBuilder();
    });
    QAction* newCapture = file->addAction(localized("New Capture…", "Menu item"));
    newCapture->setObjectName(QStringLiteral("startNewCapturingProject"));
    connect(newCapture, &QAction::triggered, this, [] {
        if (DocumentCommands* controller = DocumentCommands::shared())
            controller->startNewCapturingProject();
    });
    file->addSeparator();
    QAction* save = file->addAction(localized("&Save", "Menu item"));
    save->setObjectName(QStringLiteral("saveDocument"));
    save->setShortcut(QKeySequence::Save);
    connect(save, &QAction::triggered, this, [this] {
        if (ProjectDocument* document = project()) {
            if (document->fileUrl().isEmpty())
                askToSaveChanges([](bool) {});
            else
                document->saveDocument();
        }
    });
    // The whole project written to another place, which becomes its own: also how edits of a project opened
    // read-only are kept.
    QAction* saveAs = file->addAction(localized("Save As…", "Menu item"));
    saveAs->setObjectName(QStringLiteral("saveDocumentAs"));
    saveAs->setShortcut(QKeySequence::SaveAs);
    connect(saveAs, &QAction::triggered, this, [this] {
        ProjectDocument* document = project();
        ProjectWindows* windows = ProjectWindows::shared();
        if (!document || !windows)
            return;
        const QString extension = QString::fromLatin1(ProjectDocument::packageExtension);
        const QString folder = document->fileUrl().isEmpty() ? Functions::userDocumentsFolder()
                                                             : QFileInfo(document->fileUrl()).absolutePath();
        const auto path
            = windows->runSavePanel(QDir(folder).filePath(document->displayName() + QLatin1Char('.') + extension),
                localized("Choose where the project is saved.", "save as panel"), extension);
        if (!path)
            return;
        document->saveTo(*path, QString::fromLatin1(ProjectDocument::typeName), Document::SaveOperation::saveAs,
            [](const std::optional<Error>& error) {
                if (error && !error->wasShown())
                    Functions::runModalAlert(
                        error->localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::critical);
            });
    });
    QAction* close = file->addAction(localized("&Close", "Menu item"));
    close->setObjectName(QStringLiteral("performClose"));
    close->setShortcut(QKeySequence::Close);
    connect(close, &QAction::triggered, this, &MainWindowController::closeTabOrWindow);
    file->addSeparator();
    QMenu* import = file->addMenu(localized("Import", "Menu item"));
    import->setObjectName(QStringLiteral("importMenu"));
    for (const ImportFormat& format : ImportFormats::all()) {
        QAction* action = import->addAction(localized(format.title, "Menu item"));
        action->setObjectName(format.name);
        connect(action, &QAction::triggered, this, [this, &format] {
            if (ProjectDocument* document = project())
                ImportFormats::choose(format, *document);
        });
    }
    QAction* exportVideo = file->addAction(localized("Export video…", "Menu item"));
    exportVideo->setObjectName(QStringLiteral("exportVideo"));
    connect(exportVideo, &QAction::triggered, this, [this, window] {
        ProjectDocument* document = project();
        if (!document)
            return;
        const auto highlights = ProjectExports::highlightsSelectedForExport(*document);
        if (!highlights.empty()) {
            ExportPanels::exportHighlightsAsVideo(highlights, std::nullopt, window);
        } else if (document->captureMode()) {
            Functions::showAlertWithButtons(
                localized("Unable to export the main video while in capture mode!", "export video from project"),
                { localized("Ok", "default ok button") }, AlertStyle::warning, window);
        } else if (auto video = ProjectExports::mainVideo(*document)) {
            ExportPanels::exportVideoSavePanel(
                video->playerItem, video->composition, ProjectExports::movieFileName(*document), window);
        }
    });
    QAction* exportParts = file->addAction(localized("Export video parts…", "Menu item"));
    exportParts->setObjectName(QStringLiteral("exportVideoParts"));
    connect(exportParts, &QAction::triggered, this, [this, window] {
        ProjectDocument* document = project();
        if (!document)
            return;
        const auto highlights = ProjectExports::highlightsSelectedForExport(*document);
        if (highlights.empty())
            Functions::showMessage(
                localized("You need to select items in the timeline to export as parts.", "export video from project"),
                AlertStyle::informational, window);
        else
            ExportPanels::exportHighlightsAsVideoParts(highlights, window);
    });
    QAction* exportRows = file->addAction(localized("Export video per row…", "Menu item"));
    exportRows->setObjectName(QStringLiteral("exportVideoPerRow"));
    connect(exportRows, &QAction::triggered, this, [this, window] {
        ProjectDocument* document = project();
        if (!document)
            return;
        // Selected rows count while a timeline search hides them.
        std::vector<std::shared_ptr<Row>> rows;
        for (const auto& row : document->timeline()->storedRows()) {
            if (row->selected)
                rows.push_back(row);
        }
        if (rows.empty())
            Functions::showMessage(
                localized("You need to select rows in the timeline to export.", "export videos per row"),
                AlertStyle::informational, window);
        else
            ExportPanels::exportRowVideos(rows, window);
    });
    QAction* uploadHesk = file->addAction(localized("Upload video to Hestavel…", "Menu item"));
    uploadHesk->setObjectName(QStringLiteral("uploadHeskE"));
    connect(uploadHesk, &QAction::triggered, this, [this] {
        ProjectDocument* document = project();
        if (!document)
            return;
        // The main video in its current layout, under the project's file name.
        if (auto video = ProjectExports::mainVideo(*document))
            HeskApi::shared().showUploadVideoWindow(HeskUploadVideo { video->playerItem, video->composition, {} },
                QFileInfo(ProjectExports::movieFileName(*document)).completeBaseName());
    });
    QAction* uploadProject = file->addAction(localized("Upload project to Hestavel…", "Menu item"));
    uploadProject->setObjectName(QStringLiteral("uploadHeskA"));
    connect(uploadProject, &QAction::triggered, this, [this] {
        ProjectDocument* document = project();
        if (!document)
            return;
        // The current layout's video with the timeline and the playlists, under the project's name.
        if (auto video = ProjectExports::mainVideo(*document))
            HeskApi::shared().showUploadProjectWindow(
                HeskUploadProject { HeskUploadVideo { video->playerItem, video->composition, {} }, document->timeline(),
                    document->playlists() },
                document->displayName());
    });
    file->addSeparator();
    QAction* quit = file->addAction(localized("&Quit Quorlane", "Menu item that quits the application"));
    quit->setObjectName(QStringLiteral("terminate"));
    quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    quit->setMenuRole(QAction::QuitRole);
    connect(quit, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);

    QMenu* edit = addMenu(MainMenu::edit, QStringLiteral("editMenu"), localized("&Edit", "Menu title"));
    m_undoBinding = ApplicationMenus::addUndoItems(edit, this);
    edit->addSeparator();
    const auto addProjectItem = [this](QMenu* menu, const QString& name, const QString& title,
                                    const QKeySequence& shortcut, void (ProjectDocument::*command)()) {
        QAction* action = menu->addAction(title);
        action->setObjectName(name);
        action->setShortcut(shortcut);
        connect(action, &QAction::triggered, this, [this, command] {
            if (ProjectDocument* document = project())
                (document->*command)();
        });
        return action;
    };
    addProjectItem(edit, QStringLiteral("editComment"), localized("Edit Comment…", "Menu item"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E), &ProjectDocument::editComment);
    addProjectItem(edit, QStringLiteral("delete"), localized("Delete", "Menu item"), QKeySequence::Delete,
        &ProjectDocument::deleteSelection);
    addProjectItem(edit, QStringLiteral("selectAll"), localized("Select All", "Menu item"), QKeySequence::SelectAll,
        &ProjectDocument::selectAll);
    QAction* findReplace = edit->addAction(localized("Find and Replace…", "Menu item"));
    findReplace->setObjectName(QStringLiteral("findReplace"));
    findReplace->setShortcut(QKeySequence::Find);
    // Only a timeline pane that is already there opens its panel.
    connect(findReplace, &QAction::triggered, this, [this] {
        ProjectDocument* document = project();
        if (auto* pane = document ? dynamic_cast<TimelineViewController*>(document->timelinePane()) : nullptr)
            pane->showSearchReplace();
    });
    QAction* globalSearch = edit->addAction(localized("Find in Projects…", "Menu item"));
    globalSearch->setObjectName(QStringLiteral("globalSearch"));
    globalSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    connect(globalSearch, &QAction::triggered, this, [] { GlobalSearchWindow::showShared(); });
    edit->addSeparator();
    QAction* preferences = edit->addAction(localized("Preferences…", "Menu item"));
    preferences->setObjectName(QStringLiteral("showPreferencesWindow"));
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    preferences->setMenuRole(QAction::PreferencesRole);
    connect(preferences, &QAction::triggered, this, [] {
        if (ApplicationCommands* application = ApplicationCommands::shared())
            application->showPreferencesWindow();
    });

    QMenu* view = addMenu(MainMenu::view, QStringLiteral("viewMenu"), localized("&View", "Menu title"));
    const auto addViewItem = [this, view](const QString& name, const QString& title, auto slot) {
        QAction* action = view->addAction(title);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    addViewItem(
        QStringLiteral("showVideo"), localized("Show or Hide Video", "Menu item"), &MainWindowController::showVideo);
    addViewItem(QStringLiteral("showToolview"), localized("Show or Hide Tools", "Menu item"),
        &MainWindowController::showToolview);
    addViewItem(QStringLiteral("showTimeline"), localized("Show or Hide Timeline", "Menu item"),
        &MainWindowController::showTimeline);
    addViewItem(QStringLiteral("showReport"), localized("Show or Hide Reports", "Menu item"),
        &MainWindowController::showReport);
    view->addSeparator();
    addViewItem(
        QStringLiteral("toggleTop"), localized("Show or Hide Top Area", "Menu item"), &MainWindowController::toggleTop);
    addViewItem(QStringLiteral("showBottom"), localized("Show or Hide Bottom Area", "Menu item"),
        [this] { m_content->showBottom(); });
    buildTimelineDisplayItems(view);

    QMenu* timeline = addMenu(MainMenu::timeline, QStringLiteral("timelineMenu"), localized("&Timeline", "Menu title"));
    QMenu* sort = timeline->addMenu(localized("Sort Rows", "Menu item"));
    sort->setObjectName(QStringLiteral("sortMenu"));
    m_sortingGroup = new QActionGroup(this);
    m_sortingGroup->setExclusive(true);
    for (TimelineSorting sorting : allSortings) {
        const int raw = static_cast<int>(sorting);
        QAction* item = taggedAction(sort, sortingTitle(sorting), sortingMenuTagBase + raw);
        item->setCheckable(true);
        m_sortingGroup->addAction(item);
        connect(item, &QAction::triggered, this, [this, raw] { sortBy(raw); });
    }
    timeline->addSeparator();
    m_addGlobalMarkerItem = addProjectItem(timeline, QStringLiteral("addGlobalMarker"),
        localized("Add Global Marker…", "Menu item"), globalMarkerShortcut(), &ProjectDocument::addGlobalMarker);
    addProjectItem(timeline, QStringLiteral("addEmptyRow"), localized("Add Row…", "Menu item"),
        QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), &ProjectDocument::addEmptyRow);
    // The touch bar's "Edit events" item lives on as this command.
    addProjectItem(timeline, QStringLiteral("editTags"), localized("Edit events…", "Menu item"), QKeySequence(),
        &ProjectDocument::addRemoveEvents);
    // The marker's key is a setting: the item shows the one set now.
    connect(
        timeline, &QMenu::aboutToShow, this, [this] { m_addGlobalMarkerItem->setShortcut(globalMarkerShortcut()); });
    buildTimelineCommands(timeline);

    QMenu* video = addMenu(MainMenu::video, QStringLiteral("videoMenu"), localized("V&ideo", "Menu title"));
    QAction* play = video->addAction(localized("Play or Pause", "Menu item"));
    play->setObjectName(QStringLiteral("playButton"));
    connect(play, &QAction::triggered, this, &MainWindowController::playButton);
    QAction* playSelected = video->addAction(localized("Play selected highlights", "Menu item"));
    playSelected->setObjectName(QStringLiteral("playSelectedHighlights"));
    connect(playSelected, &QAction::triggered, this, [this] {
        if (ProjectDocument* document = project())
            document->playSelectedHighlights(false);
    });
    video->addSeparator();
    buildVideoPictureItems(video);
    video->addSeparator();
    buildToolWindowItems(video);
    addProjectItem(video, QStringLiteral("flipAngleHorizontal"), localized("Flip angle horizontally", "Menu item"),
        QKeySequence(), &ProjectDocument::flipAngleHorizontal);
    // Capture mode opens the capture setup for this project; in capture mode it leaves it, asking first while
    // a recording runs.
    QAction* capture = taggedAction(video, localized("Capture mode", "Menu item"), captureModeMenuTag);
    capture->setObjectName(QStringLiteral("captureMode"));
    connect(capture, &QAction::triggered, this, [this] {
        if (ProjectDocument* document = project())
            document->startCapture();
    });
    buildSportMenu(video);

    buildReportsMenu(addMenu(MainMenu::reports, QStringLiteral("reportsMenu"), localized("&Reports", "Menu title")));

    QMenu* windows = addMenu(MainMenu::window, QStringLiteral("windowMenu"), localized("&Window", "Menu title"));
    connect(windows, &QMenu::aboutToShow, this, [this] { fillWindowMenu(); });
    fillWindowMenu();
    ApplicationMenus::addHelpMenu(bar);
}
