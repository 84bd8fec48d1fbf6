/*
 * Shows the angle videos of a project or a stand-alone playlist in a side bar and opens the
 * selected one in the field colour editor. Each video row stores an index into m_videos, which
 * reloadSidebar rebuilds together with the rows. The row-change signal carries a selection to the
 * editor, and reloadSidebar blocks it while rebuilding so that the shown video survives. The
 * wizard and the rescan are refused while a project records. A window is found again as a direct
 * child of its document and is detached when it closes.
 */
#include "app/ui/AngleVideoFieldColorsWindowController.h"

#include "app/ui/FieldColorWizardWindowController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistAngleVideos.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/FieldColorRescan.h"
#include "video/MainVideo.h"
#include "video/ui/AngleVideoFieldColorsViewController.h"
#include "video/ui/FieldColorWizardViewController.h"
#include "widgets/HelpButton.h"

#include <QAction>
#include <QFileInfo>
#include <QFont>
#include <QListWidget>
#include <QMainWindow>
#include <QSplitter>
#include <QToolBar>

namespace {

// A side-bar row: its video's index in the window's list, or none for an item's title.
QListWidgetItem* fieldColorsSidebarRow(QListWidget& sidebar, const QString& text, int video)
{
    auto* row = new QListWidgetItem(text, &sidebar);
    // The index lets videoAtRow find the video. A title's -1 stands for no video, and its cleared
    // flags keep the user from selecting it.
    row->setData(Qt::UserRole, video);
    if (video < 0) {
        row->setFlags(Qt::NoItemFlags);
        QFont font = row->font();
        font.setBold(true);
        row->setFont(font);
    }
    return row;
}

} // namespace

AngleVideoFieldColorsWindowController::AngleVideoFieldColorsWindowController(Document* document)
    : SkinnedWindowController(QStringLiteral("AngleVideoFieldColors"), document)
    , m_document(document)
    , m_window(new QMainWindow)
    , m_split(new QSplitter)
    , m_sidebar(new QListWidget)
    , m_editor(new AngleVideoFieldColorsViewController)
{
    setObjectName(QStringLiteral("AngleVideoFieldColorsWindowController"));
    QToolBar* toolbar = m_window->addToolBar(localized("Field colors", "field color toolbar"));
    toolbar->setMovable(false);
    // Not localised: the labels change with the state and are compared as they stand.
    m_selectColor = toolbar->addAction(QStringLiteral("Select color"));
    m_selectColor->setObjectName(QStringLiteral("selectColor"));
    connect(m_selectColor, &QAction::triggered, this, [this] { toggleSelectColor(); });
    QAction* wizard = toolbar->addAction(localized("Field color wizard", "field color toolbar item"));
    wizard->setObjectName(QStringLiteral("openFieldColorWizard"));
    connect(wizard, &QAction::triggered, this, [this] { openFieldColorWizard(); });
    QAction* rescan = toolbar->addAction(localized("Rescan colors", "field color toolbar item"));
    rescan->setObjectName(QStringLiteral("rescanColors"));
    connect(rescan, &QAction::triggered, this, [this] { rescanAllColors(); });
    QAction* sidebarItem = toolbar->addAction(localized("Sidebar", "field color toolbar item"));
    sidebarItem->setObjectName(QStringLiteral("toggleSidebar"));
    connect(sidebarItem, &QAction::triggered, this, [this] { toggleSidebar(); });
    HelpButton::addToToolbar(toolbar, QStringLiteral("Field colours"));

    m_sidebar->setObjectName(QStringLiteral("fieldColorVideos"));
    m_split->addWidget(m_sidebar);
    m_split->addWidget(m_editor);
    m_split->setStretchFactor(1, 1);
    m_window->setCentralWidget(m_split);
    m_window->resize(900, 560);
    // A title row or no row at all gives a null video, which clears the editor.
    connect(m_sidebar, &QListWidget::currentRowChanged, this, [this](int row) { m_editor->setAngleVideo(videoAtRow(row)); });
    setSubtitle(localized("Field color selector", "angle video color detection"));
    setWindow(m_window);
    setClosesOnEscape(true);
    // Must follow the connection above, because the first selection reaches the editor through
    // that signal.
    reloadSidebar();
}

AngleVideoFieldColorsWindowController* AngleVideoFieldColorsWindowController::show(
    ProjectDocument* document, QWidget* parentWindow)
{
    if (!document)
        return nullptr;
    if (document->captureMode()) {
        Functions::showMessage(
            localized("This function is not available while in capture mode.", "Trying to load window in capture mode."),
            AlertStyle::informational, parentWindow);
        return nullptr;
    }
    return showFor(document);
}

// A stand-alone playlist never captures: no refusal.
AngleVideoFieldColorsWindowController* AngleVideoFieldColorsWindowController::show(PlaylistDocument* document, QWidget*)
{
    return document ? showFor(document) : nullptr;
}

