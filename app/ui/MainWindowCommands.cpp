// The project window's part of the command table: each command's menu title, toolbar label, keys, places and the
// handler that calls the project's or the window's operation.

#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleEditorWindowController.h"
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/VideoInformationWindowController.h"
#include "cloud/HeskApi.h"
#include "export/ui/ExportPanels.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/ProjectExports.h"
#include "project/ProjectWindows.h"
#include "services/Functions.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/GlobalSearchWindow.h"
#include "timeline/ui/TimelineViewController.h"

#include <QDir>
#include <QFileInfo>
#include <QMainWindow>

namespace {

using Place = Command::Place;
using Run = std::function<void(MainWindowController*)>;

// A handler that calls the window's project's operation; nothing without a project.
Run onProject(void (ProjectDocument::*operation)())
{
    // The member pointer is captured by value and the project is looked up at the moment of the
    // call, so a handler made once serves whichever window it is handed and follows that window's
    // project. A null window gives a null project and nothing runs.
    return [operation](MainWindowController* window) {
        if (ProjectDocument* document = window ? window->project() : nullptr)
            (document->*operation)();
    };
}

// A handler that calls the window's own operation.
Run onWindow(void (MainWindowController::*operation)())
{
    // Same shape as onProject, one step shorter: the window itself is the receiver, so its null
    // check is the whole guard. What a missing project means is left to the called method.
    return [operation](MainWindowController* window) {
        if (window)
            (window->*operation)();
    };
}

// The other three builders start from this one and change what differs, so a field set here
// reaches the whole table. The id doubles as the key by which MainWindowController.cpp asks
// CommandTable for an item, performMiniaturize for instance, so renaming one means renaming it
// there too.
Command menuCommand(const char* id, const char* title, QList<QKeySequence> shortcuts, Place place, Run run)
{
    Command command;
    // Ids are plain Latin-1; titles may hold characters beyond it, such as the ellipsis in "Save
    // As…", and are handed on without conversion here.
    command.id = QString::fromLatin1(id);
    command.title = title;
    command.shortcuts = std::move(shortcuts);
    // One place to begin with; paneCommand appends the toolbar as a second.
    command.places = { place };
    command.run = std::move(run);
    return command;
}

// A View menu command that the toolbar carries too, under a shorter label.
Command paneCommand(const char* id, const char* title, const char* toolbarTitle, const char* toolTip, Run run)
{
    // Starts as a View menu command without keys. For showVideo the menu then reads "Show or Hide
    // Video" and the toolbar just "Video"; the tool tip carries the longer wording to the toolbar.
    Command command = menuCommand(id, title, {}, Place::viewMenu, std::move(run));
    command.toolbarTitle = toolbarTitle;
    command.toolTip = toolTip;
    // Appended rather than assigned: assigning would drop the View menu entry that menuCommand put
    // in.
    command.places.push_back(Place::toolbar);
    return command;
}

// A Timeline menu command whose title the window changes to say it acts on the selection (showMoveMenu).
Command selectionCommand(const char* id, const char* title, QList<QKeySequence> shortcuts, int tag, Run run)
{
    Command command = menuCommand(id, title, std::move(shortcuts), Place::timelineMenu, std::move(run));
    command.titleComment = "Menu item when no selected highlights";
    // The title is no stable mark for this item, since it changes with the selection; the tag is,
    // so two commands must not share one.
    command.menuTag = tag;
    return command;
}

// For commands that live on the toolbar alone: no keys and no menu place. toolbarTitle stays
// unset, leaving the title as the one wording the command has.
Command toolbarCommand(const char* id, const char* title, const char* toolTip, Run run)
{
    Command command = menuCommand(id, title, {}, Place::toolbar, std::move(run));
    command.titleComment = "toolbar item";
    command.toolTip = toolTip;
    return command;
}

// Runs through withWindow in commands(), which drops a null window; that is why this and the
// functions below use window unchecked. A project may still be missing and is checked here.
void save(MainWindowController* window)
{
    if (ProjectDocument* document = window->project()) {
        // A project without a file has nowhere to save to, so it takes the same question as
        // closing does, whose first button leads to a file dialog. The answer whether it may close
        // is ignored, as nothing is closing.
        if (document->fileUrl().isEmpty())
            window->askToSaveChanges([](bool) {});
        else
            document->saveDocumentAsked();
    }
}

// The whole project written to another place, which becomes its own: also how edits of a project opened read-only
// are kept.
void saveAs(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    ProjectWindows* windows = ProjectWindows::shared();
    if (!document || !windows)
        return;
    const QString extension = QString::fromLatin1(ProjectDocument::packageExtension);
    // The panel opens in the folder that holds the project, or in the documents folder for one
    // without a file: a project stored directly in /games starts in /games.
    const QString folder = document->fileUrl().isEmpty() ? Functions::userDocumentsFolder()
                                                         : QFileInfo(document->fileUrl()).absolutePath();
    // Proposes the display name with the package extension, so a project called Final is offered
    // under that name in the folder found above.
    const auto path = windows->runProjectSavePanel(
        QDir(folder).filePath(document->displayName() + QLatin1Char('.') + extension),
        localized("Choose where the project is saved.", "save as panel"));
    // No path came back, as from a cancelled panel: the project keeps the file and the edits it
    // had.
    if (!path)
        return;
    document->saveTo(*path, QString::fromLatin1(ProjectDocument::typeName), Document::SaveOperation::saveAs,
        [](const std::optional<Error>& error) {
            // Success arrives as an empty optional. An error that was already put before the user
            // is left out, or the same failure would be reported twice.
            if (error && !error->wasShown())
                Functions::runModalAlert(
                    error->localizedDescription(), { localized("Ok", "default ok button") }, AlertStyle::critical);
        });
}

// Decides between three outcomes in a fixed order. Selected highlights win, even in capture mode;
// without any, capture mode is refused with a message; otherwise the main video is exported.
// Swapping the first two tests would block exporting highlights while capturing.
void exportVideo(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    if (!document)
        return;
    const auto highlights = ProjectExports::highlightsSelectedForExport(*document);
    if (!highlights.empty()) {
        ExportPanels::exportHighlightsAsVideo(highlights, std::nullopt, window->mainWindow());
    } else if (document->captureMode()) {
        Functions::showAlertWithButtons(
            localized("Unable to export the main video while in capture mode!", "export video from project"),
            { localized("Ok", "default ok button") }, AlertStyle::warning, window->mainWindow());
    } else if (auto video = ProjectExports::mainVideo(*document)) {
        // Reached with a main video in hand; without one the command ends without a message.
        ExportPanels::exportVideoSavePanel(
            video->playerItem, video->composition, ProjectExports::movieFileName(*document), window->mainWindow());
    }
}

// Unlike exportVideo there is no falling back to the main video: parts are made from the
// selection, so an empty one gets an explanation instead of a panel.
void exportVideoParts(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    if (!document)
        return;
    const auto highlights = ProjectExports::highlightsSelectedForExport(*document);
    if (highlights.empty())
        Functions::showMessage(
            localized("You need to select items in the timeline to export as parts.", "export video from project"),
            AlertStyle::informational, window->mainWindow());
    else
        ExportPanels::exportHighlightsAsVideoParts(highlights, window->mainWindow());
}

// Works from the rows' own selected flag, not from selected highlights: with rows A, B and C of
// which A and C are flagged, the panel gets A and C, in stored order.
void exportVideoPerRow(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    if (!document)
        return;
    // Selected rows count while a timeline search hides them.
    std::vector<std::shared_ptr<Row>> rows;
    for (const auto& row : document->timeline()->storedRows()) {
        if (row->selected)
            rows.push_back(row);
    }
    if (rows.empty())
        Functions::showMessage(localized("You need to select rows in the timeline to export.", "export videos per row"),
            AlertStyle::informational, window->mainWindow());
    else
        ExportPanels::exportRowVideos(rows, window->mainWindow());
}

// The main video in its current layout, under the project's file name.
void uploadVideo(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    if (!document)
        return;
    // completeBaseName takes off just the last suffix, so Cup.Final.mp4 is uploaded as Cup.Final,
    // where baseName would leave Cup.
    if (auto video = ProjectExports::mainVideo(*document))
        HeskApi::shared().showUploadVideoWindow(HeskUploadVideo { video->playerItem, video->composition, {} },
            QFileInfo(ProjectExports::movieFileName(*document)).completeBaseName());
}

// The current layout's video with the timeline and the playlists, under the project's name.
void uploadProject(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    if (!document)
        return;
    // The video is the condition for the whole upload: without one, the timeline and the playlists
    // are not offered either.
    if (auto video = ProjectExports::mainVideo(*document))
        HeskApi::shared().showUploadProjectWindow(
            HeskUploadProject { HeskUploadVideo { video->playerItem, video->composition, {} }, document->timeline(),
                document->playlists() },
            document->displayName());
}

// Only a timeline pane that is already there opens its panel.
void findReplace(MainWindowController* window)
{
    ProjectDocument* document = window->project();
    // One test covers three cases: no project, no timeline pane yet, or a pane of another type.
    // The dynamic_cast turns the latter two into null, and nothing is created to make up for it.
    if (auto* pane = document ? dynamic_cast<TimelineViewController*>(document->timelinePane()) : nullptr)
        pane->showSearchReplace();
}

} // namespace

