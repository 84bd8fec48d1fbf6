/*
 * Gives a project its main window, restores the tagging boards, playlists and reports stored in
 * its settings, and runs the sheets, alerts and file panels it asks for. Lookups start at the
 * project's first window controller and search its content by class name, with results kept in the
 * project's window cache. A project without that window gets null, false or no action. Panels
 * mostly answer later through a completion, while runSavePanel blocks until the user has decided.
 */
#include "app/ui/SkinnedProjectWindows.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/MainWindowController.h"
#include "app/ui/PackageSavePanel.h"
#include "imports/ui/CSVImportWindowController.h"
#include "media/DemuxerExtensions.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/Playlist.h"
#include "project/ProjectDocument.h"
#include "project/ReportPane.h"
#include "project/ToolPane.h"
#include "project/ui/ProviderImportPanel.h"
#include "reports/ui/SimpleReportWindowController.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PanelFolderKeys.h"
#include "timeline/ui/EditEvents.h"
#include "timeline/ui/EventViewerWindow.h"
#include "timeline/ui/TimelineTitles.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "widgets/ExportFolder.h"
#include "widgets/PanelFolder.h"
#include "widgets/SkinnedAlert.h"
#include "widgets/SkinnedAlerts.h"
#include "widgets/ToolViewController.h"

#include <QFileDialog>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSplitter>

#include <algorithm>
#include <cmath>


namespace {

// Callers may give a class name with its module in front, while the class names in Qt's
// meta-objects are compared without one. A name without the prefix passes unchanged.
QString unqualified(const QString& className)
{
    static const QString prefix = QStringLiteral("Quorlane.");
    return className.startsWith(prefix) ? className.mid(prefix.size()) : className;
}

// Depth first, children in order; `root` itself is not compared.
QObject* findDescendant(QObject* root, const QString& className)
{
    // Names are compared exactly, so an object of a derived class with its own meta-object is not
    // taken for its base.
    for (QObject* child : root->children()) {
        if (QLatin1String(child->metaObject()->className()) == className)
            return child;
        if (QObject* found = findDescendant(child, className))
            return found;
    }
    return nullptr;
}

// The paths of a stored list whose files still exist, in order.
QStringList existingPaths(const QVariant& stored)
{
    QStringList kept;
    // A setting that was never stored gives an empty list. Folders are dropped along with missing
    // files, since isFile is true for neither.
    for (const QVariant& entry : stored.toList()) {
        const QString path = entry.toString();
        if (!path.isEmpty() && QFileInfo(path).isFile())
            kept << path;
    }
    return kept;
}

// The content view controller is only the root of the search. Asking for its own class does not
// return it.
QObject* viewControllerOf(ProjectDocument& project, const QString& className)
{
    MainWindowController* controller = SkinnedProjectWindows::mainWindowController(project);
    QObject* content = controller ? controller->contentViewController() : nullptr;
    return content ? findDescendant(content, unqualified(className)) : nullptr;
}

} // namespace

ToolPane* SkinnedProjectWindows::toolPane(ProjectDocument& project)
{
    // Null both when there is no tool view and when the view shown is not a ToolPane.
    return dynamic_cast<ToolPane*>(toolView(project));
}