AngleVideoFieldColorsWindowController* AngleVideoFieldColorsWindowController::showFor(Document* document)
{
    // Only direct children are searched, so the window found belongs to this very document. A
    // second call reuses it, and showWindow refreshes its rows.
    auto* controller
        = document->findChild<AngleVideoFieldColorsWindowController*>(QString(), Qt::FindDirectChildrenOnly);
    if (!controller)
        controller = new AngleVideoFieldColorsWindowController(document);
    controller->showWindow();
    return controller;
}

std::vector<std::shared_ptr<AngleVideo>> AngleVideoFieldColorsWindowController::angleVideos(const Document* document)
{
    // A project yields the videos of its angles and a playlist those of its highlights. A null or
    // other document, or one without a playlist, yields an empty list.
    if (const auto* project = qobject_cast<const ProjectDocument*>(document))
        return project->projectAngles().angles()->allVideos();
    if (const auto* playlist = qobject_cast<const PlaylistDocument*>(document); playlist && playlist->playlist())
        return playlistAngleVideos(playlist->playlist()->highlights());
    return {};
}

void AngleVideoFieldColorsWindowController::showWindow()
{
    // Picks up videos added or removed since the window was last shown.
    reloadSidebar();
    SkinnedWindowController::showWindow();
}

FieldColorWizardWindowController* AngleVideoFieldColorsWindowController::fieldColorWizardWindowController() const
{
    return m_fieldColorWizardWindowController;
}

void AngleVideoFieldColorsWindowController::openFieldColorWizard()
{
    if (isRecording()) {
        Functions::runModalAlert(QStringLiteral("Unable to start field color wizard during capture."),
            { localized("Ok", "default ok button") }, AlertStyle::informational);
        return;
    }
    // Made on first use and kept, so later calls show the same wizard.
    if (!m_fieldColorWizardWindowController)
        m_fieldColorWizardWindowController = new FieldColorWizardWindowController(m_document, this);
    m_fieldColorWizardWindowController->showWindow();
}

void AngleVideoFieldColorsWindowController::openFieldColorWizard(const std::shared_ptr<AngleVideo>& video)
{
    // Checked here as well as in the overload called below, so that during capture no wizard is
    // made and no preferred video is set.
    if (isRecording()) {
        Functions::showMessage(
            QStringLiteral("Unable to start field color wizard during capture."), AlertStyle::informational, m_window);
        return;
    }
    // Set before the window shows, so that the first showing already selects it.
    if (!m_fieldColorWizardWindowController)
        m_fieldColorWizardWindowController = new FieldColorWizardWindowController(m_document, this);
    m_fieldColorWizardWindowController->contentViewController()->setPreferredAngleVideo(video);
    openFieldColorWizard();
}

bool AngleVideoFieldColorsWindowController::selectVideo(const AngleVideo& video)
{
    for (int row = 0; row < m_sidebar->count(); ++row) {
        // Compares addresses, so it finds this very object and not another one for the same file.
        // Title rows give null, which cannot match.
        if (videoAtRow(row).get() == &video) {
            m_sidebar->setCurrentRow(row);
            return true;
        }
    }
    return false;
}

std::shared_ptr<AngleVideo> AngleVideoFieldColorsWindowController::videoAtRow(int row) const
{
    const QListWidgetItem* item = m_sidebar->item(row);
    // For the rows title, video, video, title, video the stored numbers are -1, 0, 1, -1, 2, so
    // row 4 gives m_videos[2]. A row that does not exist counts as -1 too.
    const int index = item ? item->data(Qt::UserRole).toInt() : -1;
    return index >= 0 && index < int(m_videos.size()) ? m_videos[size_t(index)] : nullptr;
}

void AngleVideoFieldColorsWindowController::reloadSidebar()
{
    // Fetched before the lists are cleared. The shared pointer keeps the video alive for the
    // comparison below even if the document has dropped it.
    const std::shared_ptr<AngleVideo> shown = m_editor->angleVideo();
    // Clearing the list changes the current row, and without the block that signal would set the
    // editor to no video and lose its state.
    QSignalBlocker blocker(m_sidebar);
    m_sidebar->clear();
    m_videos.clear();
    const auto addVideo = [this](const std::shared_ptr<AngleVideo>& video, const QString& angleTitle) {
        // The size is read before the push, so it equals the position the video is about to take:
        // with three in the list, the row stores 3. The row must therefore be made first.
        fieldColorsSidebarRow(*m_sidebar, QFileInfo(video->url).fileName(), int(m_videos.size()))
            ->setToolTip(angleTitle);
        m_videos.push_back(video);
    };
    if (auto* project = qobject_cast<ProjectDocument*>(m_document.data())) {
        for (const auto& angle : project->projectAngles().angles()->items)
            for (const auto& video : angle->videos())
                addVideo(video, angle->title);
    } else if (auto* playlist = qobject_cast<PlaylistDocument*>(m_document.data()); playlist && playlist->playlist()) {
        // Each clip under its name, grouped ones too; pictures and title slides have no footage to key.
        std::vector<std::shared_ptr<PlaylistHighlight>> items;
        flattenPlaylistItems(playlist->playlist()->highlights(), false, items);
        for (const auto& item : items) {
            if (item->type != PlaylistHighlightItemType::Highlight)
                continue;
            // Added for every clip, so one without angles of its own still shows its title.
            fieldColorsSidebarRow(*m_sidebar, item->name(), -1);
            if (item->standaloneAngles)
                for (const auto& angle : item->standaloneAngles->items)
                    for (const auto& video : angle->videos())
                        addVideo(video, angle->title);
        }
    }
    // The video shown stays shown (its unsaved picks with it); else the first one.
    int row = -1;
    for (int each = 0; each < m_sidebar->count() && row < 0; ++each) {
        if (shown && videoAtRow(each) == shown)
            row = each;
    }
    // The signal is still blocked here, so selecting the row again does not load the video into
    // the editor a second time. The blocker's destructor lifts the block on return.
    if (row >= 0) {
        m_sidebar->setCurrentRow(row);
        return;
    }
    // Skips the titles: in a playlist row 0 is a clip's name, so the first video is at row 1 or
    // later.
    for (int each = 0; each < m_sidebar->count() && row < 0; ++each) {
        if (videoAtRow(each))
            row = each;
    }
    // Signals must flow again before the selection, as it is the signal that loads the video. With
    // no video there is no row to select, so the editor is cleared directly.
    blocker.unblock();
    if (row >= 0)
        m_sidebar->setCurrentRow(row);
    else
        m_editor->setAngleVideo(nullptr);
}

