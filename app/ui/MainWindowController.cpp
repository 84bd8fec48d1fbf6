/*
 * Builds the project window around a ProjectDocument and keeps its title, menu marks and toolbar
 * in step with the project. The constructor assembles panes, toolbar and menu and then hands the
 * window to the base class. A close request is refused at first while runCloseChecks asks its
 * questions; their approval sets m_closeApproved and closes again. Work that has to wait for a
 * layout or for the current event to end goes through runOnMain, holding a QPointer because the
 * controller may be gone by then. eventFilter watches the window, the top split and the toolbar
 * menus to trigger these updates.
 */
#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/CommandTable.h"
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
#include "project/RecordingSession.h"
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
#include "widgets/WindowHelpers.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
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
#include <map>

namespace {

// Stands in the item list several times, unlike the other identifiers, so buildToolbar stores no
// item under it.
constexpr const char* flexibleSpaceIdentifier = "NSToolbarFlexibleSpaceItem";

// QToolBar has no stretch of its own, so an empty widget with an expanding policy takes the spare
// width. Several of them in one toolbar share it.
QWidget* newFlexibleSpace(QWidget* parent)
{
    auto* space = new QWidget(parent);
    space->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return space;
}

// The two pictures of the video-state item: a check mark in a circle, or an orange warning triangle.
QIcon videoStateIcon(MainWindowController::VideoState state)
{
    // A null icon takes the picture off the item again when there is nothing to tell.
    if (state == MainWindowController::VideoState::none)
        return {};
    QPixmap picture(32, 32);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    if (state == MainWindowController::VideoState::ok) {
        painter.setPen(QPen(QColor(0x4c, 0xaf, 0x50), 2.5));
        // The 2.5 wide pen reaches 1.25 past the shape, so the ring covers 1.75 to 30.25 and stays
        // inside the 32 pixel picture.
        painter.drawEllipse(QRectF(3, 3, 26, 26));
        QPainterPath check;
        check.moveTo(9.5, 16.5);
        check.lineTo(14, 21);
        check.lineTo(22.5, 11);
        painter.drawPath(check);
    } else {
        QPainterPath triangle;
        triangle.moveTo(16, 3);
        triangle.lineTo(30, 28);
        triangle.lineTo(2, 28);
        triangle.closeSubpath();
        painter.fillPath(triangle, QColor(0xff, 0x95, 0x00));
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // The exclamation mark: a stroke from 11 to 19 and a point at 24. The round cap makes that
        // point a dot 3 wide.
        painter.drawLine(QPointF(16, 11), QPointF(16, 19));
        painter.drawPoint(QPointF(16, 24));
    }
    return QIcon(picture);
}

} // namespace

// The order of the steps counts. The content has to be the window's child before buildToolbar,
// which finds the window through it, and the tool view has to be in its pane before its menus are
// wired up below. setWindow comes once toolbar and menu are built, so mainWindow() returns null
// until then.
MainWindowController::MainWindowController(ProjectDocument* document)
    : SkinnedWindowController(QStringLiteral("ProjectWindow"), document)
    , m_document(document)
{
    auto* window = new QMainWindow;
    window->setObjectName(QStringLiteral("ProjectWindow"));
    // Closing just hides the window. It belongs to this controller, whose destructor deletes it;
    // deletion on close would take m_content and the toolbar away while the controller still uses
    // them.
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(1280, 800);
    window->setMinimumSize(640, 400);
    m_content = new AnalyserViewController(window);
    window->setCentralWidget(m_content);
    // The panes whose features exist are filled here; the others show their names.
    m_content->videoPane()->setContent(new VideoViewController(document));
    m_content->timelinePane()->setContent(new TimelineViewController(document));
    m_content->reportPane()->setContent(new ReportAnalyserViewController(document));
    // Before the project restores its scheme tabs into it.
    m_content->toolPane()->setToolView(new ToolView(document));
    buildToolbar();
    addEditingToolbarItems();
    buildMainMenu();
    setWindow(window);
    // The toolbar's scheme and playlist menus are the tool view's: its commands and its tabs.
    for (const bool schemes : { true, false }) {
        const QString identifier
            = schemes ? QStringLiteral("highlightschemesToolbarItem") : QStringLiteral("playlistsToolbarItem");
        QMenu* menu = m_toolbarMenus.value(identifier);
        if (!menu)
            continue;
        // Filled anew as it opens, so the menu shows the tool view's commands and tabs of that
        // moment instead of a copy that has to be kept up to date.
        connect(menu, &QMenu::aboutToShow, this, [this, menu, schemes] {
            menu->clear();
            if (auto* tools = qobject_cast<ToolView*>(m_content->toolPane()->toolView())) {
                tools->rebuildMenu();
                // The actions are borrowed, not copied: they belong to the tool view, and clear()
                // above takes them out of this menu without deleting them, since QMenu deletes
                // just the actions it owns.
                menu->addActions((schemes ? tools->highlightschemesMenu() : tools->playlistsMenu())->actions());
            }
        });
        // buildToolbar creates the buttons disabled, and these two menus have no entries until
        // they open. Left disabled, they could not be clicked open the first time.
        if (QAction* item = m_toolbarItems.value(identifier))
            m_toolbar->widgetForAction(item)->setEnabled(true);
    }
}