void SkinnedProjectWindows::makeWindowControllers(ProjectDocument& project)
{
    // Has to come first: the tool view and the report pane are looked up through the project's
    // window controllers.
    project.addWindowController(new MainWindowController(&project));

    // The tagging boards that were open, as far as their files still exist.
    const QString schemesKey = QStringLiteral("highlightschemes");
    const QVariant storedSchemes = project.setting(schemesKey);
    const QStringList schemes = existingPaths(storedSchemes);
    auto* tools = dynamic_cast<ToolPane*>(toolView(project));
    for (const QString& path : schemes) {
        if (!tools)
            break;
        logInternal(QString::fromLatin1(toolView(project)->metaObject()->className()),
            QStringLiteral("loadHighlightscheme(url:initialLoad:)"));
        tools->addHighlightschemeTab(path, true);
    }
    // The settings are touched only when an entry was dropped. With three stored boards and one
    // file deleted, the two left are written back; with all three present nothing changes.
    if (schemes.size() < storedSchemes.toList().size())
        project.changeSettings([&](QVariantMap& settings) { settings.insert(schemesKey, schemes); });
    // Comes after the loop, when the tabs exist. A value that is not a string, as when none was
    // stored, activates nothing.
    const QVariant lastScheme = project.setting(QStringLiteral("lasthighlightscheme"));
    if (tools && lastScheme.typeId() == QMetaType::QString)
        tools->activateHighlightscheme(lastScheme.toString(), true);
    // Playlists loaded before the window was made; those still loading get their tab when they finish.
    const QString lastPlaylist = project.setting(QStringLiteral("lastplaylist")).toString();
    // The second argument is true only for the playlist whose file name matches the one stored as
    // last.
    for (const auto& playlist : project.playlists())
        project.showPlaylistTab(playlist, playlist->filename == lastPlaylist);

    // The report pane's reports as far as they still open, then the one shown last.
    const QString reportsKey = QStringLiteral("reports");
    const QVariant storedReports = project.setting(reportsKey);
    // Read before the loop opens any report, so the value used at the end is the one stored from
    // the last session.
    const QVariant lastReport = project.setting(QStringLiteral("lastReport"));
    auto* reports = dynamic_cast<ReportPane*>(reportPane(project));
    QStringList keptReports;
    // A report has to pass two tests to stay: its file exists, and the pane can open it. Only then
    // is it appended and kept in the list.
    for (const QString& path : existingPaths(storedReports)) {
        if (reports && reports->openReport(path)) {
            reports->appendReport(path);
            keptReports << path;
        }
    }
    if (keptReports.size() < storedReports.toList().size())
        project.changeSettings([&](QVariantMap& settings) { settings.insert(reportsKey, keptReports); });
    // Each report opened in the loop replaces the one before it as the latest, so the last shown
    // is opened once more at the end. One that is not in the stored list is ignored.
    if (reports && lastReport.typeId() == QMetaType::QString
        && storedReports.toStringList().contains(lastReport.toString()))
        reports->openReport(lastReport.toString());

    // Sent when everything is restored. Report windows answer it by refilling their box of data
    // sets.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::openDocumentsChanges));
}

void SkinnedProjectWindows::showWindows(ProjectDocument& project)
{
    // Covers all of the project's skinned windows, not just the main one. Controllers of another
    // kind are skipped.
    for (QObject* controller : project.windowControllers()) {
        if (auto* window = qobject_cast<SkinnedWindowController*>(controller))
            window->showWindow();
    }
}

bool SkinnedProjectWindows::askToSaveChanges(
    ProjectDocument& project, std::function<void(bool shouldClose)>& completion)
{
    // On false the completion has not been moved from, so the caller still holds it and can go on
    // without asking. On true it belongs to the window, which has to answer.
    MainWindowController* controller = mainWindowController(project);
    if (!controller)
        return false;
    controller->askToSaveChanges(std::move(completion));
    return true;
}

void SkinnedProjectWindows::refreshTimelinePane(ProjectDocument& project, bool redraw)
{
    auto* pane = dynamic_cast<TimelineViewController*>(project.timelinePane());
    if (!pane)
        return;
    // A redraw first renews the view's appearance and the titles, so that the reload at the end
    // works with the new settings. Either part may be missing.
    if (redraw) {
        if (TimelineView* view = pane->timelineView())
            view->reloadAppearance();
        if (TimelineTitles* titles = pane->timelineTitles())
            titles->reloadPreferences();
    }
    pane->reloadTimeline();
}

void SkinnedProjectWindows::refreshMenuStates(ProjectDocument& project)
{
    if (MainWindowController* window = mainWindowController(project))
        window->refreshMenuStates();
}

