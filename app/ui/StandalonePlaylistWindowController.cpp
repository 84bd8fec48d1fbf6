/*
 * Runs the stand-alone playlist window: a playlist view and a collapsible report pane in a
 * splitter, with a toolbar above. setDocument attaches a document, and reloadPlaylist compares its
 * playlist with the weakly held m_shown to choose between handing over a new playlist and
 * refreshing the present one. The title slide and angle layout menus are rebuilt from stored data,
 * so a chosen item is checked again against the store or the document before it is used. Filter
 * changes come back from the playlist view through a callback and redraw the toolbar item. Closing
 * the window closes the document.
 */
#include "app/ui/StandalonePlaylistWindowController.h"

#include "app/ui/TitleSlidesWindowController.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoActionBinding.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlidePreset.h"
#include "playlist/StoredAngleLayoutPreset.h"
#include "playlist/ui/PlaylistItemCells.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "services/CoreDataController.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PlaylistTitleSlide.h"
#include "services/PreferenceIdentifier.h"
#include "widgets/ChildViewControllerLookup.h"
#include "widgets/HelpButton.h"
#include "widgets/InterfaceIdentifier.h"

#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>

namespace {

const QString standaloneWindowClassName = QStringLiteral("StandalonePlaylistWindowController");
// What a menu item of a preset layout or a carried angle layout holds besides its action.
const char* const standaloneItemObject = "customAnyObject";
// Holds the layout's name. The object property before it carries a
// StandaloneTitleSlidePresetReference in the title slide menu, but a plain uuid string in the
// angle layout menu, so each handler must read it back as the type its own menu stored.
const char* const standaloneItemString = "customString";

// The preset a layout item was built for, held weakly so that a preset gone since does nothing.
struct StandaloneTitleSlidePresetReference {
    // Set from the shared pointers in m_titleSlidePresets, which keep the presets alive until the
    // menu is next built.
    std::weak_ptr<PlaylistTitleSlidePreset> preset;
};

// The filter item's loupe, in the text colour, or red while a filter is active.
QIcon standaloneLoupe(const QWidget& window, bool active)
{
    // The lens is centred at 13,13 with radius 8, so its rim crosses the diagonal near 18.7; the
    // handle starts at 19,19, just outside. The colour is fixed when the icon is drawn, so a
    // change of state needs a new icon.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainterPath lens;
    lens.addEllipse(QPointF(13, 13), 8, 8);
    lens.moveTo(19, 19);
    lens.lineTo(28, 28);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.strokePath(lens, QPen(active ? QColor(255, 59, 48) : window.palette().text().color(), 3, Qt::SolidLine, Qt::RoundCap));
    return QIcon(pixmap);
}

// Adds a text-only button that opens its menu on a single click. The bar owns the button but not
// the menu, which the callers create with the window as parent.
QToolButton* standalonePopUpButton(QToolBar& bar, const QString& title, QMenu* menu)
{
    auto* button = new QToolButton(&bar);
    button->setText(title);
    button->setMenu(menu);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar.addWidget(button);
    return button;
}

} // namespace

// Lets a QVariant carry the reference in an action's property. It stands at global scope, as the
// macro requires, and before the first fromValue or value call.
Q_DECLARE_METATYPE(StandaloneTitleSlidePresetReference)

