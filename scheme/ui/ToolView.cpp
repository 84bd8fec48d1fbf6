/*
 * Runs the tool pane: a tab widget with a Start page, one tab for each open highlight scheme and
 * tabs for playlists. Clicks in the tab strip go through toggleTabViewItem, which selects the tab,
 * records it in the document's settings and rebuilds the menus; dropped files and activation
 * requests have their own entry points. Page kinds are told apart by casting the tab's widget. The
 * last chosen scheme is remembered, so that its board still answers while a playlist is in front.
 * Closing the document dismantles the schemes, and tearDown later empties the tabs.
 */
#include "scheme/ui/ToolView.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/Highlightscheme.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "services/Logging.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Keys in the document's settings: the list of open scheme paths, then the last scheme and the
// last playlist. Recording either of the last two removes the other, so at most one names the tab
// used last.
const QString schemesKey = QStringLiteral("highlightschemes");
const QString lastSchemeKey = QStringLiteral("lasthighlightscheme");
const QString lastPlaylistKey = QStringLiteral("lastplaylist");

// The first dropped item as a local path; none when the data holds no file list or its first item is no file.
std::optional<QString> firstDroppedPath(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return std::nullopt;
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return std::nullopt;
    return urls.first().toLocalFile();
}

// A scheme tab's title: the file's name without its extension.
QString titleOf(const QString& path)
{
    // Only the last extension is cut off: "cup.final.xyz" gives "cup.final".
    return QFileInfo(path).completeBaseName();
}

} // namespace

ToolView::ToolView(ProjectDocument* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
    , m_expectedExt { QString::fromLatin1(schemeExtension), QString::fromLatin1(playlistExtension) }
{
    setObjectName(QStringLiteral("ToolView"));
    setAcceptDrops(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabView = new QTabWidget(this);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    m_tabView->setDocumentMode(true);
    layout->addWidget(m_tabView);

    // Created without a parent; addTab below takes it over.
    m_splash = new QWidget;
    m_splash->setObjectName(QStringLiteral("ToolViewSplash"));
    auto* splashLayout = new QVBoxLayout(m_splash);
    splashLayout->addStretch();
    auto* make = new QPushButton(localized("New highlight scheme", "start tab of the tool pane"), m_splash);
    make->setObjectName(QStringLiteral("splashNewHighlightscheme"));
    connect(make, &QPushButton::clicked, this, &ToolView::newHighlightscheme);
    splashLayout->addWidget(make, 0, Qt::AlignHCenter);
    auto* open = new QPushButton(localized("Open highlight scheme", "start tab of the tool pane"), m_splash);
    open->setObjectName(QStringLiteral("splashOpenHighlightscheme"));
    connect(open, &QPushButton::clicked, this, &ToolView::splashOpenHighlightscheme);
    splashLayout->addWidget(open, 0, Qt::AlignHCenter);
    auto* playlist = new QPushButton(localized("New playlist", "start tab of the tool pane"), m_splash);
    playlist->setObjectName(QStringLiteral("splashNewPlaylist"));
    connect(playlist, &QPushButton::clicked, this, &ToolView::splashNewPlaylist);
    splashLayout->addWidget(playlist, 0, Qt::AlignHCenter);
    splashLayout->addStretch();
    m_tabView->addTab(m_splash, localized("Start", "title of the start tab of the tool pane"));
    // Every scheme tab can be closed: its close button, its context menu, File ▸ Close while the pane has the focus.
    m_tabView->setTabsClosable(true);
    // The Start tab must stay, so it loses its close button. The style decides which side the
    // button is on, hence both are cleared.
    m_tabView->tabBar()->setTabButton(0, QTabBar::RightSide, nullptr);
    m_tabView->tabBar()->setTabButton(0, QTabBar::LeftSide, nullptr);
    connect(m_tabView, &QTabWidget::tabCloseRequested, this, [this](int index) { closeTab(index); });
    m_tabView->tabBar()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_tabView->tabBar(), &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        // tabAt expects the tab bar's own coordinates, while a menu opens at a global position.
        // Beside the tabs tabAt gives -1, which is passed on as it is.
        showTabMenu(m_tabView->tabBar()->tabAt(point), m_tabView->tabBar()->mapToGlobal(point));
    });

    // A choice in the strip takes the same road as a choice in the menu.
    connect(m_tabView->tabBar(), &QTabBar::tabBarClicked, this, [this](int index) {
        if (index < 0)
            return;
        toggleTabViewItem(
            index, highlightschemeTab(index) ? QString::fromLatin1(schemeKind) : QString::fromLatin1(playlistKind));
    });

    m_highlightschemesMenu = new QMenu(this);
    m_playlistsMenu = new QMenu(this);
    rebuildMenu();
    if (m_document)
        connect(m_document, &ProjectDocument::willClose, this, &ToolView::documentWillClose);
}

