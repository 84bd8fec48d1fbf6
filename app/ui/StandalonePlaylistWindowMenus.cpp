// The menu bar of the stand-alone playlist window: File (the application's items, then Save, Duplicate, Close and
// the exports), Edit (undo and redo of the document, copy, paste, delete, select all and find and replace),
// Playlist (play, clearing events and comments, layouts) and Help; and the dividers of the split view, kept for
// every such window.
#include "app/ui/StandalonePlaylistWindowController.h"

#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/ApplicationMenus.h"
#include "app/ui/VideoInformationWindowController.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "services/Functions.h"

#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QTimer>

namespace {

// Adds one command to a menu. The action name becomes the item's object name, which buildMenus
// passes to PlaylistDocument::validateMenuItem when the menu opens, so renaming an action here
// also changes what the document is asked. The receiver is the context object of the connection:
// once it is destroyed, the item no longer runs its function.
QAction* standaloneMenuItem(QMenu& menu, const QString& title, const char* action, QObject* receiver,
    std::function<void()> run, const QKeySequence& shortcut = {})
{
    QAction* item = menu.addAction(title);
    item->setObjectName(QString::fromLatin1(action));
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    QObject::connect(item, &QAction::triggered, receiver, std::move(run));
    return item;
}

} // namespace

// Fills the window's menu bar from left to right, in the order of the calls. The commands read
// m_document and m_playlistView when they are triggered, not while the menus are built, so the
// menus can exist before a document is set; commands that go straight to the document do nothing
// without one.
void StandalonePlaylistWindowController::buildMenus(QMainWindow& window)
{
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(localized("&File", "Menu title"));
    file->setObjectName(QStringLiteral("fileMenu"));
    ApplicationMenus::addFileItems(file);
    file->addSeparator();
    standaloneMenuItem(*file, localized("&Save", "Menu item"), "saveDocument", this, [this] {
        if (m_document)
            m_document->saveDocumentAsked();
    }, QKeySequence::Save);
    standaloneMenuItem(*file, localized("Duplicate", "Menu item"), "duplicateDocument", this, [this] { duplicateDocument(); });
    file->addSeparator();
    // Inside these lambdas the member function has to be written this->window(), because the
    // parameter of buildMenus has the same name and hides it. The window is looked up at the
    // moment of the command, and nothing happens if there is none.
    standaloneMenuItem(*file, localized("&Close", "Menu item"), "performClose", this, [this] {
        if (QWidget* shown = this->window())
            shown->close();
    }, QKeySequence::Close);
    file->addSeparator();
    QMenu* exports = file->addMenu(localized("Export", "Menu item"));
    exports->setObjectName(QStringLiteral("exportMenu"));
    standaloneMenuItem(*exports, localized("Video…", "stand-alone playlist export menu"), "exportVideo", this, [this] {
        m_playlistView->exportVideo();
    });
    standaloneMenuItem(*exports, localized("Video Parts…", "stand-alone playlist export menu"), "exportVideoParts", this,
        [this] { m_playlistView->exportVideoParts(); });
    standaloneMenuItem(*exports, localized("Event Viewer CSV…", "stand-alone playlist export menu"), "csvEventViewerReport",
        this, [this] {
            if (m_document)
                m_document->exportCSVSavePanel();
        });

    QMenu* edit = bar->addMenu(localized("&Edit", "Menu title"));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_undoBinding = ApplicationMenus::addUndoItems(edit, this);
    edit->addSeparator();
    standaloneMenuItem(*edit, localized("Copy", "Menu item"), "copy", this, [this] { m_playlistView->copy(); },
        QKeySequence::Copy);
    standaloneMenuItem(*edit, localized("Paste", "Menu item"), "paste", this, [this] { m_playlistView->paste(); },
        QKeySequence::Paste);
    standaloneMenuItem(*edit, localized("Delete", "Menu item"), "delete", this, [this] { deleteSelectedItems(); },
        QKeySequence::Delete);
    standaloneMenuItem(*edit, localized("Select All", "Menu item"), "selectAll", this, [this] {
        m_playlistView->outlineView()->selectAll();
    }, QKeySequence::SelectAll);
    edit->addSeparator();
    standaloneMenuItem(*edit, localized("Find and Replace…", "Menu item"), "findReplace", this,
        [this] { showSearchReplace(); }, QKeySequence::Find);

    QMenu* playlist = bar->addMenu(localized("Playlist", "stand-alone playlist menu"));
    playlist->setObjectName(QStringLiteral("playlistMenu"));
    standaloneMenuItem(*playlist, localized("Play", "stand-alone playlist menu"), "playSelectedHighlights", this,
        [this] { m_playlistView->playSelectedHighlights(); });
    standaloneMenuItem(*playlist, localized("Video Information", "stand-alone playlist menu"), "showVideoInformationWindow",
        this, [this] {
            if (m_document)
                VideoInformationWindowController::show(m_document);
        });
    playlist->addSeparator();
    standaloneMenuItem(*playlist, localized("Remove Events", "stand-alone playlist menu"), "playlistRemoveEvents", this,
        [this] { m_playlistView->removeEvents(); });
    standaloneMenuItem(*playlist, localized("Remove Comments", "stand-alone playlist menu"), "playlistRemoveComments",
        this, [this] { m_playlistView->removeComments(); });
    playlist->addSeparator();
    standaloneMenuItem(*playlist, localized("Field Colors…", "Menu item"), "showAngleColorSelector", this, [this] {
        if (m_document)
            AngleVideoFieldColorsWindowController::show(m_document.data(), this->window());
    });
    // The submenu is created empty here; its entries come from fillImportLayoutMenu and go with
    // clearImportLayoutMenu. The tag sits on menuAction(), the action that stands for the submenu
    // in its parent menu, so a search through the Playlist menu's actions can find it by
    // importLayoutMenuTag.
    m_importLayoutMenu = playlist->addMenu(localized("Import Layout", "stand-alone playlist menu"));
    m_importLayoutMenu->setObjectName(QStringLiteral("importLayoutMenu"));
    m_importLayoutMenu->menuAction()->setProperty(Functions::menuItemTagProperty, importLayoutMenuTag);
    ApplicationMenus::addHelpMenu(bar);

    // The document decides which of its commands apply.
    for (QMenu* menu : { file, edit, playlist }) {
        connect(menu, &QMenu::aboutToShow, this, [menu] {
            for (QAction* item : menu->actions()) {
                if (!item->isSeparator() && !item->menu() && !item->objectName().isEmpty())
                    item->setEnabled(item->isEnabled() && PlaylistDocument::validateMenuItem(item->objectName()));
            }
        });
    }
}