StandalonePlaylistWindowController::StandalonePlaylistWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("StandalonePlaylist"), parent)
{
    auto* window = new QMainWindow;
    window->setObjectName(QString::fromLatin1(InterfaceIdentifier::Scene::standalonePlaylistWindowController));
    window->resize(720, 640);
    m_split = new QSplitter(Qt::Horizontal, window);
    m_split->setObjectName(QStringLiteral("StandalonePlaylistSplitViewController"));
    m_playlistView = new StandalonePlaylistViewController(m_split);
    m_reportPane = new StandalonePlaylistReportViewController(nullptr, m_split);
    // Narrower than its tabs would like: it opens 150 wide, and may be dragged narrower still.
    m_reportPane->setMinimumWidth(1);
    m_split->addWidget(m_playlistView);
    m_split->addWidget(m_reportPane);
    // The playlist cannot be dragged shut, but the report pane can, down to width 0, which
    // reportPaneCollapsed takes as closed.
    m_split->setCollapsible(0, false);
    m_split->setCollapsible(1, true);
    m_split->setStretchFactor(0, 1);
    m_split->setStretchFactor(1, 0);
    // Starts as 720 and 0, so the reports are closed unless restoreSplitView brings back other
    // sizes.
    m_split->setSizes({ window->width(), 0 });
    window->setCentralWidget(m_split);
    restoreSplitView();

    // An empty playlist says how to fill it; a filter that shows nothing is no empty playlist.
    const QString emptyHint = localized("Drag highlights here from a project's timeline or its playlists, or paste "
                                        "copied items, movies or pictures.",
        "stand-alone playlist, hint in an empty list");
    if (PlaylistOutlineView* outline = m_playlistView->outlineView())
        outline->setEmptyHint(emptyHint);
    QPointer<StandalonePlaylistWindowController> self(this);
    // Kept in the playlist view, and guarded in case it runs after this object is gone. It uses
    // m_filterItem and window(), so it must not fire before buildToolbar and setWindow below have
    // run.
    m_playlistView->filterChanged = [self, emptyHint](bool active) {
        if (!self)
            return;
        if (PlaylistOutlineView* outline = self->m_playlistView->outlineView())
            outline->setEmptyHint(active ? QString() : emptyHint);
        if (active)
            self->showFilterIndicator();
        else
            self->clearFilterIndicator();
    };
    buildToolbar(*window);
    buildMenus(*window);
    window->installEventFilter(this);
    setWindow(window);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Standalone playlists"));
}

// Defined here, where TitleSlidesWindowController is a complete type, as deleting the owned
// presets window needs it.
StandalonePlaylistWindowController::~StandalonePlaylistWindowController() = default;