MainWindowController* SkinnedProjectWindows::mainWindowController(ProjectDocument& project)
{
    ProjectWindows::Cache& cache = project.windowCache();
    // A cached controller that is absent or of another type leads to a new lookup. Since a miss is
    // stored as null, a call made too early does not block a later one from finding the window.
    if (auto* cached = qobject_cast<MainWindowController*>(cache.mainWindowController.data()))
        return cached;
    const std::vector<QObject*> controllers = project.windowControllers();
    // Only the first window controller counts.
    auto* first = controllers.empty() ? nullptr : qobject_cast<MainWindowController*>(controllers.front());
    cache.mainWindowController = first;
    return first;
}

QObject* SkinnedProjectWindows::viewController(ProjectDocument& project, const QString& className)
{
    return viewControllerOf(project, className);
}

ToolViewController* SkinnedProjectWindows::toolViewControllerPane(ProjectDocument& project)
{
    ProjectWindows::Cache& cache = project.windowCache();
    if (auto* cached = qobject_cast<ToolViewController*>(cache.toolViewController.data()))
        return cached;
    auto* found
        = qobject_cast<ToolViewController*>(viewControllerOf(project, QStringLiteral("Quorlane.ToolViewController")));
    // Kept to spare the walk through the whole object tree at the next call. A null result is
    // searched for again.
    cache.toolViewController = found;
    return found;
}

QWidget* SkinnedProjectWindows::toolView(ProjectDocument& project)
{
    // Read through the pane each time, so that a tool view it has replaced is never handed out.
    ToolViewController* controller = toolViewControllerPane(project);
    QWidget* view = controller ? controller->toolView() : nullptr;
    // Written here but not read back, as the view is taken from the pane on each call.
    project.windowCache().toolView = view;
    return view;
}

QObject* SkinnedProjectWindows::reportPane(ProjectDocument& project)
{
    ProjectWindows::Cache& cache = project.windowCache();
    // Searched for only while the cache is empty, so asking before the pane exists costs one
    // search and fixes nothing.
    if (!cache.reportPane)
        cache.reportPane = viewControllerOf(project, QStringLiteral("Quorlane.ReportAnalyserViewController"));
    return cache.reportPane.data();
}

QWidget* SkinnedProjectWindows::windowForSheet(ProjectDocument& project)
{
    MainWindowController* controller = mainWindowController(project);
    // Null when the project has no main window. The methods that put up a sheet take this as the
    // sign to decline.
    return controller ? controller->window() : nullptr;
}

std::shared_ptr<ProjectWindows::EventEditSheet> SkinnedProjectWindows::showEditEvents(
    ProjectDocument& project, const std::vector<std::shared_ptr<Highlight>>& highlights, std::function<void()> ended)
{
    // Without a window there is no sheet, and the ended callback is not called. The null result is
    // the only sign to the caller.
    QWidget* window = windowForSheet(project);
    if (!window)
        return nullptr;
    auto sheet = std::make_shared<EditEvents>(&project, highlights, false);
    sheet->showWindow(window, std::move(ended));
    return sheet;
}

std::shared_ptr<ProjectWindows::EventEditSheet> SkinnedProjectWindows::showPlaylistEditEvents(ProjectDocument& project,
    const std::shared_ptr<Playlist>& playlist, const std::vector<std::shared_ptr<PlaylistHighlight>>& items,
    std::function<void()> ended)
{
    // Needs both a window to sit on and a playlist to edit. If either is missing, ended is not
    // called.
    QWidget* window = windowForSheet(project);
    if (!window || !playlist)
        return nullptr;
    auto sheet = std::make_shared<EditEvents>(playlist, items, false);
    sheet->showWindow(window, std::move(ended));
    return sheet;
}

bool SkinnedProjectWindows::askNumbers(ProjectDocument& project, const QString& message, const QString& label1,
    const QString& label2, double value1, double value2,
    std::function<void(std::optional<double> value1, std::optional<double> value2)> completion)
{
    // On false the completion is never called, so the caller must not wait for it.
    QWidget* window = windowForSheet(project);
    if (!window)
        return false;
    // The alert has to outlive this call while its sheet is open, so the owning pointer lets go of
    // it. The values narrow to float, which keeps about seven significant digits.
    SkinnedAlert* alert = SkinnedAlerts::askNumbers(message, label1, label2, float(value1), float(value2)).release();
    alert->beginSheet(window, SkinnedAlerts::askNumbersCompletion(alert, std::move(completion)));
    return true;
}