ProjectDocument* ToolView::document() const
{
    return m_document.data();
}

ToolView::~ToolView()
{
    // Has to run here, while the members and the child widgets that tearDown uses still exist.
    tearDown();
}

ToolViewHighlightscheme* ToolView::highlightschemeTab(int index) const
{
    // Gives nullptr for the Start tab, a playlist tab and an index out of range, since widget()
    // returns null there. Callers can therefore pass currentIndex() unchecked.
    return qobject_cast<ToolViewHighlightscheme*>(m_tabView->widget(index));
}

int ToolView::indexOfScheme(const QString& path) const
{
    for (int index = 0; index < m_tabView->count(); ++index) {
        ToolViewHighlightscheme* tab = highlightschemeTab(index);
        // Paths are compared as plain strings, so two spellings of the same file count as two
        // schemes.
        if (tab && tab->url() && *tab->url() == path)
            return index;
    }
    return -1;
}

// --- settings

void ToolView::recordLastHighlightscheme(const QString& path)
{
    // Choosing the same scheme again returns here and spares the document a save.
    if (!m_document || m_document->setting(lastSchemeKey).toString() == path)
        return;
    // Both keys change in one call, so no state with two last tabs is left in the settings.
    m_document->changeSettings([&](QVariantMap& settings) {
        settings.insert(lastSchemeKey, path);
        settings.remove(lastPlaylistKey);
    });
    m_document->saveDocument();
}

void ToolView::recordLastPlaylist(const QString& filename)
{
    if (!m_document || m_document->setting(lastPlaylistKey).toString() == filename)
        return;
    m_document->changeSettings([&](QVariantMap& settings) {
        settings.insert(lastPlaylistKey, filename);
        settings.remove(lastSchemeKey);
    });
    m_document->saveDocument();
}

void ToolView::appendHighlightschemePath(const QString& path)
{
    if (!m_document)
        return;
    bool changed = false;
    m_document->changeSettings([&](QVariantMap& settings) {
        QStringList paths = settings.value(schemesKey).toStringList();
        // This return leaves only the lambda. The flag stays false, and the document is not saved
        // for a path already listed.
        if (paths.contains(path))
            return;
        paths.append(path);
        settings.insert(schemesKey, paths);
        changed = true;
    });
    if (changed)
        m_document->saveDocument();
}

void ToolView::removeHighlightschemePath(const QString& path)
{
    if (!m_document)
        return;
    bool changed = false;
    m_document->changeSettings([&](QVariantMap& settings) {
        QStringList paths = settings.value(schemesKey).toStringList();
        // Takes out repeated entries as well; a result of 0 means that the path was not listed and
        // nothing needs saving.
        if (paths.removeAll(path) == 0)
            return;
        settings.insert(schemesKey, paths);
        changed = true;
    });
    if (changed)
        m_document->saveDocument();
}

// --- tabs

void ToolView::addHighlightschemeTab(const QString& path, bool initialLoad)
{
    // A scheme that is already open comes to the front instead of getting a second tab.
    const int existing = indexOfScheme(path);
    if (existing >= 0) {
        m_tabView->setCurrentIndex(existing);
        recordLastHighlightscheme(path);
        m_lastHighlightscheme = highlightschemeTab(existing);
        rebuildMenu();
        return;
    }
    auto* tab = new ToolViewHighlightscheme;
    // The load flag, path and document are set before loadViewIfNeeded, because the scheme is read
    // during that call.
    tab->setInitialLoad(initialLoad);
    tab->setUrl(path);
    tab->setDocument(m_document.data());
    appendHighlightschemePath(path);
    m_tabView->addTab(tab, titleOf(path));
    rebuildMenu();
    // With the Start tab at index 0, the first scheme brings the count to 2 and index 1 to the
    // front.
    if (m_tabView->count() >= 2)
        m_tabView->setCurrentIndex(m_tabView->count() - 1);
    // The scheme is read now, whether or not the tab is on screen.
    tab->loadViewIfNeeded();
    rebuildMenu();
}