MainWindowController::~MainWindowController()
{
    // The window goes first, while this controller is still whole: its children stop reporting to it, and the
    // close that destroying a window sends is not a user's close to check.
    QWidget* window = SkinnedWindowController::window();
    if (!window)
        return;
    // Lets windowShouldClose answer yes at once, so no question appears while the window is being
    // destroyed.
    m_closeApproved = true;
    window->removeEventFilter(this);
    // m_content and the toolbar menus are the window's children, so their filters have to come off
    // before the window is deleted.
    m_content->topSplitView()->removeEventFilter(this);
    m_content->topLeftView()->removeEventFilter(this);
    for (QMenu* menu : std::as_const(m_toolbarMenus))
        menu->removeEventFilter(this);
    delete window;
}

// Null before the constructor's setWindow and whenever the base class holds no QMainWindow;
// callers that may run early or late test for it.
QMainWindow* MainWindowController::mainWindow() const
{
    return qobject_cast<QMainWindow*>(SkinnedWindowController::window());
}

ProjectDocument* MainWindowController::project() const
{
    return m_document.data();
}

void MainWindowController::windowDidLoad()
{
    // The content learns its controller before viewDidLoad runs at the end of this method, so that
    // it can already use it there.
    m_content->setWindowController(this);
    m_content->topSplitView()->installEventFilter(this);
    m_content->topLeftView()->installEventFilter(this);
    // Dragging the divider resizes nothing the toolbar would notice by itself, so the separator is
    // moved from here.
    connect(m_content->topSplitView(), &QSplitter::splitterMoved, this, [this] { updateTrackingSeparator(); });
    // A window without a project still loads; it gets a title but no project signals and no undo
    // manager.
    if (ProjectDocument* document = project()) {
        connect(document, &Document::documentEditedChanged, this, [this] { updateTitle(); });
        connect(document, &Document::fileUrlChanged, this, [this] { updateTitle(); });
        connect(document, &Document::readOnlyChanged, this, [this] { updateTitle(); });
        connect(document, &ProjectDocument::willClose, this, [this] { hideOnMain(); });
        m_undoBinding->setUndoManager(document->undoManager());
    }
    updateTitle();
    refreshMenuStates();
    m_content->viewDidLoad();
    // Checks that ended while the project was read, before this window existed, show their verdict now.
    QPointer<MainWindowController> self(this);
    // The project and its capture mode are read when the task runs, not now. In capture mode the
    // icon is left alone.
    runOnMain([self] {
        ProjectDocument* document = self ? self->project() : nullptr;
        if (!document || document->captureMode())
            return;
        const auto videos = document->projectAngles().angles()->allVideos();
        // A video has a verdict if it needs conversion, has issues, or passed its check. One such
        // video is enough to update the icon; with none, it stays as it is until a check ends.
        if (std::any_of(videos.begin(), videos.end(), [](const auto& video) {
                return video->needsConversion || !video->foundIssues.empty() || video->videoSuccessfullyChecked;
            }))
            document->projectAngles().updateVideoStateIcon();
    });
}

// --- toolbar