// Returns the whole table by value. No handler keeps a window: it gets one as its argument when it
// runs, so the table is not tied to a particular window. Being written inside a member function,
// the lambdas here have the class's access rights, which lets some of them reach window->m_content
// directly.
std::vector<Command> MainWindowController::commands()
{
    // Adapts a free function to a handler and adds the null check those functions rely on; a
    // function put in the table without it would have to check window itself.
    const auto withWindow = [](void (*operation)(MainWindowController*)) {
        return [operation](MainWindowController* window) {
            if (window)
                operation(window);
        };
    };
    // Binds the tag while the table is built, so zoom in, zoom out and actual size share one
    // window method and differ in a number.
    const auto zoom = [](int tag) {
        return [tag](MainWindowController* window) {
            if (window)
                window->zoomVideoMenuItemClicked(tag);
        };
    };
    // Platform bindings: keyBindings returns a list that can hold several keys or none, depending
    // on the system.
    const auto standard = [](QKeySequence::StandardKey key) { return QKeySequence::keyBindings(key); };
    // Fixed combinations, the same everywhere, though Qt takes CTRL as the Command key on macOS.
    const auto keys = [](QKeyCombination combination) { return QList<QKeySequence> { QKeySequence(combination) }; };
    // An empty list in the place of the shortcuts means a command without keys of its own. Ids the
    // toolbar places, such as timelineEventViewer and videoStatesToolbarItem, have to match
    // toolbarDefaultItemIdentifiers letter for letter.
    return {
        menuCommand("saveDocument", "&Save", standard(QKeySequence::Save), Place::fileMenu, withWindow(&save)),
        menuCommand("saveDocumentAs", "Save As…", standard(QKeySequence::SaveAs), Place::fileMenu, withWindow(&saveAs)),
        menuCommand("performClose", "&Close", standard(QKeySequence::Close), Place::fileMenu,
            onWindow(&MainWindowController::closeTabOrWindow)),
        menuCommand("exportVideo", "Export video…", {}, Place::fileMenu, withWindow(&exportVideo)),
        menuCommand("exportVideoParts", "Export video parts…", {}, Place::fileMenu, withWindow(&exportVideoParts)),
        menuCommand("exportVideoPerRow", "Export video per row…", {}, Place::fileMenu, withWindow(&exportVideoPerRow)),
        menuCommand("uploadHeskE", "Upload video to Hestavel…", {}, Place::fileMenu, withWindow(&uploadVideo)),
        menuCommand("uploadHeskA", "Upload project to Hestavel…", {}, Place::fileMenu, withWindow(&uploadProject)),

        menuCommand("editComment", "Edit Comment…", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_E), Place::editMenu,
            onProject(&ProjectDocument::editComment)),
        menuCommand("delete", "Delete", standard(QKeySequence::Delete), Place::editMenu,
            [](MainWindowController* window) {
                // Deleting goes to the content view rather than to a project operation like the
                // entries around it, so what gets deleted is decided there.
                if (AnalyserViewController* content = window ? window->contentViewController() : nullptr)
                    content->deleteSelection();
            }),
        menuCommand("selectAll", "Select All", standard(QKeySequence::SelectAll), Place::editMenu,
            onProject(&ProjectDocument::selectAll)),
        menuCommand("findReplace", "Find and Replace…", standard(QKeySequence::Find), Place::editMenu,
            withWindow(&findReplace)),
        menuCommand("globalSearch", "Find in Projects…", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_F), Place::editMenu,
            [](MainWindowController*) { GlobalSearchWindow::showShared(); }),

        paneCommand("showVideo", "Show or Hide Video", "Video", "Show or hide the video",
            onWindow(&MainWindowController::showVideo)),
        paneCommand("showToolview", "Show or Hide Tools", "Tools", "Show or hide the highlight schemes and playlists",
            onWindow(&MainWindowController::showToolview)),
        menuCommand("showTimeline", "Show or Hide Timeline", {}, Place::viewMenu,
            onWindow(&MainWindowController::showTimeline)),
        menuCommand("showReport", "Show or Hide Reports", {}, Place::viewMenu,
            onWindow(&MainWindowController::showReport)),
        paneCommand("toggleTop", "Show or Hide Top Area", "Top", "Show or hide the video and the tools",
            onWindow(&MainWindowController::toggleTop)),
        menuCommand("showBottom", "Show or Hide Bottom Area", {}, Place::viewMenu,
            [](MainWindowController* window) {
                // m_content is checked on its own here, since a non-null window says nothing about
                // its content.
                if (window && window->m_content)
                    window->m_content->showBottom();
            }),
        menuCommand("expandAllRows", "Expand All Rows", {}, Place::viewMenu, onProject(&ProjectDocument::expandAllRows)),
        menuCommand("collapseAllRows", "Collapse All Rows", {}, Place::viewMenu,
            onProject(&ProjectDocument::collapseAllRows)),

        // Its keys are a setting: the menu sets the ones set now as it opens.
        menuCommand("addGlobalMarker", "Add Global Marker…", {}, Place::timelineMenu,
            onProject(&ProjectDocument::addGlobalMarker)),
        menuCommand("addEmptyRow", "Add Row…", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_R), Place::timelineMenu,
            onProject(&ProjectDocument::addEmptyRow)),
        // The touch bar's "Edit events" item lives on as this command.
        menuCommand("editTags", "Edit events…", {}, Place::timelineMenu, onProject(&ProjectDocument::addRemoveEvents)),

        selectionCommand("timelineMoveHighlightsLeft", "Move all highlights/global markers left",
            keys(Qt::CTRL | Qt::ALT | Qt::Key_Left), MainWindowController::moveLeftMenuTag,
            onProject(&ProjectDocument::moveHighlightsLeft)),
        selectionCommand("timelineMoveHighlightsRight", "Move all highlights/global markers right",
            keys(Qt::CTRL | Qt::ALT | Qt::Key_Right), MainWindowController::moveRightMenuTag,
            onProject(&ProjectDocument::moveHighlightsRight)),
        selectionCommand("timelineMoveHighlights", "Move all highlights/global markers with custom amount of seconds",
            {}, MainWindowController::moveCustomMenuTag, onProject(&ProjectDocument::moveHighlightsDialog)),
        menuCommand("timelineMoveToPlayhead", "Move highlights to the play head…", {}, Place::timelineMenu,
            onProject(&ProjectDocument::moveToPlayhead)),
        selectionCommand("timelineGrowShrinkHighlights", "Grow/shrink all highlights", {},
            MainWindowController::growShrinkMenuTag, onProject(&ProjectDocument::growShrinkHighlights)),
        menuCommand("timelineCombineHighlightsToNewRow", "Combine selected highlights in a new row…", {},
            Place::timelineMenu, onProject(&ProjectDocument::combineHighlightsToNewRow)),
        menuCommand("addSelectedToPlaylist", "Add selection to playlist", keys(Qt::CTRL | Qt::SHIFT | Qt::Key_P),
            Place::timelineMenu, onWindow(&MainWindowController::addToPlaylist)),
        menuCommand("resizeSelectedHighlight", "Change start and end…", {}, Place::timelineMenu,
            onProject(&ProjectDocument::resizeSelectedHighlight)),
        menuCommand("cleanTimeline", "Clean timeline…", {}, Place::timelineMenu, onProject(&ProjectDocument::cleanTimeline)),
        selectionCommand("removeAllEvents", "Remove all events", {}, MainWindowController::removeAllEventsMenuTag,
            onProject(&ProjectDocument::removeAllEvents)),
        menuCommand("removeAllGlobals", "Remove all global markers…", {}, Place::timelineMenu,
            onProject(&ProjectDocument::removeAllGlobals)),
        menuCommand("removeAllRows", "Remove all rows…", {}, Place::timelineMenu, onProject(&ProjectDocument::removeAllRows)),
        menuCommand("removeEmptyRows", "Remove empty rows", {}, Place::timelineMenu,
            onProject(&ProjectDocument::removeEmptyRows)),

        menuCommand("playButton", "Play or Pause", {}, Place::videoMenu, onWindow(&MainWindowController::playButton)),
        menuCommand("playSelectedHighlights", "Play selected highlights", {}, Place::videoMenu,
            [](MainWindowController* window) {
                // A missing window and a missing project end up as the same null, so one test is
                // enough.
                if (ProjectDocument* document = window ? window->project() : nullptr)
                    document->playSelectedHighlights(false);
            }),
        // Tags 1 and -1 step in and out around the middle of the picture, 0 is actual size.
        menuCommand("zoomIn", "Zoom In", standard(QKeySequence::ZoomIn), Place::videoMenu, zoom(1)),
        menuCommand("zoomOut", "Zoom Out", standard(QKeySequence::ZoomOut), Place::videoMenu, zoom(-1)),
        menuCommand("actualSize", "Actual Size", keys(Qt::CTRL | Qt::Key_0), Place::videoMenu, zoom(0)),
        menuCommand("switchToNextAngle", "Switch to next angle", keys(Qt::CTRL | Qt::Key_L), Place::videoMenu,
            onWindow(&MainWindowController::switchToNextAngle)),
        menuCommand("showVideoAngleEditor", "Angle Editor…", {}, Place::videoMenu,
            [](MainWindowController* window) {
                // The editor gets the project, possibly null, and the top-level window that holds
                // the content. The inner window() is the widget's own method, which climbs to that
                // top-level window.
                if (window)
                    AngleEditorWindowController::show(
                        window->project(), window->m_content ? window->m_content->window() : nullptr);
            }),
        menuCommand("showVideoInformationWindow", "Video Information…", {}, Place::videoMenu,
            [](MainWindowController* window) {
                if (window)
                    VideoInformationWindowController::show(window->project());
            }),
        menuCommand("showAngleColorSelector", "Field Colors…", {}, Place::videoMenu,
            [](MainWindowController* window) {
                if (window)
                    AngleVideoFieldColorsWindowController::show(
                        window->project(), window->m_content ? window->m_content->window() : nullptr);
            }),
        menuCommand("showVideoStatesWindowController", "Video States…", {}, Place::videoMenu,
            onWindow(&MainWindowController::showVideoStates)),
        menuCommand("flipAngleHorizontal", "Flip angle horizontally", {}, Place::videoMenu,
            onProject(&ProjectDocument::flipAngleHorizontal)),

        menuCommand("displayEventViewerWindow", "Event Viewer", {}, Place::reportsMenu,
            onProject(&ProjectDocument::displayEventViewerWindow)),
        menuCommand("showSimpleReport", "Simple Report", {}, Place::reportsMenu,
            onProject(&ProjectDocument::showSimpleReport)),
        menuCommand("csvTimelineReport", "Timeline Report as CSV…", {}, Place::reportsMenu,
            onProject(&ProjectDocument::csvTimelineReport)),
        menuCommand("csvHighlightReport", "Highlight Report as CSV…", {}, Place::reportsMenu,
            onProject(&ProjectDocument::csvHighlightReport)),
        menuCommand("csvEventViewerReport", "Event Viewer Report as CSV…", {}, Place::reportsMenu,
            onProject(&ProjectDocument::csvEventViewerReport)),

        menuCommand("performMiniaturize", "Minimize", keys(Qt::CTRL | Qt::Key_M), Place::windowMenu,
            [](MainWindowController* window) {
                // mainWindow() is null until a QMainWindow has been set, so the result is tested
                // before it is minimized.
                if (QMainWindow* shown = window ? window->mainWindow() : nullptr)
                    shown->showMinimized();
            }),

        // A new event viewer of the project's current timeline.
        toolbarCommand("timelineEventViewer", "Event viewer", "Open event viewer",
            onWindow(&MainWindowController::openEventViewer)),
        toolbarCommand("resizeToolbarItem", "Resize highlight", "Change the start and end of the selected highlight",
            onWindow(&MainWindowController::resizeButton)),
        // It tells the findings in its tool tip and opens the window of video states; enabled once a check found.
        toolbarCommand("videoStatesToolbarItem", "Video states", "The state of the project's videos",
            onWindow(&MainWindowController::showVideoStates)),
    };
}