void StandalonePlaylistWindowController::buildToolbar(QMainWindow& window)
{
    auto* bar = window.addToolBar(localized("Playlist", "stand-alone playlist toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);

    auto* filterMenu = new QMenu(&window);
    filterMenu->addAction(localized("Filter...", "stand-alone playlist filter menu"), this,
        &StandalonePlaylistWindowController::showFilterSheet);
    filterMenu->addAction(
        localized("Clear filter", "stand-alone playlist filter menu"), this, &StandalonePlaylistWindowController::clearFilter);
    auto* filterButton = new QToolButton(bar);
    filterButton->setObjectName(QStringLiteral("filterToolbarItem"));
    // The icon takes its colour from the window passed in, because setWindow runs only after the
    // toolbar is built.
    m_filterItem = new QAction(standaloneLoupe(window, false), localized("Filter", "toolbar item"), bar);
    filterButton->setDefaultAction(m_filterItem);
    filterButton->setMenu(filterMenu);
    filterButton->setPopupMode(QToolButton::InstantPopup);
    bar->addWidget(filterButton);

    m_showMenu = new QMenu(&window);
    m_showMenu->setObjectName(QStringLiteral("showMenu"));
    using P = PreferenceIdentifier::General;
    const std::vector<std::pair<const char*, QString>> columns { { P::playlistDisplayIndex, localized("Index", "show menu") },
        { P::playlistDisplayTimes, localized("Times", "show menu") },
        { P::playlistDisplayAngle, localized("Angle", "show menu") },
        { P::playlistDisplayEvents, localized("Events", "show menu") },
        { P::playlistDisplayComment, localized("Comment", "show menu") } };
    for (const auto& column : columns) {
        QAction* item = m_showMenu->addAction(column.second);
        item->setCheckable(true);
        const char* key = column.first;
        // Stored for aboutToShow, which finds the setting of each item by this text. The lambda
        // below holds the bare pointer, so the key must outlive the menu, as a constant does.
        item->setData(QString::fromLatin1(key));
        connect(item, &QAction::triggered, this, [this, key] {
            m_playlistView->toggleColumn(QString::fromLatin1(key), playlistDisplaySetting(key));
        });
    }
    connect(m_showMenu, &QMenu::aboutToShow, this, [this] {
        // Check marks are read from the settings at every opening, so a setting changed elsewhere
        // shows up too, and the mark that Qt flips on a click is not relied on.
        for (QAction* item : m_showMenu->actions())
            item->setChecked(playlistDisplaySetting(item->data().toString().toLatin1().constData()));
    });
    standalonePopUpButton(*bar, localized("Show", "toolbar item"), m_showMenu)->setObjectName(QStringLiteral("showButton"));

    m_sortMenu = new QMenu(&window);
    m_sortMenu->setObjectName(QStringLiteral("sortMenu"));
    // The number is the direction handed to sortPlaylist: -1 for ascending, 1 for descending.
    const std::vector<std::tuple<QString, QString, int>> sorts {
        { localized("Name, A to Z", "sort menu"), QStringLiteral("name"), -1 },
        { localized("Name, Z to A", "sort menu"), QStringLiteral("name"), 1 },
        { localized("Colour, ascending", "sort menu"), QStringLiteral("color"), -1 },
        { localized("Colour, descending", "sort menu"), QStringLiteral("color"), 1 },
        { localized("Start time, earliest first", "sort menu"), QStringLiteral("starttime"), -1 },
        { localized("Start time, latest first", "sort menu"), QStringLiteral("starttime"), 1 },
    };
    for (const auto& sort : sorts) {
        const QString key = std::get<1>(sort);
        const int order = std::get<2>(sort);
        m_sortMenu->addAction(std::get<0>(sort), this, [this, key, order] { m_playlistView->sortPlaylist(key, order); });
    }
    standalonePopUpButton(*bar, localized("Sort", "toolbar item"), m_sortMenu)->setObjectName(QStringLiteral("sortButton"));

    m_titleSlideMenu = new QMenu(&window);
    m_titleSlideMenu->setObjectName(QStringLiteral("titleSlideMenu"));
    m_titleSlideMenu->addAction(localized("Title slide presets...", "title slide menu"), this,
        &StandalonePlaylistWindowController::showTitleSlidePresets);
    m_titleSlideMenu->addSeparator();
    // Rebuilt at each opening, so presets added, renamed or deleted since the last time are taken
    // into account. The command and the separator above are added once, here.
    connect(m_titleSlideMenu, &QMenu::aboutToShow, this, &StandalonePlaylistWindowController::buildTitleSlideMenu);
    standalonePopUpButton(*bar, localized("Add Title", "toolbar item"), m_titleSlideMenu)->setObjectName(QStringLiteral("addTitle"));

    bar->addSeparator();
    QAction* eventViewer = bar->addAction(localized("Event viewer", "toolbar item"), this, [this] {
        if (m_document)
            m_document->displayEventViewerWindow();
    });
    eventViewer->setObjectName(QStringLiteral("displayEventViewerWindow"));
    eventViewer->setToolTip(localized("Open Event Viewer", "toolbar item tooltip"));
    m_reportsItem = bar->addAction(localized("Reports", "toolbar item"), this, &StandalonePlaylistWindowController::toggleReportView);
    m_reportsItem->setObjectName(QStringLiteral("toggleReportView"));
    m_reportsItem->setToolTip(localized("Show or hide the reports", "toolbar item tooltip"));
    m_searchReplaceItem = bar->addAction(localized("Search and Replace", "toolbar item"), this,
        &StandalonePlaylistWindowController::showSearchReplace);
    m_searchReplaceItem->setObjectName(QStringLiteral("searchReplaceBtn"));
    m_searchReplaceItem->setToolTip(localized("Search and replace in this playlist", "toolbar item tooltip"));
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(m_searchReplaceItem)))
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    updateSearchButton();

    auto* spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);
    m_quickFilter = new QLineEdit(bar);
    m_quickFilter->setObjectName(QStringLiteral("quickFilter"));
    m_quickFilter->setPlaceholderText(localized("Quick filter", "stand-alone playlist search field"));
    m_quickFilter->setClearButtonEnabled(true);
    m_quickFilter->setMaximumWidth(200);
    connect(m_quickFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Empty text is passed as no filter at all, not as a filter for an empty string. This runs
        // on each change of the text, also when clearFilter empties the field.
        m_playlistView->setQuickFilter(text.isEmpty() ? std::nullopt : std::optional<QString>(text));
    });
    bar->addWidget(m_quickFilter);
}

QProgressBar* StandalonePlaylistWindowController::progressBar() const
{
    return m_playlistView ? m_playlistView->loadingProgress() : nullptr;
}