QStringList MainWindowController::toolbarDefaultItemIdentifiers()
{
    // Made once and then kept: the list, the comparison in buildToolbar and the key in
    // m_toolbarItems must all see the same string. Hashing the controller's address gives the
    // windows identifiers of their own.
    if (m_mainViewSplit.isEmpty()) {
        m_mainViewSplit
            = QStringLiteral("Quorlane.mainViewSplit.") + QString::number(qHash(reinterpret_cast<quintptr>(this)));
    }
    const QString flexible = QString::fromLatin1(flexibleSpaceIdentifier);
    return { QStringLiteral("showVideo"), flexible, m_mainViewSplit, flexible,
        QStringLiteral("highlightschemesToolbarItem"), QStringLiteral("playlistsToolbarItem"),
        QStringLiteral("reportsToolbarItem"), QStringLiteral("timelineEventViewer"), flexible,
        QStringLiteral("videoStatesToolbarItem"),
        QStringLiteral("showToolview"), QStringLiteral("toggleTop") };
}

void MainWindowController::buildToolbar()
{
    // mainWindow() is still null at this point, as setWindow has not been called, so the window is
    // found as the parent that setCentralWidget gave the content.
    QMainWindow* window = qobject_cast<QMainWindow*>(m_content->parentWidget());
    m_toolbar = new QToolBar(localized("Toolbar", "name of the project window's toolbar"), window);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The user does not customise this toolbar, nor hide it from a context menu.
    m_toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
    window->addToolBar(Qt::TopToolBarArea, m_toolbar);

    // Makes a button that opens its menu at a click. Item and menu are stored under the same
    // identifier, which is how eventFilter gets from a menu that gained entries to the button to
    // enable.
    const auto addMenuItem = [this](const QString& identifier, const QString& title) {
        auto* menu = new QMenu(m_toolbar);
        menu->setObjectName(identifier + QStringLiteral(".menu"));
        menu->installEventFilter(this);
        auto* button = new QToolButton(m_toolbar);
        button->setObjectName(identifier);
        button->setText(title);
        button->setPopupMode(QToolButton::InstantPopup);
        button->setMenu(menu);
        // Nothing to show yet; eventFilter enables the button when the first entry is added to its
        // menu.
        button->setEnabled(false);
        QAction* action = m_toolbar->addWidget(button);
        action->setObjectName(identifier);
        m_toolbarItems.insert(identifier, action);
        m_toolbarMenus.insert(identifier, menu);
    };

    // The items whose menus the schemes, playlists and reports fill; every other item is a command of the table.
    const std::map<QString, QString> toolbarMenus {
        { QStringLiteral("highlightschemesToolbarItem"), localized("Highlight schemes", "toolbar item") },
        { QStringLiteral("playlistsToolbarItem"), localized("Playlists", "toolbar item") },
        { QStringLiteral("reportsToolbarItem"), localized("Reports", "toolbar item") } };
    // The call in the loop head also sets m_mainViewSplit, on which the comparison below depends.
    for (const QString& identifier : toolbarDefaultItemIdentifiers()) {
        if (identifier == QLatin1String(flexibleSpaceIdentifier)) {
            QWidget* space = newFlexibleSpace(m_toolbar);
            // Just the first space is turned into the fixed one. The list puts it directly before
            // the separator, so its width alone decides where the separator stands; the later
            // spaces go on expanding.
            if (!m_separatorSpacer) {
                // The space before the tracking separator takes the width that puts the separator over the
                // divider of the top split.
                space->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
                space->setFixedWidth(0);
                m_separatorSpacer = space;
            }
            m_toolbar->addWidget(space);
        } else if (identifier == m_mainViewSplit) {
            m_trackingSeparator = new QWidget(m_toolbar);
            m_trackingSeparator->setObjectName(m_mainViewSplit);
            m_trackingSeparator->setFixedWidth(1);
            m_trackingSeparator->setAutoFillBackground(true);
            m_trackingSeparator->setBackgroundRole(QPalette::Mid);
            QAction* action = m_toolbar->addWidget(m_trackingSeparator);
            action->setObjectName(m_mainViewSplit);
            m_toolbarItems.insert(m_mainViewSplit, action);
        } else if (const auto menu = toolbarMenus.find(identifier); menu != toolbarMenus.end()) {
            addMenuItem(identifier, menu->second);
        } else {
            // The identifier is looked up as a command id, so an entry in the list that is neither
            // a space, the separator nor a menu item needs a command of that id in the table.
            QAction* action = CommandTable::addToolbarItem(m_toolbar, identifier, this);
            m_toolbarItems.insert(identifier, action);
            // Enabled once the videos' checks have found their state (setVideoState).
            if (identifier == QLatin1String("videoStatesToolbarItem"))
                action->setEnabled(false);
        }
    }
}

