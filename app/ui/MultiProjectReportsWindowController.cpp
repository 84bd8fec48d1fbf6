/*
 * Runs the window of a report over several projects: a project list, the report and an inspector
 * side by side, with saving, closing and the loading of the projects. Each load that ends arrives
 * as a notification in projectFinishedLoading, which updates the panes, shows the progress in the
 * window title and, once all loads are done, offers to search a folder for projects without a
 * document. A search reloads those projects, so its results come back along the same path.
 * m_closing is shared by these steps: once it is set, late notifications and answers are ignored
 * and the window may close without a question.
 */
#include "app/ui/MultiProjectReportsWindowController.h"

#include "app/ui/ApplicationMenus.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationName.h"
#include "project/MultiProjectReportDocument.h"
#include "reports/MultiProject.h"
#include "reports/ui/CoalescedRun.h"
#include "reports/ui/MultiProjectReportsInspectorViewController.h"
#include "reports/ui/MultiProjectReportsMainViewController.h"
#include "reports/ui/MultiProjectReportsMenuViewController.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"
#include "widgets/PanelFolder.h"

#include <QAction>
#include <QCursor>
#include <QFileDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <utility>

namespace {

// In milliseconds; handed to the CoalescedRun that calls showProgress, so that many projects
// finishing close together need not each redraw the progress.
constexpr int progressIntervalMs = 100;

} // namespace

// Builds the whole window before setWindow hands it to the base class. No document is attached
// yet; setDocument does that later, so the actions created here have to cope with a null
// m_document.
MultiProjectReportsWindowController::MultiProjectReportsWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("MultiProjectReports"), parent)
    , m_progress(std::make_unique<CoalescedRun>(this, [this] { showProgress(); }, progressIntervalMs))
{
    auto* window = new QMainWindow;
    window->setObjectName(QString::fromLatin1(InterfaceIdentifier::Scene::multiProjectReportsWindowController));
    window->resize(1100, 680);
    m_split = new QSplitter(Qt::Horizontal, window);
    m_split->setObjectName(QStringLiteral("MultiProjectReportsSplitViewController"));
    m_menu = new MultiProjectReportsMenuViewController(m_split);
    m_main = new MultiProjectReportsMainViewController(nullptr, m_split);
    m_inspector = new MultiProjectReportsInspectorViewController(m_split);
    m_split->addWidget(m_menu);
    m_split->addWidget(m_main);
    m_split->addWidget(m_inspector);
    // Just the middle pane stretches: the starting widths of 240, 600 and 260 add up to the
    // window's 1100, and a window made 200 wider gives that space to the report.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    m_split->setStretchFactor(2, 0);
    m_split->setSizes({ 240, 600, 260 });
    // The panes refer to one another, so they are linked after all three exist.
    m_menu->setMainViewController(m_main);
    m_menu->setInspectorViewController(m_inspector);
    m_inspector->setMainViewController(m_main);
    m_inspector->setMenuViewController(m_menu);
    window->setCentralWidget(m_split);

    QToolBar* toolbar = window->addToolBar(localized("Multi-project report", "multi project report toolbar"));
    toolbar->setObjectName(QStringLiteral("multiProjectReportsToolbar"));
    toolbar->setMovable(false);
    toolbar->addAction(localized("Projects", "multi project report toolbar"), this, [this] { toggleSidebar(); })
        ->setObjectName(QStringLiteral("toggleSidebar"));
    toolbar->addAction(localized("Reports", "multi project report toolbar"), this, [this] { showReportMenu(); })
        ->setObjectName(QStringLiteral("showReportMenu"));
    toolbar->addAction(localized("Inspector", "multi project report toolbar"), this, [this] { toggleInspector(); })
        ->setObjectName(QStringLiteral("toggleInspector"));

    QMenu* file = window->menuBar()->addMenu(localized("&File", "Menu title"));
    file->setObjectName(QStringLiteral("fileMenu"));
    ApplicationMenus::addFileItems(file);
    file->addSeparator();
    QAction* save = file->addAction(localized("&Save", "Menu item"), this, [this] {
        if (!m_document)
            return;
        // A document that already has a file is saved in place; an untitled one goes through the
        // save panel. The callback is empty because no closing waits for the outcome here.
        if (!m_document->fileUrl().isEmpty()) {
            m_document->saveDocument();
            return;
        }
        saveAsPanel([](bool) { });
    });
    save->setObjectName(QStringLiteral("saveDocument"));
    save->setShortcut(QKeySequence::Save);
    QAction* close = file->addAction(localized("Close", "Menu item"), this, [this] {
        // this-> is required: inside the constructor, plain window would name the local variable,
        // which this lambda does not capture.
        if (this->window())
            this->window()->close();
    });
    close->setObjectName(QStringLiteral("performClose"));
    close->setShortcut(QKeySequence::Close);
    ApplicationMenus::addHelpMenu(window->menuBar());
    // Must come before the help button is placed, since the next line reads the window back
    // through this->window().
    setWindow(window);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Reports over several projects"));
}