// Null detaches the window from its document. m_document is set first because updateTitle and
// reloadPlaylist read it.
void StandalonePlaylistWindowController::setDocument(PlaylistDocument* document)
{
    m_document = document;
    if (m_undoBinding)
        m_undoBinding->setUndoManager(document ? document->undoManager() : nullptr);
    if (m_reportPane)
        m_reportPane->setDocument(document);
    // Dropped before connecting anew, otherwise the previous document would go on updating the
    // title. Disconnecting an empty handle, as on the first call, does nothing.
    for (auto& connection : m_titleChanges)
        disconnect(connection);
    if (document) {
        m_titleChanges[0] = connect(document, &Document::fileUrlChanged, this, [this] { updateTitle(); });
        m_titleChanges[1] = connect(document, &Document::readOnlyChanged, this, [this] { updateTitle(); });
    }
    updateTitle();
    reloadPlaylist();
}

void StandalonePlaylistWindowController::updateTitle()
{
    if (window())
        window()->setWindowTitle(m_document ? m_document->windowTitle(m_document->displayName()) : QString());
}

void StandalonePlaylistWindowController::showWindow()
{
    SkinnedWindowController::showWindow();
}

void StandalonePlaylistWindowController::hideWindow()
{
    // Hides on the next turn of the event loop, so the code that is running now finishes with the
    // window still visible. The weak pointer covers a window deleted in between.
    QPointer<QWidget> shown = window();
    QTimer::singleShot(0, this, [shown] {
        if (shown)
            shown->hide();
    });
}

void StandalonePlaylistWindowController::reloadPlaylist()
{
    if (!m_playlistView)
        return;
    const auto playlist = m_document ? m_document->playlist() : nullptr;
    // An expired m_shown locks to null, so a playlist that is gone cannot equal a living one, and
    // the new one is handed over in full. The same playlist is only reloaded.
    if (playlist != m_shown.lock()) {
        observeSearch(playlist);
        m_shown = playlist;
        m_playlistView->setPlaylist(playlist);
    } else {
        m_playlistView->reloadNow();
    }
}

void StandalonePlaylistWindowController::showLoading(bool loading, double percent)
{
    if (!m_playlistView)
        return;
    m_playlistView->showLoading(loading, percent);
    // The playlist may have arrived or changed during loading, so the end of loading fetches it
    // again; a progress report leaves the list alone.
    if (!loading)
        reloadPlaylist();
}

bool StandalonePlaylistWindowController::importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
    const std::shared_ptr<PlaylistHighlight>& group, int index)
{
    return m_playlistView && m_playlistView->importHighlights(highlights, group, index);
}

void StandalonePlaylistWindowController::showFilterIndicator()
{
    m_filterItem->setIcon(standaloneLoupe(*window(), true));
    m_filterItem->setToolTip(localized("There is a filter active for this playlist, click the button and choose clear "
                                       "filter to reset.",
        "tooltip for active filtering in playlist"));
}

void StandalonePlaylistWindowController::clearFilterIndicator()
{
    m_filterItem->setIcon(standaloneLoupe(*window(), false));
    m_filterItem->setToolTip(QString());
}

void StandalonePlaylistWindowController::showFilterSheet()
{
    m_playlistView->showFilterSheet();
}

void StandalonePlaylistWindowController::clearFilter()
{
    // Two filters are lifted: the view's predicate, and the quick filter, whose field emits
    // textChanged when emptied and so resets the view. An already empty field emits nothing.
    m_playlistView->setPredicate(std::nullopt);
    m_quickFilter->clear();
}

bool StandalonePlaylistWindowController::reportPaneCollapsed() const
{
    const QList<int> sizes = m_split->sizes();
    return sizes.size() < 2 || sizes.last() == 0;
}