// Lines the toolbar's separator up with the divider between the panes below it. Runs after the
// window is shown or resized, after the split is resized and while the divider is dragged.
void MainWindowController::updateTrackingSeparator()
{
    // Positions mean something just on a visible window; the Show event brings another call.
    if (!m_separatorSpacer || !m_trackingSeparator || !mainWindow() || !mainWindow()->isVisible())
        return;
    QSplitter* split = m_content->topSplitView();
    // handle(1) is the divider between the first two panes, so there have to be two.
    if (split->count() < 2 || split->isHidden())
        return;
    // The divider's left edge, in the toolbar's coordinates.
    const int dividerX = split->handle(1)->mapTo(mainWindow(), QPoint(0, 0)).x()
        - m_toolbar->mapTo(mainWindow(), QPoint(0, 0)).x() + split->handleWidth() / 2;
    // Both positions are now in toolbar coordinates, and half the handle's width aims at its
    // middle. A handle 6 wide at 500, with the toolbar at 0 and the spacer at 80, gives 503 and a
    // spacer 423 wide.
    const int spacerX = m_separatorSpacer->mapTo(m_toolbar, QPoint(0, 0)).x();
    // A divider left of the spacer would ask for a negative width; 0 leaves the separator as far
    // left as it can go.
    const int width = std::max(0, dividerX - spacerX);
    // Setting a width that is already there would lay the toolbar out again for nothing.
    if (width != m_separatorSpacer->width())
        m_separatorSpacer->setFixedWidth(width);
}

// --- main menu

QKeySequence MainWindowController::globalMarkerShortcut()
{
    // The setting may be missing, or present without a key, and a key code of 0 counts as no key
    // too. All of these give an empty sequence, which means no shortcut.
    const std::optional<HotKey> key
        = Preferences::getHotKey(QString::fromLatin1(PreferenceIdentifier::General::addGlobalMarkerHotkey));
    if (!key || !key->keyCode() || *key->keyCode() == 0)
        return {};
    // The stored key code is not a Qt key and has to be translated; one without a Qt counterpart
    // also ends as an empty sequence.
    const std::optional<QKeyCombination> combination
        = KeyCodes::qtKeyCombination(*key->keyCode(), key->modifierFlags());
    return combination ? QKeySequence(*combination) : QKeySequence();
}

void MainWindowController::fillWindowMenu()
{
    QMenu* menu = mainMenu(MainMenu::window);
    if (!menu)
        return;
    // Rebuilt from nothing: QMenu deletes the actions it owns here, so entries of windows closed
    // since the last time disappear.
    menu->clear();
    CommandTable::addMenuItem(menu, QStringLiteral("performMiniaturize"), Command::Place::windowMenu, this);
    ApplicationMenus::addWindowItems(menu);
    menu->addSeparator();
    // Every open window of the application, the one in front checked; choosing one brings it to the front.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isWindow() || !window->isVisible() || window->windowTitle().isEmpty()
            || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
            continue;
        // As the title bar shows it: the edited mark in place of its placeholder, an ampersand as itself.
        QString title = window->windowTitle();
        title.replace(QStringLiteral("[*]"), window->isWindowModified() ? QStringLiteral("*") : QString());
        // A single ampersand in a menu title marks a mnemonic: "Cup & League" has to be written
        // "Cup && League" to show as it is. Done after the placeholder is replaced, though the two
        // do not affect one another.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        QAction* item = menu->addAction(title);
        item->setObjectName(QStringLiteral("windowItem"));
        item->setCheckable(true);
        // If no window of the application is active, this project's window takes the check mark,
        // so the menu still shows one when the project window is listed.
        item->setChecked(
            window == QApplication::activeWindow() || (window == mainWindow() && !QApplication::activeWindow()));
        QPointer<QWidget> target(window);
        connect(item, &QAction::triggered, this, [target] {
            if (!target)
                return;
            // Raising alone would leave a minimized window minimized.
            if (target->isMinimized())
                target->showNormal();
            target->raise();
            target->activateWindow();
        });
    }
}