void SkinnedProjectWindows::runApplyDialog(const QString& message, const QString& text,
    const QStringList& buttonTitles, std::function<void(const QString& text)> apply, std::function<void()> ended)
{
    SkinnedAlerts::askTextFields(message, text, false, buttonTitles, false,
        [apply](SkinnedAlert& alert) {
            // An alert without a text gives an empty string, so apply is called with a valid text
            // in either case.
            if (apply)
                apply(alert.accessoryStrings().value_or(QString()));
        },
        nullptr, [ended](std::optional<QString>) {
            // Disregards the text it is handed: ended only learns that the dialog is over.
            if (ended)
                ended();
        });
}

void SkinnedProjectWindows::showTopRightView(ProjectDocument& project)
{
    MainWindowController* controller = mainWindowController(project);
    AnalyserViewController* content = controller ? controller->contentViewController() : nullptr;
    if (!content)
        return;
    QWidget* pane = content->topRightView();
    QSplitter* split = content->topSplitView();
    const int index = split->indexOf(pane);
    // The pane counts as squeezed when the splitter does not hold it or when it was dragged to
    // width 0. The range tests stand before the access, as the index is -1 for a pane outside the
    // splitter.
    const bool squeezed = index < 0 || index >= split->sizes().size() || split->sizes()[index] == 0;
    // The panes are arranged anew only when the wanted one cannot be seen, so a layout the user
    // has set is left alone.
    if (pane->isHidden() || squeezed)
        content->updateTopPanes();
}

void SkinnedProjectWindows::showVideoState(ProjectDocument& project, VideoState state)
{
    MainWindowController* window = mainWindowController(project);
    if (!window)
        return;
    // Maps each state by name, so the two enums need not agree in their numbers. Without a default
    // case, compilers can warn when a state is added and not handled here.
    switch (state) {
    case VideoState::none:
        window->setVideoState(MainWindowController::VideoState::none);
        break;
    case VideoState::ok:
        window->setVideoState(MainWindowController::VideoState::ok);
        break;
    case VideoState::issue:
        window->setVideoState(MainWindowController::VideoState::issue);
        break;
    }
}