void StandalonePlaylistWindowController::toggleReportView()
{
    QList<int> sizes = m_split->sizes();
    if (sizes.size() < 2)
        return;
    // Toggling only shifts the divider; the total stays. From 520 and 200, collapsing remembers
    // 200 and sets 720 and 0, and the next call gives back 520 and 200.
    const int total = sizes.first() + sizes.last();
    if (!reportPaneCollapsed()) {
        m_reportWidthBeforeCollapse = sizes.last();
        m_split->setSizes({ total, 0 });
        storeSplitView();
        return;
    }
    // A pane that was (almost) closed by hand opens wide enough to use; one collapsed by this command gets back its
    // width.
    const int width = m_reportWidthBeforeCollapse < 10 ? reportsPaneWidth : m_reportWidthBeforeCollapse;
    // max keeps the playlist's share from going negative when the window is narrower than the
    // pane: a total of 100 and a width of 150 ask for 0 and 150, which the splitter then fits into
    // its real width.
    m_split->setSizes({ std::max(0, total - width), width });
    storeSplitView();
}

void StandalonePlaylistWindowController::showTitleSlidePresets()
{
    if (!m_titleSlidePresetsWindow)
        m_titleSlidePresetsWindow = std::make_unique<TitleSlidesWindowController>();
    m_titleSlidePresetsWindow->showWindow();
}

void StandalonePlaylistWindowController::buildTitleSlideMenu()
{
    const QList<QAction*> items = m_titleSlideMenu->actions();
    // The entries before fixedTitleSlideItems are kept. items is a copy, so taking actions out of
    // the menu does not disturb the loop.
    for (int index = fixedTitleSlideItems; index < items.size(); ++index) {
        m_titleSlideMenu->removeAction(items[index]);
        delete items[index];
    }
    m_titleSlidePresets = PlaylistTitleSlidePreset::fetchAll();
    for (const auto& preset : m_titleSlidePresets) {
        const QString title
            = preset->name.isEmpty() ? localized("Default", "Default name for a playlist title slide") : preset->name;
        // One submenu for each preset, with one entry for each layout. An unnamed preset is shown
        // as Default, while its stored name stays empty.
        auto* submenu = new QMenu(title, m_titleSlideMenu);
        for (const auto& layout : preset->layouts) {
            QAction* item = submenu->addAction(layout->name());
            item->setProperty(standaloneItemObject, QVariant::fromValue(StandaloneTitleSlidePresetReference { preset }));
            item->setProperty(standaloneItemString, layout->name());
            if (const auto thumbnail = layout->cachedThumbnail(PlaylistTitleSlideData::makePlaceholder()))
                item->setIcon(QIcon(QPixmap::fromImage(*thumbnail)));
            connect(item, &QAction::triggered, this, [this, item] { addTitleSlide(item); });
        }
        m_titleSlideMenu->addMenu(submenu);
    }
}

void StandalonePlaylistWindowController::addTitleSlide(QAction* sender)
{
    if (!sender)
        return;
    const auto preset = sender->property(standaloneItemObject).value<StandaloneTitleSlidePresetReference>().preset.lock();
    const QString layoutName = sender->property(standaloneItemString).toString();
    // A preset deleted in the preset manager since the menu was built is gone from the store.
    const auto database = CoreDataController::shared();
    // Without a database, or without a result from it, stored is empty and the preset counts as
    // gone.
    const auto stored = database ? database->fetch<PlaylistTitleSlide>() : std::nullopt;
    const bool stillStored = preset && stored
        && std::any_of(stored->begin(), stored->end(), [&](const PlaylistTitleSlide& each) { return each.id == preset->id; });
    if (!stillStored || layoutName.isEmpty()) {
        logOnce(QStringLiteral("The title slide preset of this menu item is gone"), QStringLiteral("addTitleSlide(_:)"));
        return;
    }
    // Layouts are matched by name alone, and the first match is used. If the preset has no layout
    // of that name, the call ends without a log entry.
    const auto found = std::find_if(preset->layouts.begin(), preset->layouts.end(),
        [&](const auto& layout) { return layout->name() == layoutName; });
    if (found == preset->layouts.end())
        return;
    const std::shared_ptr<PlaylistTitleSlideLayout> layout = *found;
    QPointer<StandalonePlaylistWindowController> self(this);
    // Holds the layout by shared pointer, so it survives a rebuild of the menu while the editor is
    // open; this controller is held weakly, as it may go first.
    auto callback = [self, layout](std::optional<PlaylistTitleSlideData> data, std::optional<double> duration) {
        if (self)
            self->titleSlideEditorFinished(layout, data, duration);
    };
    m_titleSlideEditor = presentTitleSlideEditor(m_titleSlideEditor, window(), layout, std::nullopt, std::move(callback));
}