// Sets the marks and texts that depend on the project. m_sortingGroup and the Video menu are used
// unchecked, so both must exist before this runs.
void MainWindowController::refreshMenuStates()
{
    ProjectDocument* document = project();
    if (!document)
        return;
    // Sorting items carry the base plus the enum's number as their tag: an order with the value 2
    // checks the item tagged sortingMenuTagBase + 2.
    const int checkedTag = sortingMenuTagBase + static_cast<int>(document->sorting());
    for (QAction* item : m_sortingGroup->actions())
        item->setChecked(item->property(Functions::menuItemTagProperty).toInt() == checkedTag);
    QMenu* video = mainMenu(MainMenu::video);
    for (QAction* item : video->actions()) {
        const int tag = item->property(Functions::menuItemTagProperty).toInt();
        if (tag == captureModeMenuTag) {
            item->setText(document->captureMode() ? localized("Playback mode", "Menu item")
                                                  : localized("Capture mode", "Menu item"));
        } else if (tag == sportMenuTag && item->menu()) {
            refreshSportMenu(item->menu(), *document);
        }
    }
}

void MainWindowController::sortBy(int rawSorting)
{
    ProjectDocument* document = project();
    if (!document)
        return;
    const auto sorting = static_cast<TimelineSorting>(rawSorting);
    // Choosing the order already in use must not mark the project as edited.
    if (document->sorting() != sorting) {
        document->setSorting(sorting);
        document->applySorting();
        // The order is a setting of the project: it is saved with the next save.
        document->updateChangeCount(Document::ChangeType::changeDone);
    }
    // Runs even if the order stayed the same, which puts the check marks back in line with the
    // project's sorting.
    refreshMenuStates();
}

// --- title and subtitle

void MainWindowController::updateTitle()
{
    QMainWindow* window = mainWindow();
    ProjectDocument* document = project();
    if (!window)
        return;
    // Put together as name, dash and subtitle: a project Final with three angles reads "Final —
    // Multi angle video (3 angles)" before the document's own windowTitle gets to change it.
    QString title = document ? document->displayName() : QStringLiteral("Quorlane");
    if (!m_subtitle.isEmpty())
        title += QStringLiteral(" \u2014 ") + m_subtitle;
    if (document)
        title = document->windowTitle(title);
    // Qt shows the edited mark at this placeholder when setWindowModified is true and leaves it
    // out otherwise, so it has to be in the title before the next call.
    window->setWindowTitle(title + QStringLiteral("[*]"));
    window->setWindowModified(document && document->isDocumentEdited());
}

void MainWindowController::refreshTouchBar()
{
    // Despite its name this works out the window's subtitle. It is put off, so the angles and the
    // sport are read as they stand when the task runs.
    QPointer<MainWindowController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        ProjectDocument* document = self->project();
        QString text;
        if (document) {
            const std::size_t angles = document->angles() ? document->angles()->items.size() : 0;
            // A single angle is the normal case and not worth a mention. With three angles and a
            // detected sport, both parts are joined by " || "; with a sport alone, its name stands
            // without the bars.
            if (angles >= 2) {
                text = localized("Multi angle video (%@ angles)",
                    "multi angle subtitle in main window, arg = multi angle count", QString::number(angles));
            }
            if (document->detectedSport() != SportDetectorType::Default) {
                if (!text.isEmpty())
                    text += QStringLiteral(" || ");
                text += localizedName(document->detectedSport());
            }
        }
        // Stored even when empty, so a subtitle that no longer applies leaves the title.
        self->m_subtitle = text;
        self->updateTitle();
    });
}

void MainWindowController::setVideoState(VideoState state)
{
    // Kept apart from the item, so the state is known even if the toolbar has no such item.
    m_videoState = state;
    if (QAction* item = videoStateToolbarItem()) {
        item->setIcon(videoStateIcon(state));
        item->setEnabled(state != VideoState::none);
        item->setToolTip(state == VideoState::none ? localized("The state of the project's videos", "toolbar tool tip")
                                                   : videoStatesText());
    }
}