MultiProjectReportsWindowController::~MultiProjectReportsWindowController()
{
    // documentWillClose removes the observer as well; this covers a controller that is destroyed
    // without that call.
    NotificationCenter::defaultCenter().removeObserver(m_loadObserver);
}

void MultiProjectReportsWindowController::windowDidLoad()
{
    QPointer<MultiProjectReportsWindowController> self(this);
    // No particular sender is given, so projectFinishedLoading has to pick out its own projects.
    // Delivery is on the main thread because the handler changes widgets, and the QPointer turns a
    // notification that arrives after the controller is gone into a no-op.
    m_loadObserver = NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::multiProjectFinishedLoading), nullptr,
        NotificationCenter::Delivery::MainThread, [self](const Notification& notification) {
            if (self)
                self->projectFinishedLoading(notification.object);
        });
}

// Accepts null, which detaches the panes and leaves the window title as it was.
void MultiProjectReportsWindowController::setDocument(MultiProjectReportDocument* document)
{
    m_document = document;
    m_main->setDocument(document);
    m_menu->setDocument(document);
    m_inspector->setDocument(document);
    if (window() && document)
        window()->setWindowTitle(document->displayName());
    if (document) {
        QPointer<MultiProjectReportsWindowController> self(this);
        // Saving under a new name can change displayName, so the title is built again with the
        // subtitle last shown.
        connect(document, &Document::fileUrlChanged, this, [self] {
            if (self)
                self->setSubtitle(self->m_subtitle);
        });
    }
}

void MultiProjectReportsWindowController::showWindow()
{
    SkinnedWindowController::showWindow();
}

// Sets the flag at once but hides the window on the next turn of the event loop, after the caller
// has returned. The window may be deleted by then, hence the QPointer.
void MultiProjectReportsWindowController::hideWindow()
{
    m_closing = true;
    QPointer<QWidget> shown = window();
    QTimer::singleShot(0, this, [shown] {
        if (shown)
            shown->hide();
    });
}

ReportPane* MultiProjectReportsWindowController::reportPane() const
{
    return m_main;
}

void MultiProjectReportsWindowController::selectReport(const std::optional<QString>& path)
{
    // No path means no change: the report that is open stays open.
    if (!path)
        return;
    m_main->openReport(*path);
}

void MultiProjectReportsWindowController::reloadSelectedReport()
{
    m_main->reloadSelectedReport();
}

void MultiProjectReportsWindowController::reloadProjects()
{
    m_menu->reloadData();
}

void MultiProjectReportsWindowController::showLoading()
{
    m_main->showLoading();
}

void MultiProjectReportsWindowController::hideLoading()
{
    m_main->hideLoading();
}