void ToolView::activateHighlightscheme(const QString& path, bool initialLoad)
{
    logInternal(
        QString::fromLatin1(metaObject()->className()), QStringLiteral("activateHighlightscheme(url:initialLoad:)"));
    // The closure may run after the pane is gone; the guarded pointer is then null and nothing is
    // touched.
    QPointer<ToolView> self(this);
    runOnMain([self, path, initialLoad] {
        if (!self)
            return;
        // Looked up inside the closure, as tabs can open or close before it runs. A path without a
        // tab and the tab already in front are both left alone, so the latter is not loaded again.
        const int index = self->indexOfScheme(path);
        if (index < 0 || index == self->m_tabView->currentIndex())
            return;
        self->highlightschemeTab(index)->loadHighlightscheme(false, initialLoad);
        self->m_tabView->setCurrentIndex(index);
        self->rebuildMenu();
    });
}

ToolViewPlaylistViewController* ToolView::playlistTab(int index) const
{
    return qobject_cast<ToolViewPlaylistViewController*>(m_tabView->widget(index));
}

ToolPane::PlaylistSelection ToolView::selectedPlaylistItems() const
{
    ToolViewPlaylistViewController* tab = playlistTab(m_tabView->currentIndex());
    if (!tab || !tab->playlist())
        return {};
    // selectedItems can be without a value or hold an empty list. Both give the same empty
    // selection, without a playlist.
    const auto items = tab->outlineView()->selectedItems();
    if (!items || items->empty())
        return {};
    return { tab->playlist(), *items };
}

bool ToolView::playSelectedPlaylistItems()
{
    ToolViewPlaylistViewController* tab = playlistTab(m_tabView->currentIndex());
    // The view is asked only once a playlist is there. A scheme tab, the Start tab and a playlist
    // without selected rows all end in false, which tells the caller that nothing was played.
    const auto items = tab && tab->playlist() ? tab->outlineView()->selectedItems() : std::nullopt;
    if (!items || items->empty())
        return false;
    tab->playItems();
    return true;
}

int ToolView::indexOfPlaylist(const std::shared_ptr<Playlist>& playlist) const
{
    // A null playlist skips the loop; otherwise it would match a tab that has no playlist yet.
    for (int index = 0; playlist && index < m_tabView->count(); ++index) {
        ToolViewPlaylistViewController* tab = playlistTab(index);
        if (tab && tab->playlist() == playlist)
            return index;
    }
    return -1;
}

void ToolView::addPlaylistTab(const std::shared_ptr<Playlist>& playlist)
{
    QPointer<ToolView> self(this);
    runOnMain([self, playlist] {
        // After tearDown has emptied the tabs, a late closure must not add a new one.
        if (!self || !playlist || self->m_tornDown)
            return;
        auto* tab = new ToolViewPlaylistViewController;
        const int added = self->m_tabView->addTab(tab, playlist->name());
        // Playlist tabs close through the playlist commands, not a button.
        self->m_tabView->tabBar()->setTabButton(added, QTabBar::RightSide, nullptr);
        self->m_tabView->tabBar()->setTabButton(added, QTabBar::LeftSide, nullptr);
        self->rebuildMenu();
        // The view is loaded before the playlist is handed over, so setPlaylist finds it in place.
        tab->loadViewIfNeeded();
        tab->setPlaylist(playlist);
        // A renamed playlist renames its tab.
        const std::weak_ptr<Playlist> weak = playlist;
        // The observer is handed to the playlist itself, so it refers to the playlist weakly; a
        // shared pointer here could keep the playlist alive through its own observer. The pane and
        // the tab are guarded too, since either may go first.
        QPointer<ToolViewPlaylistViewController> held(tab);
        playlist->addChangeObserver([self, held, weak](PlaylistChange change) {
            const auto list = weak.lock();
            if (change != PlaylistChange::name || !self || !held || !list)
                return;
            // The index is looked up at each rename, because closing a tab to the left shifts this
            // one.
            const int index = self->m_tabView->indexOf(held);
            if (index >= 0)
                self->m_tabView->setTabText(index, list->name());
            self->rebuildMenu();
        });
        self->rebuildMenu();
    });
}

void ToolView::activatePlaylist(const std::shared_ptr<Playlist>& playlist)
{
    logInternal(QString::fromLatin1(metaObject()->className()), QStringLiteral("activatePlaylist(withPlaylist:)"));
    QPointer<ToolView> self(this);
    runOnMain([self, playlist] {
        if (!self)
            return;
        // A playlist without a tab is ignored: neither the selection nor the recorded last
        // playlist changes.
        const int index = self->indexOfPlaylist(playlist);
        if (index < 0)
            return;
        self->m_currentSelectedPlaylist = playlist;
        self->m_tabView->setCurrentIndex(index);
        self->rebuildMenu();
        self->recordLastPlaylist(playlist->filename);
    });
}

void ToolView::deselectSelectedPlaylistRows()
{
    if (ToolViewPlaylistViewController* tab = playlistTab(m_tabView->currentIndex()))
        tab->outlineView()->clearSelection();
}