// Writes one line per issue, not per video: a video with two issues and another with one give
// three lines under the heading. Without a project or without issues the text says that none are
// known.
QString MainWindowController::videoStatesText() const
{
    ProjectDocument* document = project();
    QStringList lines;
    if (document) {
        for (const auto& video : document->projectAngles().angles()->allVideos()) {
            for (AssetError issue : video->foundIssues)
                lines << video->fileName() + QStringLiteral(": ") + localizedDescription(issue);
        }
    }
    if (lines.isEmpty())
        return localized("The videos of the project have no known issues.", "video states");
    return localized("Found in the videos of the project:", "video states") + QLatin1Char('\n') + lines.join('\n');
}

void MainWindowController::showVideoStates()
{
    VideoStatesWindowController::show(project());
}

void MainWindowController::hideOnMain()
{
    WindowHelpers::hideOnMain(mainWindow());
}

// --- actions

void MainWindowController::showVideo()
{
    if (project())
        m_content->toggleVideoPane();
}

void MainWindowController::showToolview()
{
    if (project())
        m_content->updateTopPanes();
}

void MainWindowController::showTimeline()
{
    if (project())
        m_content->toggleTimelinePane();
}

void MainWindowController::showReport()
{
    if (project())
        m_content->toggleReportPane();
}

void MainWindowController::toggleTop()
{
    if (project())
        m_content->toggleTopArea();
}

void MainWindowController::playButton()
{
    if (ProjectDocument* document = project()) {
        if (MainVideo* video = document->mainVideo())
            video->togglePlayPause();
    }
}

// --- closing

void MainWindowController::performClose()
{
    // Closes by way of the window, as its close button does, so windowShouldClose still has its
    // say.
    if (QMainWindow* window = mainWindow())
        window->close();
}

void MainWindowController::closeTabOrWindow()
{
    // In the tool pane, File ▸ Close closes the shown scheme tab, as in a tabbed window.
    QWidget* focus = mainWindow() ? mainWindow()->focusWidget() : nullptr;
    auto* tools = qobject_cast<ToolView*>(m_content->toolPane()->toolView());
    // closeCurrentTab stands last because it acts: it is called just when the focus is the tool
    // view or inside it. If it closes nothing, the window closes instead.
    if (tools && focus && (focus == tools || tools->isAncestorOf(focus)) && tools->closeCurrentTab())
        return;
    performClose();
}

// The questions are asked without blocking, so the first request is refused and the checks start.
// Once they approve, closeApproved closes again and the flag lets that second request through.
bool MainWindowController::windowShouldClose()
{
    if (m_closeApproved)
        return true;
    runCloseChecks();
    return false;
}