// Gathers the MIME types first and then writes the filters: one that joins all patterns, one for
// each type in alphabetical order, and the one for all files. The last is added in every case, so
// the list is never empty and callers may take its first entry.
QStringList SkinnedProjectWindows::openPanelNameFilters(const QStringList& mimeTypes)
{
    // "video/*" stands for every video type whose files FFmpeg opens here; a type of its own is kept as given.
    const QMimeDatabase database;
    const QStringList openable = demuxerExtensions();
    std::vector<QMimeType> types;
    // Drops names the database does not know, and types already gathered, as when a type is both
    // named and part of a group.
    const auto take = [&types](const QMimeType& type) {
        if (type.isValid() && std::none_of(types.begin(), types.end(), [&](const QMimeType& t) { return t == type; }))
            types.push_back(type);
    };
    for (const QString& name : mimeTypes) {
        if (!name.endsWith(QLatin1String("/*"))) {
            take(database.mimeTypeForName(name));
            continue;
        }
        const QString group = name.chopped(1);
        for (const QMimeType& type : database.allMimeTypes()) {
            if (!type.name().startsWith(group))
                continue;
            const QStringList suffixes = type.suffixes();
            // One suffix that can be opened is enough to take the type, and all its patterns then
            // go into the filter.
            if (std::any_of(suffixes.begin(), suffixes.end(),
                    [&](const QString& suffix) { return openable.contains(suffix.toLower()); }))
                take(type);
        }
    }
    QStringList all;
    QStringList specific;
    for (const QMimeType& type : types) {
        // A type known only by its content has no patterns, and a filter without patterns could
        // not select files.
        QStringList patterns = type.globPatterns();
        if (patterns.isEmpty())
            continue;
        all += patterns;
        // Takes the form QFileDialog reads, a label with its patterns in brackets, such as "MPEG-4
        // video (*.mp4 *.m4v)".
        specific << type.comment() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    // Different types can share a pattern, which should stand once in the joined filter.
    all.removeDuplicates();
    specific.sort(Qt::CaseInsensitive);
    QStringList filters;
    if (!all.isEmpty()) {
        // There is at least one type here, since there are patterns, so the test cannot succeed
        // merely because the list is empty. A single type outside the video group changes the
        // label to the general one.
        const bool videos = std::all_of(types.begin(), types.end(),
            [](const QMimeType& type) { return type.name().startsWith(QLatin1String("video/")); });
        filters << (videos ? localized("All videos", "first file type of an open panel")
                           : localized("All supported files", "first file type of an open panel"))
                + QStringLiteral(" (") + all.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    filters += specific;
    filters << localized("All files", "last file type of an open panel") + QStringLiteral(" (*)");
    return filters;
}

namespace {

// Videos come from the camera's card or the match folder, imported data from the provider's downloads: each kind
// opens where its last one came from.
QString openPanelFolderKey(const QStringList& mimeTypes)
{
    // The test for an empty list is needed because all_of is true for one. A request without
    // types, or with mixed ones, uses the folder for imports.
    const bool videos = !mimeTypes.isEmpty() && std::all_of(mimeTypes.begin(), mimeTypes.end(), [](const QString& type) {
        return type.startsWith(QLatin1String("video/"));
    });
    return QString::fromLatin1(videos ? PanelFolderKeys::videos : PanelFolderKeys::imports);
}

} // namespace

void SkinnedProjectWindows::runOpenPanel(
    const QString& message, const QStringList& mimeTypes, std::function<void(std::optional<QString> path)> completion)
{
    // The panel has no parent window and deletes itself when closed, so nothing else has to keep
    // hold of it.
    auto* panel = new QFileDialog(nullptr, message);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filters = openPanelNameFilters(mimeTypes);
    panel->setNameFilters(filters);
    // This is the joined filter when the types have any patterns, and otherwise the one for all
    // files.
    panel->selectNameFilter(filters.constFirst());
    PanelFolder::follow(panel, openPanelFolderKey(mimeTypes));
    // The finished signal comes for a cancelled panel too, so the completion is called once in
    // either case, with no path after a cancel. The panel can still be read here, as its deletion
    // waits for the event loop.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, completion](int result) {
        const QStringList files = panel->selectedFiles();
        if (completion)
            completion(
                result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.front()) : std::nullopt);
    });
    panel->open();
}

std::optional<QString> SkinnedProjectWindows::runSavePanel(
    const QString& suggestedPath, const QString& message, const QString& typeLabel, const QString& extension)
{
    const QString suffix = QLatin1Char('.') + extension;
    // On the stack because exec below waits for the user's decision, unlike the panels that answer
    // through a completion.
    PackageSavePanel panel(message, extension);
    // Works on a copy, as replace changes its string in place. The label "Project (%@)" with the
    // extension abc becomes "Project (*.abc)".
    panel.setNameFilter(QString(typeLabel).replace(QStringLiteral("%@"), QLatin1Char('*') + suffix));
    // Beside what it suggests: a suggested package that exists is not opened as a folder.
    const QFileInfo suggested(suggestedPath);
    panel.setDirectory(suggested.absolutePath());
    panel.selectFile(suggested.fileName());
    if (panel.exec() != QDialog::Accepted)
        return std::nullopt;
    // A package chosen in the panel comes before the ordinary selection and is returned as it is.
    if (!panel.chosenPackage().isEmpty())
        return panel.chosenPackage();
    if (panel.selectedFiles().isEmpty())
        return std::nullopt;
    // A name typed with another ending still gets the type's: a package named otherwise does not open again.
    QString path = panel.selectedFiles().constFirst();
    // Upper and lower case count as the same ending. For the extension abc, Final.ABC stays as it
    // is and Final.txt becomes Final.txt.abc.
    if (!path.endsWith(suffix, Qt::CaseInsensitive))
        path += suffix;
    return path;
}