void ToolView::splashNewPlaylist()
{
    if (m_document)
        m_document->newPlaylist();
}

void ToolView::removeHighlightschemeTab(ToolViewHighlightscheme* tab)
{
    const int index = tab ? m_tabView->indexOf(tab) : -1;
    if (index < 0)
        return;
    // removeTab only detaches the page, so the tab can still be used below and has to be deleted
    // separately.
    m_tabView->removeTab(index);
    if (tab->url()) {
        tab->dismantle();
        removeHighlightschemePath(*tab->url());
    }
    // The tab lives on until deleteLater takes effect. Without this reset
    // selectedHighlightschemeTool could still return the board of a closed tab.
    if (m_lastHighlightscheme == tab)
        m_lastHighlightscheme = nullptr;
    // Deleting waits for the event loop, so code further up the call stack can finish with the
    // tab.
    tab->deleteLater();
}

bool ToolView::closeTab(int index)
{
    // The Start tab, playlist tabs and index -1 give no scheme tab, so they are refused with
    // false.
    ToolViewHighlightscheme* tab = highlightschemeTab(index);
    if (!tab)
        return false;
    removeHighlightschemeTab(tab);
    rebuildMenu();
    return true;
}

bool ToolView::closeCurrentTab()
{
    return closeTab(m_tabView->currentIndex());
}

void ToolView::removeHighlightTabViewItem()
{
    if (ToolViewHighlightscheme* tab = highlightschemeTab(m_tabView->currentIndex()))
        removeHighlightschemeTab(tab);
    rebuildMenu();
}

void ToolView::removeAllHighlightTabViewItem()
{
    // Runs backwards because a removal shifts the later tabs down. With Start, A, B it removes B
    // at 2, then A at 1, and leaves Start at 0; going forwards would skip B.
    for (int index = m_tabView->count() - 1; index >= 0; --index) {
        if (ToolViewHighlightscheme* tab = highlightschemeTab(index))
            removeHighlightschemeTab(tab);
    }
    rebuildMenu();
}

void ToolView::toggleTabViewItem(std::optional<int> index, const QString& kind)
{
    if (!index || *index < 0 || *index >= m_tabView->count())
        return;
    // Has to come first: deselectSelectedPlaylistRows below works on the current tab.
    m_tabView->setCurrentIndex(*index);
    if (kind == QLatin1String(schemeKind)) {
        ToolViewHighlightscheme* tab = highlightschemeTab(*index);
        if (tab && tab->url()) {
            recordLastHighlightscheme(*tab->url());
            // Keeps this board reachable through selectedHighlightschemeTool once a playlist tab
            // is in front.
            m_lastHighlightscheme = tab;
            if (m_document)
                m_document->showTopRightView();
        }
    } else if (kind == QLatin1String(playlistKind)) {
        deselectSelectedPlaylistRows();
        if (ToolViewPlaylistViewController* tab = playlistTab(*index)) {
            tab->outlineView()->viewport()->update();
            if (const auto playlist = tab->playlist()) {
                m_currentSelectedPlaylist = playlist;
                recordLastPlaylist(playlist->filename);
                if (m_document)
                    m_document->showTopRightView();
            }
        }
    }
    rebuildMenu();
}

// --- queries

bool ToolView::handleKeyDown(QKeyEvent& event)
{
    ToolViewHighlightscheme* tab = highlightschemeTab(m_tabView->currentIndex());
    ToolViewHighlightschemeView* board = tab ? tab->highlightschemeView() : nullptr;
    const bool used = board && board->handleKeyDown(event);
    // Escape on a playlist tab clears its selection and counts as used even if no row was
    // selected. No board is involved, since a playlist tab has none.
    if (event.key() == Qt::Key_Escape && playlistTab(m_tabView->currentIndex())) {
        deselectSelectedPlaylistRows();
        return true;
    }
    return used;
}

void ToolView::cancelAfterClickButtons()
{
    // Also reaches the last chosen scheme while a playlist or the Start tab is in front.
    if (ToolViewHighlightschemeView* board = selectedHighlightschemeTool())
        board->cancelAfterClickButtons();
}

void ToolView::endActiveHighlights()
{
    if (ToolViewHighlightschemeView* board = selectedHighlightschemeTool())
        board->endActiveHighlights();
}

std::shared_ptr<Highlightscheme> ToolView::selectedHighlightscheme() const
{
    const ToolViewHighlightschemeView* board = selectedHighlightschemeTool();
    return board ? board->highlightscheme() : nullptr;
}