void MainWindowController::runCloseChecks()
{
    // Further clicks on the close button while a question is open must not stack up a second one.
    // Whatever ends the checks without closing has to clear this flag, or the window could not be
    // closed any more.
    if (m_closeChecksRunning)
        return;
    ProjectDocument* document = project();
    if (!document) {
        tearDownVideoPane();
        closeApproved();
        return;
    }
    QWidget* sheetWindow = window();
    QPointer<MainWindowController> self(this);
    // The last stage, shared by the direct way and the one after a recording. The lambda owns a
    // guarded pointer, as the answer may come after the controller is gone.
    const auto askThenClose = [self] {
        if (!self)
            return;
        self->askToSaveChanges([self](bool mayClose) {
            if (!self)
                return;
            // Cleared for both answers, so that after Cancel the next attempt to close asks again.
            self->m_closeChecksRunning = false;
            if (!mayClose)
                return;
            // The players go just after the user has agreed; a cancelled close leaves the video as
            // it was.
            self->tearDownVideoPane();
            self->closeApproved();
        });
    };

    m_closeChecksRunning = true;
    // Checked first, because a running capture has to be ended and its files finished before there
    // is a final state to save.
    if (document->mainVideo() && document->mainVideo()->recording()) {
        Functions::confirmAsync(localized("Are you sure you want to stop capturing?", "stop capture warning"),
            sheetWindow, [self, askThenClose](bool yes) {
                if (!self)
                    return;
                if (!yes) {
                    self->m_closeChecksRunning = false;
                    return;
                }
                // As the record button's stop and Quit: the project closes once the files are finished and their
                // lengths stored, which leaving capture mode would skip.
                ProjectDocument* recording = self->project();
                // The project may have gone while the question was open. There is nothing left to
                // stop then, and askToSaveChanges lets a missing project close.
                if (!recording) {
                    self->tearDownVideoPane();
                    askThenClose();
                    return;
                }
                // Stopping takes time, so the closing goes on in its callback; asking about
                // changes right away would miss what the stop stores in the project.
                recording->recordingSession().stopRecording([self, askThenClose] {
                    if (!self)
                        return;
                    self->tearDownVideoPane();
                    askThenClose();
                });
            });
        return;
    }
    // Not a question but a refusal: the files are still being written. The flag is cleared when
    // the message is dismissed, and the user has to close again later.
    if (document->projectAngles().isCopyingOrMoveing()) {
        Functions::showMessage(
            localized("There is still a copy/move in progress. Please wait for this to finish!", "stop capture"),
            AlertStyle::informational, sheetWindow, [self] {
                if (self)
                    self->m_closeChecksRunning = false;
            });
        return;
    }
    // Same refusal as for a copy; closing now would ask about changes to a project that is not
    // completely read.
    if (document->timelineIsLoading()) {
        Functions::showMessage(
            localized("There is still a timeline loading. Please wait for this to finish!", "stop capture"),
            AlertStyle::informational, sheetWindow, [self] {
                if (self)
                    self->m_closeChecksRunning = false;
            });
        return;
    }
    askThenClose();
}

// Hands its verdict to the completion: true when the edits are saved, given up or absent, false
// when the window has to stay. A failed save counts as false. The verdict may come before this
// method returns or much later.
void MainWindowController::askToSaveChanges(std::function<void(bool mayClose)> completion)
{
    ProjectDocument* document = project();
    if (!document || !document->isDocumentEdited()) {
        completion(true);
        return;
    }
    const QString message = localized("Do you want to save the changes made to the project “%@”?",
        "question when an edited project closes", document->displayName());
    // Open read-only, it cannot be saved in place: its edits can only go to another place.
    const bool readOnly = document->isReadOnly();
    const QStringList buttons { readOnly ? localized("Save As…", "button that saves elsewhere before closing")
                                         : localized("Save", "button that saves before closing"),
        localized("Don't Save", "button that closes without saving"), localized("Cancel", "default cancel button") };
    QPointer<MainWindowController> self(this);
    // Tells the document that the question is showing; the answer takes the mark back before
    // anything else is done with the project.
    document->setCloseQuestionOpen(true);
    Functions::showAlertWithButtons(message, buttons, AlertStyle::warning, window(), [self, completion](int answer) {
        ProjectDocument* document = self ? self->project() : nullptr;
        // A null project here also covers a controller that is gone, so the code below can use
        // self without testing it again.
        if (!document) {
            completion(false);
            return;
        }
        document->setCloseQuestionOpen(false);
        if (answer == ModalResponse::secondButton) {
            // Don't Save: nothing the closing does may write the edits after all.
            document->setShouldSave(false);
            completion(true);
            return;
        }
        // Anything that is neither of the first two buttons counts as Cancel.
        if (answer != ModalResponse::firstButton) {
            completion(false);
            return;
        }
        // Saving in place needs a file and the right to write it. A project lacking either goes on
        // to the file dialog.
        if (!document->fileUrl().isEmpty() && !document->isReadOnly()) {
            // The save action shows its own error; a failed save keeps the window open.
            document->saveDocumentAsked([completion](const std::optional<Error>& error) { completion(!error); });
            return;
        }
        // A read-only project's panel opens beside it, one never saved in the documents folder.
        const QString folder = document->fileUrl().isEmpty() ? Functions::userDocumentsFolder()
                                                             : QFileInfo(document->fileUrl()).absolutePath();
        const QString path = QFileDialog::getSaveFileName(self->window(),
            localized("Choose where to save the project.", "save panel message"), folder,
            localized(
                "Projects (*.%@)", "save panel file type", QString::fromLatin1(ProjectDocument::packageExtension)));
        // The dialog was cancelled, which cancels the closing too and leaves the edits in the open
        // project.
        if (path.isEmpty()) {
            completion(false);
            return;
        }
        QString target = path;
        const QString suffix = QStringLiteral(".") + QString::fromLatin1(ProjectDocument::packageExtension);
        // The comparison ignores case, so a name typed with the extension in capitals is not given
        // a second one.
        if (!target.endsWith(suffix, Qt::CaseInsensitive))
            target += suffix;
        // The window may close just after the save has reported success; on an error the message
        // is shown and the project stays open with its edits.
        document->saveAs(target, [self, completion](const std::optional<Error>& error) {
            if (error) {
                Functions::showMessage(
                    error->localizedDescription(), AlertStyle::critical, self ? self->window() : nullptr);
            }
            completion(!error);
        });
    });
}