// Returns as soon as the panel is open; the outcome comes through saved. It gets true after a
// successful save, and false if the panel is cancelled, no file is chosen, the document is gone or
// the save fails.
void MultiProjectReportsWindowController::saveAsPanel(std::function<void(bool saved)> saved)
{
    auto* dialog = new QFileDialog(window(), localized("Save", "Menu item"));
    dialog->setObjectName(QStringLiteral("saveMultiProjectReportPanel"));
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::reports));
    dialog->setNameFilter(QStringLiteral("*.") + QLatin1String(MultiProjectReportDocument::fileExtension));
    dialog->setDefaultSuffix(QLatin1String(MultiProjectReportDocument::fileExtension));
    dialog->selectFile(localized("Multi-project report", "multi project report default name"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<MultiProjectReportDocument> document = m_document;
    // Shared by the two handlers below, which each hold their own copy of the pointer. Together
    // with the check of the result it keeps an accepted panel from also being reported as
    // cancelled.
    auto answered = std::make_shared<bool>(false);
    connect(dialog, &QFileDialog::accepted, this, [document, dialog, saved, answered] {
        *answered = true;
        const QStringList chosen = dialog->selectedFiles();
        if (!document || chosen.isEmpty()) {
            saved(false);
            return;
        }
        QPointer<MultiProjectReportDocument> target = document;
        document->saveAs(chosen.front(), [target, saved](const std::optional<Error>& error) {
            // The failure is shown first and then reported as saved(false), so a close that waits
            // for this save does not go ahead. If the document has gone in the meantime, the
            // message appears without a parent window.
            if (error)
                Functions::showMessage(error->localizedDescription(), AlertStyle::critical,
                    target && target->window() ? target->window()->windowForSheet() : nullptr);
            saved(!error);
        });
    });
    connect(dialog, &QFileDialog::finished, this, [saved, answered](int result) {
        if (result != QDialog::Accepted && !*answered)
            saved(false);
    });
    dialog->open();
}

// completion receives true when the document may close. Don't Save gives true at once; Cancel, any
// other answer and a controller that no longer exists give false.
void MultiProjectReportsWindowController::askToSaveUntitled(std::function<void(bool shouldClose)> completion)
{
    QPointer<MultiProjectReportsWindowController> self(this);
    Functions::showAlertWithButtons(localized("Do you want to save the changes made to this multi-project report?",
                                        "multi project report closes unsaved"),
        { localized("Save…", "multi project report closes unsaved"),
            localized("Don't Save", "multi project report closes unsaved"), localized("Cancel", "Cancel button") },
        AlertStyle::warning, window(), [self, completion](int answer) {
            if (!self || (answer != ModalResponse::firstButton && answer != ModalResponse::secondButton)) {
                completion(false);
                return;
            }
            if (answer == ModalResponse::secondButton) {
                completion(true);
                return;
            }
            // Saved and may close are the same answer here, so completion is passed on as it is:
            // cancelling the panel or failing to write keeps the report open.
            self->saveAsPanel(completion);
        });
}

void MultiProjectReportsWindowController::documentWillClose()
{
    // Set before anything is taken down, because m_document is not cleared here and this flag is
    // what makes projectFinishedLoading and showProgress return early. The pending progress run is
    // then cancelled before the panes let go of the document.
    m_closing = true;
    NotificationCenter::defaultCenter().removeObserver(m_loadObserver);
    m_progress->cancel();
    m_inspector->showProject(nullptr);
    m_main->documentWillClose();
    m_menu->setDocument(nullptr);
    m_inspector->setDocument(nullptr);
}

void MultiProjectReportsWindowController::setSubtitle(const QString& subtitle)
{
    // Stored even when there is no window or document yet, so that a later change of the file's
    // location can reuse it. A document named Cup with the subtitle Loading 2/5 gives the title
    // Cup — Loading 2/5; an empty subtitle gives just Cup.
    m_subtitle = subtitle;
    if (!window() || !m_document)
        return;
    const QString title = m_document->displayName();
    window()->setWindowTitle(subtitle.isEmpty() ? title : title + QStringLiteral(" — ") + subtitle);
}

void MultiProjectReportsWindowController::projectFinishedLoading(const void* object)
{
    if (!m_document || m_closing)
        return;
    const auto& projects = m_document->projects();
    // The sender is compared by address and not dereferenced, so a pointer to some other kind of
    // object does no harm.
    const auto own = std::find_if(
        projects.begin(), projects.end(), [object](const auto& project) { return project.get() == object; });
    // Loads of other windows' projects (and of packages not listed) are theirs.
    if (own == projects.end())
        return;
    // Holds its own reference, so the project stays alive through the calls below even if the
    // document's list changes.
    const std::shared_ptr<MultiProject> project = *own;
    m_main->showLoading();
    m_menu->reloadItem(project.get());
    if (project->doneLoading()) {
        // searchFolder noted this project. The entry is removed on the first finished load, found
        // or not, so one search marks the document as changed at most once per entry. Entries
        // whose project is gone lock to null and do not match.
        const auto searched = std::find_if(m_searched.begin(), m_searched.end(),
            [&](const auto& weak) { return weak.lock() == project; });
        if (searched != m_searched.end()) {
            m_searched.erase(searched);
            // Found in the folder: its new place is written with the document.
            if (project->projectExists())
                m_document->updateChangeCount(Document::ChangeType::changeDone);
        }
    }
    m_main->readLoadedProjects();
    // While loads are outstanding the progress is requested and may be merged with others. The
    // last one runs it immediately, so the title is brought up to date before the loading display
    // is hidden.
    if (!m_document->allProjectsLoaded()) {
        m_progress->request();
        return;
    }
    m_progress->runNow();
    m_main->hideLoading();
    m_main->showLoadedProjects();
    // With all loads over, a project that still has no document counts as missing.
    if (std::any_of(projects.begin(), projects.end(), [](const auto& each) { return !each->document(); }))
        askForMissingProjects();
}

void MultiProjectReportsWindowController::showProgress()
{
    if (!m_document || m_closing)
        return;
    m_inspector->showProject(m_inspector->currentMultiProject());
    const auto& projects = m_document->projects();
    const auto total = projects.size();
    // count_if returns a signed number; the cast lets it be compared with size(). With 2 of 5 done
    // the message reads Loading 2/5. At 5 of 5, or with an empty list, the counts are equal and
    // the subtitle is cleared.
    const auto done = std::size_t(
        std::count_if(projects.begin(), projects.end(), [](const auto& each) { return each->doneLoading(); }));
    if (done == total) {
        setSubtitle(QString());
        return;
    }
    const QString message = localized("Loading %@/%@",
        "Loading multi projcects. args = count of done loaded, count of total projects needed loading",
        QString::number(done), QString::number(total));
    setSubtitle(message);
    m_main->setLoadingMessage(message);
}

void MultiProjectReportsWindowController::askForMissingProjects()
{
    // Several loads can end while the question is on screen; the flag keeps them from opening a
    // second one. Any answer clears it, so the question can return if a search leaves projects
    // missing.
    if (m_questionOpen)
        return;
    m_questionOpen = true;
    QPointer<MultiProjectReportsWindowController> self(this);
    Functions::showAlertWithButtons(
        localized("Some projects could not be found. Would you like to point to a folder where Qorl can search for "
                  "the missing projects? You can manually select a new location for each project as well.",
            "Missing projects in multi project report"),
        { localized("Yes, select a location to search.", "Multi project report search for a location"),
            localized("No", "Default no button") },
        AlertStyle::warning, window(), [self](int answer) {
            if (!self)
                return;
            self->m_questionOpen = false;
            // The window may have begun to close while the question was open, in which case no
            // folder panel is opened.
            if (answer != ModalResponse::firstButton || self->m_closing)
                return;
            auto* dialog = new QFileDialog(self->window());
            dialog->setObjectName(QStringLiteral("searchFolderPanel"));
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->setFileMode(QFileDialog::Directory);
            dialog->setOption(QFileDialog::ShowDirsOnly);
            PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::documents));
            dialog->setAttribute(Qt::WA_DeleteOnClose);
            QObject::connect(dialog, &QFileDialog::accepted, self, [self, dialog] {
                const QStringList chosen = dialog->selectedFiles();
                if (self && !chosen.isEmpty())
                    self->searchFolder(chosen.front());
            });
            dialog->open();
        });
}