ToolViewHighlightschemeView* ToolView::selectedHighlightschemeTool() const
{
    // A scheme tab in front wins. With scheme A chosen and then a playlist clicked, the fallback
    // returns A's board; before any scheme was chosen, the result is nullptr.
    if (ToolViewHighlightscheme* tab = highlightschemeTab(m_tabView->currentIndex()))
        return tab->highlightschemeView();
    if (m_lastHighlightscheme)
        return m_lastHighlightscheme->highlightschemeView();
    return nullptr;
}

ToolViewHighlightscheme* ToolView::lastHighlightscheme() const
{
    return m_lastHighlightscheme.data();
}

QStringList ToolView::openHighlightschemeURLs() const
{
    // Paths come in tab order; a scheme tab without a path is left out.
    QStringList paths;
    for (int index = 0; index < m_tabView->count(); ++index) {
        ToolViewHighlightscheme* tab = highlightschemeTab(index);
        if (tab && tab->url())
            paths.append(*tab->url());
    }
    return paths;
}

QStringList ToolView::eventButtonNames() const
{
    // Names are not made unique: an Event button "Goal" in each of two open schemes gives "Goal"
    // twice.
    QStringList names;
    for (int index = 0; index < m_tabView->count(); ++index) {
        ToolViewHighlightscheme* tab = highlightschemeTab(index);
        if (!tab || !tab->highlightscheme())
            continue;
        // Reading the list refreshes the search marks; hidden buttons count too.
        for (const auto& button : tab->highlightscheme()->highlightButtons()) {
            if (button->type() == HighlightButtonType::Event)
                names.append(button->name());
        }
    }
    return names;
}

// --- drag and drop

Qt::DropAction ToolView::dragOperation(const QMimeData* data) const
{
    // Only the first item of a drop counts, so the further files of a multiple selection are
    // ignored.
    const std::optional<QString> path = firstDroppedPath(data);
    if (!path)
        return Qt::IgnoreAction;
    const QString extension = QFileInfo(*path).suffix().toLower();
    for (const QString& expected : m_expectedExt) {
        if (expected.toLower() == extension)
            return Qt::CopyAction;
    }
    return Qt::IgnoreAction;
}

bool ToolView::performDrop(const QMimeData* data)
{
    const std::optional<QString> path = firstDroppedPath(data);
    if (!path)
        return false;
    const QString extension = QFileInfo(*path).suffix();
    // A scheme opens in a tab here, whereas a playlist file is handed to the document to read, and
    // is left unread without a document.
    if (extension == QLatin1String(schemeExtension))
        addHighlightschemeTab(*path, false);
    else if (extension == QLatin1String(playlistExtension) && document())
        document()->readPlaylistFile(*path);
    return true;
}

void ToolView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction action = dragOperation(event->mimeData());
    if (action == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    // Accepting here is what makes Qt deliver the following move and drop events.
    event->setDropAction(action);
    event->accept();
}

void ToolView::dragMoveEvent(QDragMoveEvent* event)
{
    if (dragOperation(event->mimeData()) == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ToolView::dropEvent(QDropEvent* event)
{
    if (performDrop(event->mimeData())) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

// --- closing

void ToolView::documentWillClose()
{
    // The selected board first, then every tab's scheme.
    if (ToolViewHighlightschemeView* board = selectedHighlightschemeTool()) {
        // selectedHighlightschemeTool may give the board of the last chosen scheme instead of the
        // front tab, and a board without a scheme needs no clearing.
        if (board->highlightscheme())
            board->setHighlightscheme(nullptr);
    }
    // The tabs themselves stay in the widget; tearDown removes them.
    for (int index = 0; index < m_tabView->count(); ++index) {
        if (ToolViewHighlightscheme* tab = highlightschemeTab(index))
            tab->dismantle();
    }
}

void ToolView::tearDown()
{
    // A second call does nothing, so tearing down early and then destroying the pane is fine.
    if (m_tornDown)
        return;
    // Set before the pages go, so that addPlaylistTab adds nothing from here on.
    m_tornDown = true;
    while (m_tabView->count() > 0) {
        // The first page is taken until none is left, the Start page included. Each is released
        // from its scheme or playlist first, then detached and deleted at once rather than through
        // the event loop, which may not run again for this pane.
        QWidget* page = m_tabView->widget(0);
        if (auto* tab = qobject_cast<ToolViewHighlightscheme*>(page))
            tab->dismantle();
        if (auto* tab = qobject_cast<ToolViewPlaylistViewController*>(page))
            tab->setPlaylist(nullptr);
        m_tabView->removeTab(0);
        delete page;
    }
}