// Opens a copy of the document in a window of its own and leaves this window and its document as
// they are. Without a document it does nothing.
void StandalonePlaylistWindowController::duplicateDocument()
{
    if (!m_document)
        return;
    // The result holds either the new document or an error. On an error the alert appears over
    // this window and no window is made; otherwise the copy needs its window controllers before
    // showWindows has anything to show.
    const auto copy = m_document->duplicate();
    if (!copy) {
        Functions::showMessage(copy.error().localizedDescription(), AlertStyle::critical, window());
        return;
    }
    (*copy)->makeWindowControllers();
    (*copy)->showWindows();
}

// Removes the selected items from the playlist through the outline; an absent selection ends the
// command without touching anything.
void StandalonePlaylistWindowController::deleteSelectedItems()
{
    PlaylistOutlineView* outline = m_playlistView->outlineView();
    const auto items = outline->selectedItems();
    if (!items)
        return;
    // The items were fetched above, before the selection is cleared, so they are still known for
    // the removal. Clearing first means the outline has no selection pointing at rows that are
    // about to go.
    outline->clearSelection();
    outline->removeItems(*items);
}

// Puts the dividers where they were last left and starts to record later moves. The split view
// needs its panes before this call, since QSplitter applies a stored state to the widgets it
// holds. Call it once per split view: a second call would connect the signal again and store each
// move twice.
void StandalonePlaylistWindowController::restoreSplitView()
{
    // With nothing stored yet, the split view keeps the sizes it was built with.
    if (const auto state = UserDefaults::standard().dataForKey(QString::fromLatin1(splitViewAutosaveName)))
        m_split->restoreState(*state);
    connect(m_split, &QSplitter::splitterMoved, this, &StandalonePlaylistWindowController::storeSplitView);
}

// Writes the state on each reported move of a divider. The key is the same for every stand-alone
// playlist window, so the last divider moved in any of them decides how the next window opens.
// QSplitter emits splitterMoved for moves of a handle, not for sizes set with setSizes().
void StandalonePlaylistWindowController::storeSplitView()
{
    UserDefaults::standard().set(QString::fromLatin1(splitViewAutosaveName), m_split->saveState());
}