// Turns the MIME types into name filters and passes the rest on. The leading colons in the call
// pick the free function of the same name, as the method would otherwise hide it.
void SkinnedProjectWindows::runProviderImportPanel(const QString& message, const QStringList& mimeTypes,
    bool multiple, const ProviderImportSettings& initial,
    std::function<void(bool accepted, const QStringList& paths, const ProviderImportSettings& settings)> completion)
{
    ::runProviderImportPanel(message, openPanelNameFilters(mimeTypes), multiple, initial, std::move(completion));
}

std::shared_ptr<ProjectWindows::ProgressWindow> SkinnedProjectWindows::showProgressWindow(const QString& message)
{
    return showDeterminateProgressWindow(message);
}

std::shared_ptr<ProjectWindows::ProgressWindow> SkinnedProjectWindows::showBusyWindow(const QString& message)
{
    return showBusyProgressWindow(message);
}

void SkinnedProjectWindows::showCSVImportWindow(ProjectDocument& project, std::shared_ptr<CSV> csv)
{
    CSVImportWindowController::show(project, std::move(csv));
}

std::shared_ptr<ProjectWindows::KeptWindow> SkinnedProjectWindows::showEventViewer(
    ProjectDocument& project, std::function<void()> closed)
{
    return EventViewerWindow::show(project, std::move(closed));
}

std::shared_ptr<ProjectWindows::KeptWindow> SkinnedProjectWindows::showEventViewer(
    PlaylistDocument& playlist, std::function<void()> closed)
{
    return EventViewerWindow::show(playlist, std::move(closed));
}

std::shared_ptr<ProjectWindows::SimpleReportWindow> SkinnedProjectWindows::showSimpleReport(
    ProjectDocument& project, std::function<void()> closed)
{
    return SimpleReportWindowController::showTimelineReport(project, std::move(closed));
}

namespace {

// A free-standing save panel for one file type; the completion gets the path, or none when cancelled.
void runTypedSavePanel(const QString& objectName, const QString& message, const QString& suggestedName,
    const QString& nameFilter, const QString& suffix, std::function<void(std::optional<QString> path)> completion,
    bool isExport = false)
{
    // Shared by the CSV, playlist and ZIP panels, which differ in name, filter, suffix and
    // starting folder.
    auto* panel = new QFileDialog(nullptr, message);
    panel->setObjectName(objectName);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setAcceptMode(QFileDialog::AcceptSave);
    panel->setFileMode(QFileDialog::AnyFile);
    panel->setNameFilter(nameFilter);
    // Added by the dialog when the typed name has no ending: goals becomes goals.csv in the CSV
    // panel.
    panel->setDefaultSuffix(suffix);
    // An export opens where the last one went; anything else in the documents folder, not in the folder Quorlane
    // was started from. A suggested path of its own still takes the panel there.
    if (isExport)
        ExportFolder::follow(panel);
    else
        panel->setDirectory(Functions::userDocumentsFolder());
    // Has to follow the choice of folder. If the suggested name carries a path, that path then
    // wins, where the reverse order would undo it.
    panel->selectFile(suggestedName);
    // Runs for both outcomes, so a caller hears of a cancel as an absent path and is not left
    // waiting.
    QObject::connect(panel, &QFileDialog::finished, panel, [panel, completion](int result) {
        const QStringList files = panel->selectedFiles();
        if (completion)
            completion(
                result == QDialog::Accepted && !files.isEmpty() ? std::optional<QString>(files.front()) : std::nullopt);
    });
    panel->open();
}

} // namespace

void SkinnedProjectWindows::runCSVSavePanel(
    const QString& message, const QString& suggestedName, std::function<void(std::optional<QString> path)> completion)
{
    // The final true marks an export, so the panel starts in the folder of the last one.
    runTypedSavePanel(QStringLiteral("csvSavePanel"), message, suggestedName, QStringLiteral("CSV (*.csv)"),
        QStringLiteral("csv"), std::move(completion), true);
}