void MultiProjectReportsWindowController::searchFolder(const QString& folder)
{
    if (!m_document || folder.isEmpty())
        return;
    m_main->showLoading();
    for (const auto& project : m_document->projects()) {
        // Projects that have their document keep their location; just the missing ones are pointed
        // at the folder.
        if (project->document())
            continue;
        project->setLocalUrl(folder);
        // Noted before reload starts, so projectFinishedLoading finds the entry however soon the
        // load ends.
        m_searched.push_back(project);
        project->reload(false);
    }
}

void MultiProjectReportsWindowController::toggleSidebar()
{
    m_menu->setVisible(!m_menu->isVisible());
}

void MultiProjectReportsWindowController::toggleInspector()
{
    m_inspector->setVisible(!m_inspector->isVisible());
}

void MultiProjectReportsWindowController::showReportMenu()
{
    // Read before the menu is fetched, so the menu opens where the pointer was at the click.
    const QPoint at = QCursor::pos();
    if (QMenu* menu = m_main->reportsMenu())
        menu->popup(at);
}

// Answers false while the document is still being asked, since canClose replies through a
// callback. If the reply is yes, the document itself is closed on the next turn of the event loop,
// outside the handling of this close request; if it is no, the window simply stays. Once m_closing
// is set, a further request passes straight through.
bool MultiProjectReportsWindowController::windowShouldClose()
{
    if (m_closing || !m_document)
        return true;
    QPointer<MultiProjectReportDocument> document = m_document;
    document->canClose([document](bool shouldClose) {
        if (shouldClose && document)
            QTimer::singleShot(0, document, [document] {
                if (document)
                    document->close();
            });
    });
    return false;
}