void StandalonePlaylistWindowController::titleSlideEditorFinished(const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
    const std::optional<PlaylistTitleSlideData>& data, std::optional<double> duration)
{
    // The outline is whichever pane of the split holds it.
    auto* outline = findChildViewController<StandalonePlaylistViewController>(m_split);
    // Both values are needed. If either is missing, nothing is added and the editor is just let
    // go.
    if (data && duration && outline)
        outline->addTitleSlide(layout, *data, *duration);
    m_titleSlideEditor = nullptr;
}

// Does nothing until both menu and document exist. The clearing comes first, so two activations in
// a row do not list a layout twice.
void StandalonePlaylistWindowController::fillImportLayoutMenu()
{
    if (!m_importLayoutMenu || !m_document)
        return;
    clearImportLayoutMenu();
    for (const AngleLayoutPreset& layout : m_document->storedAngleLayouts()) {
        QAction* item = m_importLayoutMenu->addAction(layout.title);
        item->setProperty(standaloneItemObject, layout.uuid);
        connect(item, &QAction::triggered, this, [this, item] { importLayout(item); });
    }
}

void StandalonePlaylistWindowController::clearImportLayoutMenu()
{
    if (!m_importLayoutMenu)
        return;
    // Later: the import's own alert makes the window inactive while the chosen item is still being sent.
    for (QAction* item : m_importLayoutMenu->actions()) {
        m_importLayoutMenu->removeAction(item);
        item->deleteLater();
    }
}

void StandalonePlaylistWindowController::importLayout(QAction* sender)
{
    if (!sender || !m_document)
        return;
    // The item holds only the uuid, so the layout is looked up again; the document's list may have
    // changed since the menu was filled.
    const QString uuid = sender->property(standaloneItemObject).toString();
    const auto& stored = m_document->storedAngleLayouts();
    const auto found = std::find_if(
        stored.begin(), stored.end(), [&](const AngleLayoutPreset& layout) { return layout.uuid == uuid; });
    if (found == stored.end()) {
        logOnce(QStringLiteral("The angle layout of this menu item is gone"), QStringLiteral("importLayout(_:)"));
        return;
    }
    // A copy, so its title is still there for the alert even if the import or the notification
    // changes the document's list.
    const AngleLayoutPreset layout = *found;
    // A layout imported before is refused with its own message.
    if (!StoredAngleLayoutPreset::importAngleLayoutPreset(layout))
        return;
    // Posted before the alert, so observers are told without waiting for the user to dismiss it.
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::angleLayoutPresetPresetsChanged));
    Functions::runModalAlert(localized("Imported the custom angle layout %@ successfully, you can see the layout in the "
                                       "angle layout editor.",
                                 "angle layout was imported with name. arg = name of angle layout", layout.title),
        { localized("Ok", "default ok button") }, AlertStyle::informational);
}

void StandalonePlaylistWindowController::logOnce(const QString& message, const QString& operation)
{
    // Compared by message alone: the same text from another operation is not logged a second time
    // by this window.
    if (m_logged.contains(message))
        return;
    m_logged.append(message);
    logInternalParts({ standaloneWindowClassName, message }, operation);
}

bool StandalonePlaylistWindowController::eventFilter(QObject* watched, QEvent* event)
{
    // The submenu lists the carried layouts only while this window is the active one.
    if (watched == window() && event->type() == QEvent::WindowActivate)
        fillImportLayoutMenu();
    else if (watched == window() && event->type() == QEvent::WindowDeactivate)
        clearImportLayoutMenu();
    // The activation events are only watched, not consumed, so they go on to the base class.
    return SkinnedWindowController::eventFilter(watched, event);
}

// isClosing keeps the document from being closed again when its own closing is already under way.
// The close waits for the next turn of the event loop, so this window finishes its own closing
// first. The timer's context and the inner check both cover a document deleted before then.
void StandalonePlaylistWindowController::windowWillClose()
{
    SkinnedWindowController::windowWillClose();
    // The user closed the window: the document ends with it.
    if (QPointer<PlaylistDocument> document = m_document; document && !document->isClosing())
        QTimer::singleShot(0, document, [document] {
            if (document)
                document->close();
        });
}