namespace {

// A sheet with a line of text, a bar and a cancel button. The alert holds the widgets, and this
// object only watches it: once the alert has gone, the guarded pointer is null and later updates
// are ignored. Work still running can therefore go on reporting progress after the user has
// cancelled.
class SkinnedProgressSheet : public ProjectWindows::ProgressSheet {
public:
    SkinnedProgressSheet(QWidget* window, const QString& message, const QString& text, std::function<void()> cancelled)
    {
        auto* alert = new SkinnedAlert(window);
        alert->setObjectName(QStringLiteral("progressSheet"));
        alert->setText(message);
        alert->addButtonWithTitle(localized("Cancel", "export playlist"));
        auto* accessory = new QWidget;
        // The label and the bar are placed by hand without a layout, so the size is fixed to fit
        // them: text from 0 to 20, bar from 30 to 40.
        accessory->setFixedSize(400, 50);
        m_text = new QLabel(text, accessory);
        m_text->setObjectName(QStringLiteral("progressText"));
        m_text->setGeometry(0, 0, 400, 20);
        m_bar = new QProgressBar(accessory);
        m_bar->setGeometry(0, 30, 400, 10);
        // A thousand steps let the bar move by tenths of a percent, and setProgress scales to the
        // same number.
        m_bar->setRange(0, 1000);
        m_bar->setTextVisible(false);
        alert->setAccessoryView(accessory);
        m_alert = alert;
        // Captures the alert and the callback but not this object, which may be destroyed before
        // the answer comes. Only the first button, the one for cancelling, calls the callback.
        alert->beginSheet(window, [alert, cancelled = std::move(cancelled)](int answer) {
            // Deferred because the alert is still busy delivering its answer at this point.
            alert->deleteLater();
            if (answer == ModalResponse::firstButton && cancelled)
                cancelled();
        });
    }
    // Letting go of the last shared pointer closes the sheet, so a caller that drops it early
    // leaves no sheet behind.
    ~SkinnedProgressSheet() override { dismiss(); }

    void setText(const QString& text) override
    {
        // The label goes with the alert, so the alert's pointer is what tells whether the label
        // may still be used.
        if (m_alert)
            m_text->setText(text);
    }
    void setProgress(double value) override
    {
        // A share of 0.5 sets the bar to 500, and 1.7 is held at 1000. NaN has to be kept out
        // beforehand, because clamp would let it through and turning it into an int is undefined.
        if (m_alert && std::isfinite(value))
            m_bar->setValue(int(std::clamp(value, 0.0, 1.0) * 1000));
    }
    void dismiss() override
    {
        if (m_alert)
            m_alert->dismiss();
        // Makes a second call harmless, such as the one from the destructor after an explicit
        // dismiss.
        m_alert.clear();
    }

private:
    QPointer<SkinnedAlert> m_alert;
    // Plain pointers to children of the alert's accessory view, to be used only while m_alert is
    // set.
    QLabel* m_text = nullptr;
    QProgressBar* m_bar = nullptr;
};

} // namespace

std::shared_ptr<ProjectWindows::ProgressSheet> SkinnedProjectWindows::showProgressSheet(
    QWidget* window, const QString& message, const QString& text, std::function<void()> cancelled)
{
    return std::make_shared<SkinnedProgressSheet>(window, message, text, std::move(cancelled));
}

void SkinnedProjectWindows::runPlaylistSavePanel(const QString& message, const QString& suggestedName,
    const QString& extension, std::function<void(std::optional<QString> path)> completion)
{
    // Not marked as an export, so the panel starts in the user's documents folder. The extension
    // serves as both filter and default suffix.
    runTypedSavePanel(QStringLiteral("playlistSavePanel"), message, suggestedName,
        QStringLiteral("*.") + extension, extension, std::move(completion));
}

void SkinnedProjectWindows::runZipSavePanel(
    const QString& message, const QString& suggestedName, std::function<void(std::optional<QString> path)> completion)
{
    // Counts as an export like the CSV file, so both kinds start from the same remembered folder.
    runTypedSavePanel(QStringLiteral("zipSavePanel"), message, suggestedName, QStringLiteral("ZIP (*.zip)"),
        QStringLiteral("zip"), std::move(completion), true);
}