void AngleVideoFieldColorsWindowController::setSubtitle(const QString& subtitle)
{
    m_subtitle = subtitle;
    m_window->setWindowTitle(localized("Field Colors", "field color window") + QStringLiteral(" — ") + subtitle);
}

// Only a project with a main video can be recording; for a playlist this is false.
bool AngleVideoFieldColorsWindowController::isRecording() const
{
    const auto* project = qobject_cast<const ProjectDocument*>(m_document.data());
    return project && project->mainVideo() && project->mainVideo()->recording();
}

void AngleVideoFieldColorsWindowController::toggleSelectColor()
{
    // The editor holds the state and the button names the next action, so it reads "Stop
    // selecting" while selecting is on.
    const bool selecting = !m_editor->isSelecting();
    m_editor->setSelecting(selecting);
    m_selectColor->setText(selecting ? QStringLiteral("Stop selecting") : QStringLiteral("Select color"));
}

void AngleVideoFieldColorsWindowController::toggleSidebar()
{
    m_sidebar->setVisible(!m_sidebar->isVisible());
}

void AngleVideoFieldColorsWindowController::rescanAllColors()
{
    if (isRecording()) {
        Functions::showMessage(localized("Unable to rescan colors during capture.", "During capture this is not allowed"),
            AlertStyle::informational, m_window);
        return;
    }
    if (!m_document)
        return;
    // The question is answered later, so the callback checks that the window still exists.
    // runRescan then checks the document again, which may have closed in between.
    QPointer<AngleVideoFieldColorsWindowController> self(this);
    Functions::confirmAsync(localized("Are you sure you want to rescan all the angle videos? This will undo any custom "
                                      "colors and reset to the default colors found by Quorlane.",
                                "angle video color detection"),
        m_window, [self](bool yes) {
            if (self && yes)
                self->runRescan();
        });
}

void AngleVideoFieldColorsWindowController::runRescan()
{
    if (!m_document)
        return;
    // The editor's unsaved picks would otherwise be saved over the new colours.
    const int row = m_sidebar->currentRow();
    m_editor->endEditing();
    setSubtitle(localized("Scanning colors... please wait", "angle video color detection"));
    QPointer<AngleVideoFieldColorsWindowController> self(this);
    // The scan reports back through a callback, which does nothing if the window has gone by then.
    FieldColorRescan::run(angleVideos(m_document), [self, row](const QStringList& failures) {
        if (!self)
            return;
        self->scanFinished(failures);
        // Restores the former video only if the editor has none. A video the user selected during
        // the scan stays.
        if (!self->m_editor->angleVideo())
            self->m_editor->setAngleVideo(self->videoAtRow(row));
    });
}

void AngleVideoFieldColorsWindowController::scanFinished(const QStringList& failures)
{
    // One message covers the whole run: success if the list is empty, else a warning that joins
    // the failures with commas.
    if (failures.isEmpty())
        Functions::showMessage(
            localized("Scanning successful", "angle video color detection"), AlertStyle::informational, m_window);
    else
        Functions::showMessage(localized("Scanning error for videos:", "angle video color detection")
                + QLatin1Char(' ') + failures.join(QStringLiteral(", ")),
            AlertStyle::warning, m_window);
    // Replaces the "please wait" subtitle after success and failure alike.
    setSubtitle(localized("Field color selector", "angle video color detection"));
    m_editor->showFrame();
}

void AngleVideoFieldColorsWindowController::windowWillClose()
{
    // Editing ends before the base class handles the close and the controller is given up.
    m_editor->endEditing();
    SkinnedWindowController::windowWillClose();
    // Without a parent this controller is no longer found by showFor, which then makes a new one.
    // The deletion is deferred because this method is still running on the object.
    setParent(nullptr);
    deleteLater();
}