void MainWindowController::closeApproved()
{
    // Set before the second close is asked for, as windowShouldClose reads it there.
    m_closeApproved = true;
    // Later: the checks may have answered from inside the window's own close event, which ignores a nested close.
    QPointer<MainWindowController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        // Copied out of the controller, because closing the window may be the end of it; after
        // that the task touches this local pointer alone. A project already closing is not asked a
        // second time.
        QPointer<ProjectDocument> document = self->m_document;
        if (QMainWindow* window = self->mainWindow())
            window->close();
        // The project's last window is gone: the project closes with it.
        if (document && !document->isClosing())
            document->close();
    });
}

// Does nothing if the pane holds something other than a VideoViewController. After a stopped
// recording it runs twice, before and after the save question, so tearDown has to bear a second
// call.
void MainWindowController::tearDownVideoPane()
{
    // Stops the players and any capture before the window goes.
    if (auto* video = qobject_cast<VideoViewController*>(m_content->videoPane()->content()))
        video->tearDown();
}

// Pauses playback or ends a recording that is still on, for a window that closes without having
// passed tearDownVideoPane. The base class comes last, after the video has been told.
void MainWindowController::windowWillClose()
{
    if (ProjectDocument* document = project()) {
        if (MainVideo* video = document->mainVideo()) {
            if (video->playing())
                video->pausePlayback();
            else if (video->recording())
                video->stopRecording();
        }
    }
    SkinnedWindowController::windowWillClose();
}

bool MainWindowController::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == m_content->topSplitView() || watched == m_content->topLeftView())
        && event->type() == QEvent::Resize) {
        // After the split has placed its divider too.
        QPointer<MainWindowController> self(this);
        // The event arrives before the split has handled it, so measuring at once would find the
        // divider at its old place.
        runOnMain([self] {
            if (self)
                self->updateTrackingSeparator();
        });
    } else if (auto* menu = qobject_cast<QMenu*>(watched)) {
        // Counts entries on every change, so clearing a menu disables its button and filling it
        // enables the button again.
        if (event->type() == QEvent::ActionAdded || event->type() == QEvent::ActionRemoved) {
            // An item with a menu is enabled while its menu has entries.
            const QString identifier = m_toolbarMenus.key(menu);
            // key() finds the identifier by the menu, and for a menu not in the table it gives an
            // empty one, for which there is no item.
            if (QAction* item = m_toolbarItems.value(identifier)) {
                if (auto* button = qobject_cast<QToolButton*>(m_toolbar->widgetForAction(item)))
                    button->setEnabled(!menu->actions().isEmpty());
            }
        }
        // The menu still has to handle the event itself; the filter just looks on.
        return false;
    } else if (watched == mainWindow()) {
        // Coming to the front is the moment to catch up with what changed while another window was
        // active. Losing the front sends the same event, which isActiveWindow sorts out.
        if (event->type() == QEvent::ActivationChange && mainWindow()->isActiveWindow()) {
            refreshMenuStates();
            refreshTouchBar();
        } else if (event->type() == QEvent::Show || event->type() == QEvent::Resize) {
            // Put off for the same reason as above: toolbar and split get their new places while
            // the window handles this event.
            QPointer<MainWindowController> self(this);
            runOnMain([self] {
                if (self)
                    self->updateTrackingSeparator();
            });
        }
    }
    // The base class watches the window as well, so events noticed here are still passed on to it.
    return SkinnedWindowController::eventFilter(watched, event);
}
