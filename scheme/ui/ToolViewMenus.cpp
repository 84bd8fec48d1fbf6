// The tool view's two menus (scheme and playlist: their commands, then one entry per tab) and the scheme commands.
#include "scheme/ui/ToolView.h"

#include "platform/AlertStyle.h"
#include "platform/Document.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "playlist/ui/ToolViewPlaylistViewController.h"
#include "project/ProjectDocument.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightVariable.h"
#include "scheme/HighlightVariableColor.h"
#include "scheme/ui/ToolViewHighlightscheme.h"
#include "scheme/ui/ToolViewHighlightschemeView.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/PanelFolderKeys.h"
#include "services/ui/CallbackButton.h"
#include "services/ui/CallbackPopUpButton.h"
#include "widgets/DocumentCommands.h"
#include "widgets/PanelFolder.h"

#include <QCollator>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QMenu>
#include <QTabWidget>

#include <algorithm>

namespace {

// The second argument is the translation context the entries of both menus share, so a title used
// in both, such as "New" or "Import", resolves to the same translation in each.
QString menuText(const char* text)
{
    return localized(text, "toolview menu item main analyser window");
}

void showToolViewAlert(const QString& message, AlertStyle style)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, style);
}

} // namespace

// Both menus are emptied and refilled from the tabs as they stand now. Titles, check marks and tab
// indices are fixed at that moment, so code that adds, removes, renames or selects a tab has to
// end in a rebuild; otherwise an entry could switch to the wrong tab.
void ToolView::rebuildMenu()
{
    m_highlightschemesMenu->clear();
    m_playlistsMenu->clear();
    const auto command = [this](QMenu* menu, const char* title, const char* name, void (ToolView::*slot)()) {
        QAction* action = menu->addAction(menuText(title));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, slot);
        return action;
    };

    // The tab's title together with its position in the tab view. The position has to travel with
    // the title because sorting breaks the match between menu order and tab order.
    struct Entry {
        QString title;
        int index;
    };
    std::vector<Entry> schemes;
    std::vector<Entry> playlists;
    // The splash page is skipped and a tab of neither kind is not listed, but both still count in
    // the index. With the splash at 0, "Zone press" at 1 and "attack" at 2, the scheme entries
    // become "attack" with index 2, then "Zone press" with index 1.
    for (int index = 0; index < m_tabView->count(); ++index) {
        if (m_tabView->widget(index) == m_splash)
            continue;
        if (highlightschemeTab(index))
            schemes.push_back({ m_tabView->tabText(index), index });
        else if (playlistTab(index))
            playlists.push_back({ m_tabView->tabText(index), index });
    }
    // Titles in the language's order ("attack" before "Zone press"); equal titles keep the tab order.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Digits compare as numbers, so "Match 2" comes before "Match 10".
    collator.setNumericMode(true);
    const auto byTitle = [&](const Entry& a, const Entry& b) { return collator.compare(a.title, b.title) < 0; };
    std::stable_sort(schemes.begin(), schemes.end(), byTitle);
    std::stable_sort(playlists.begin(), playlists.end(), byTitle);
    const auto addEntries = [this](QMenu* menu, const std::vector<Entry>& entries, const char* kind) {
        for (const Entry& each : entries) {
            QAction* entry = menu->addAction(each.title);
            entry->setCheckable(true);
            entry->setChecked(each.index == m_tabView->currentIndex());
            // The click handler works from its own captured index and kind; these properties only
            // carry the same two values on the action for others to read.
            entry->setProperty("customInt", each.index);
            entry->setProperty("customString", QString::fromLatin1(kind));
            // `kind` is captured as a bare pointer, so callers have to pass a string that lives at
            // least as long as the action, as the class constants do. The index is captured by
            // value because `each` refers into a vector that is gone when this method returns.
            connect(entry, &QAction::triggered, this,
                [this, index = each.index, kind] { toggleTabViewItem(index, QString::fromLatin1(kind)); });
        }
    };

    QMenu* schemeMenu = m_highlightschemesMenu;
    // A new board can always be made, also before the project has one.
    command(schemeMenu, "New", "newHighlightscheme", &ToolView::newHighlightscheme);
    command(schemeMenu, "Open...", "openHighlightTabViewItem", &ToolView::openHighlightTabViewItem);
    // These commands work on an existing board, so without a scheme tab the menu ends after "New"
    // and "Open...".
    if (!schemes.empty()) {
        command(schemeMenu, "Edit", "editHighlightTabViewItem", &ToolView::editHighlightTabViewItem);
        command(schemeMenu, "Remove", "removeHighlightTabViewItem", &ToolView::removeHighlightTabViewItem);
        command(schemeMenu, "Remove all", "removeAllHighlightTabViewItem", &ToolView::removeAllHighlightTabViewItem);
        command(schemeMenu, "Reset variables", "resetVariablesHighlightscheme",
            &ToolView::resetVariablesHighlightscheme);
        schemeMenu->addSeparator();
        addEntries(schemeMenu, schemes, schemeKind);
    }

    QMenu* playlistMenu = m_playlistsMenu;
    command(playlistMenu, "New", "newPlaylistTabViewItem", &ToolView::newPlaylistTabViewItem);
    // With no playlist tab the menu is just "New" and "Import". The early return skips the
    // commands that need a playlist, which is why "Import" is added in two places.
    if (playlists.empty()) {
        command(playlistMenu, "Import", "importPlaylist", &ToolView::importPlaylist);
        return;
    }
    command(playlistMenu, "Rename", "renamePlaylistTabViewItem", &ToolView::renamePlaylistTabViewItem);
    command(playlistMenu, "Remove", "removePlaylistTabViewItem", &ToolView::removePlaylistTabViewItem);
    command(playlistMenu, "Remove all", "removeAllPlaylistTabViewItem", &ToolView::removeAllPlaylistTabViewItem);
    playlistMenu->addSeparator();
    command(playlistMenu, "Import", "importPlaylist", &ToolView::importPlaylist);
    command(playlistMenu, "Export playlist", "exportPlaylist", &ToolView::exportPlaylist);
    command(playlistMenu, "Export as standalone playlist", "exportStandalonePlaylist",
        &ToolView::exportStandalonePlaylist);
    playlistMenu->addSeparator();
    command(playlistMenu, "Export video", "exportVideo", &ToolView::exportVideo);
    command(playlistMenu, "Export video parts", "exportVideoParts", &ToolView::exportVideoParts);
    playlistMenu->addSeparator();
    addEntries(playlistMenu, playlists, playlistKind);
}

// The popup reuses the actions of the matching main menu instead of building its own. A tab that
// is neither board nor playlist, such as the splash page, gets no menu.
void ToolView::showTabMenu(int index, const QPoint& globalPos)
{
    const bool scheme = highlightschemeTab(index) != nullptr;
    if (!scheme && !playlistTab(index))
        return;
    // The commands act on the selected tab: the one clicked.
    toggleTabViewItem(index, QString::fromLatin1(scheme ? schemeKind : playlistKind));
    QMenu menu(this);
    if (scheme) {
        menu.addAction(localized("Close Tab", "context menu of a tab of the tool pane"), this,
            [this, index] { closeTab(index); });
        menu.addSeparator();
    }
    // The actions are fetched after the tab was selected, so a rebuild triggered by the selection
    // cannot leave deleted ones in the popup. `addActions` does not take ownership: they outlive
    // this local menu, whose own entry is just "Close Tab".
    menu.addActions((scheme ? m_highlightschemesMenu : m_playlistsMenu)->actions());
    menu.exec(globalPos);
}

// --- scheme commands

const QStringList& ToolView::lastLoadedHighlightschemes()
{
    // The list is filtered from the recent documents once and then kept, in their order, while the
    // optional holds a value. The suffix is the part after the last dot and is compared with case.
    // The returned reference points into the optional, so resetting that member invalidates it.
    if (!m_lastLoadedHighlightschemes) {
        QStringList schemes;
        for (const QString& path : DocumentController::shared().recentDocumentUrls()) {
            if (QFileInfo(path).suffix() == QLatin1String(schemeExtension))
                schemes << path;
        }
        m_lastLoadedHighlightschemes = schemes;
    }
    return *m_lastLoadedHighlightschemes;
}

// The open panel while it is up, otherwise null: the pointer is cleared when the panel finishes or
// is taken over by the recent choice, and it clears itself if the panel is destroyed.
QFileDialog* ToolView::openDialog() const
{
    return m_openDialog.data();
}

// The file dialog, the recent list and the first save of a new board all end here, so tab,
// remembered board and visible pane stay in step whichever way a board arrives. Without a project
// nothing is loaded or recorded.
void ToolView::loadChosenHighlightscheme(const QString& path)
{
    if (!m_document)
        return;
    logInternal(
        QString::fromLatin1(metaObject()->className()), QStringLiteral("loadHighlightscheme(url:initialLoad:)"));
    addHighlightschemeTab(path, false);
    recordLastHighlightscheme(path);
    m_document->showTopRightView();
}

// Shows the panel and returns at once; the answer arrives later through `finished`. The row for
// recent boards is added only when there are some.
void ToolView::openHighlightTabViewItem()
{
    auto* panel = new QFileDialog(window(), localized("Choose the highlight scheme to load.", "load highlight scheme"));
    panel->setObjectName(QStringLiteral("highlightschemeOpenPanel"));
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The row for recent boards is placed into the dialog's own layout below, which a native file
    // dialog would not offer.
    panel->setOption(QFileDialog::DontUseNativeDialog);
    panel->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(panel, QString::fromLatin1(PanelFolderKeys::highlightschemes));
    panel->setNameFilter(QStringLiteral("*.") + QString::fromLatin1(schemeExtension));
    const QStringList& recent = lastLoadedHighlightschemes();
    if (!recent.isEmpty()) {
        // The pop-up starts on its first item without reporting a change, so the same board is
        // preselected here. Without this, pressing "Open recent..." straight away would use an
        // older choice or none.
        m_lastSelectedHighlightscheme = recent.first();
        auto* accessory = new QWidget(panel);
        accessory->setObjectName(QStringLiteral("recentHighlightschemes"));
        accessory->setFixedSize(500, 32);
        auto* popUp = new CallbackPopUpButton(accessory);
        popUp->setObjectName(QStringLiteral("recentHighlightschemePopUp"));
        popUp->setGeometry(4, 3, 300, 24);
        for (const QString& path : recent)
            popUp->addItem(QFileInfo(path).completeBaseName());
        // Set after the items were added, so filling the pop-up cannot run it. Item n stands for
        // entry n of the cached list, and an index outside it, such as -1 for no selection, clears
        // the choice.
        popUp->callback = [this](CallbackPopUpButton& button) {
            const int chosen = button.currentIndex();
            const QStringList& list = lastLoadedHighlightschemes();
            m_lastSelectedHighlightscheme
                = chosen >= 0 && chosen < list.size() ? std::optional<QString>(list[chosen]) : std::nullopt;
        };
        auto* openRecent = new CallbackButton(accessory);
        openRecent->setObjectName(QStringLiteral("openRecentHighlightscheme"));
        openRecent->setGeometry(308, 0, 120, 32);
        openRecent->setText(localized("Open recent...", "open recent highlight schemes"));
        openRecent->callback = [this] { openRecentHighlightscheme(std::nullopt); };
        // Rows count from 0, so `rowCount()` names the first free row: in a grid of three rows the
        // accessory goes into row 3, across all columns.
        if (auto* grid = qobject_cast<QGridLayout*>(panel->layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    }
    m_openDialog = panel;
    // The member is cleared only if it still points to this panel, so a late answer cannot forget
    // a panel opened since. That happens before loading, so `openDialog()` no longer reports the
    // finished panel while the board is added.
    connect(panel, &QFileDialog::finished, this, [this, panel](int result) {
        const QStringList files = panel->selectedFiles();
        if (m_openDialog == panel)
            m_openDialog = nullptr;
        if (result == QDialog::Accepted && !files.isEmpty())
            loadChosenHighlightscheme(files.first());
    });
    panel->open();
}

void ToolView::splashOpenHighlightscheme()
{
    openHighlightTabViewItem();
}

// A given path wins over the pop-up's choice; the button passes none. The choice is copied first,
// and an open panel is closed before either the alert or the load.
void ToolView::openRecentHighlightscheme(const std::optional<QString>& path)
{
    const std::optional<QString> chosen = path ? path : m_lastSelectedHighlightscheme;
    if (QFileDialog* panel = m_openDialog.data()) {
        // Cancelled without its own answer: the recent choice is taken here.
        m_openDialog = nullptr;
        // Without its `finished` handler the rejected panel cannot answer a second time, so this
        // method alone decides what is loaded.
        disconnect(panel, &QFileDialog::finished, this, nullptr);
        panel->reject();
    }
    if (!chosen) {
        showToolViewAlert(
            localized("Error: No highlight scheme selected to share...", "toolview error"), AlertStyle::informational);
        return;
    }
    loadChosenHighlightscheme(*chosen);
}

// The builder opens as a document of its own, so no tab is added yet. Without the shared commands
// or a new document nothing happens.
void ToolView::newHighlightscheme()
{
    DocumentCommands* commands = DocumentCommands::shared();
    Document* scheme = commands ? commands->openHighlightschemeBuilder() : nullptr;
    if (!scheme)
        return;
    // Made from this project, the board joins it once it has a file: at its first save.
    auto* joined = new QObject(this);
    // `joined` is the context of both connections, so deleting it cuts both: after the first save
    // later saves are ignored, and closing the document unsaved cleans up too. As a child of this
    // view it also goes with the view. The index check avoids a second tab when the chosen file is
    // already shown.
    connect(scheme, &Document::didSave, joined, [this, joined](const QString& path) {
        joined->deleteLater();
        if (indexOfScheme(path) < 0)
            loadChosenHighlightscheme(path);
    });
    connect(scheme, &Document::closed, joined, [joined] { joined->deleteLater(); });
}

// Opens the file of the selected board as a document. A read-only board is refused with a warning,
// and a tab without a url has nothing to open.
void ToolView::editHighlightTabViewItem()
{
    ToolViewHighlightscheme* tab = highlightschemeTab(m_tabView->currentIndex());
    if (!tab)
        return;
    if (tab->highlightscheme() && tab->highlightscheme()->readOnly()) {
        showToolViewAlert(
            localized("This highlight scheme is read only and can not be edited.", "toolview error"),
            AlertStyle::warning);
        return;
    }
    if (tab->url())
        DocumentController::shared().openDocument(*tab->url(), true, {});
}

void ToolView::resetVariablesHighlightscheme()
{
    // The sheet's answer comes later, when the tab may already be closed. The guarded pointer
    // turns null then, and the callback below does nothing.
    QPointer<ToolViewHighlightscheme> tab = highlightschemeTab(m_tabView->currentIndex());
    const std::shared_ptr<Highlightscheme> scheme = tab ? tab->highlightscheme() : nullptr;
    if (!scheme)
        return;
    if (scheme->variables().empty() && scheme->variablesColor().empty()) {
        Functions::showMessage(localized("There are no variables in this highlight scheme.", "toolview error"),
            AlertStyle::informational, window());
        return;
    }
    // The replacements are dropped before the sheet is asked for, because the sheet shows a
    // variable's own replacement first. With none left, a name field falls back to the value
    // remembered for that name.
    for (const auto& variable : scheme->variables())
        variable->setReplacementName(std::nullopt);
    for (const auto& variable : scheme->variablesColor())
        variable->setReplacementColor(std::nullopt);
    scheme->editVariableReplacements(m_document ? m_document->windowForSheet() : window(), false,
        [tab](bool confirmed) {
            if (tab)
                tab->variableReplacementsDone(confirmed, false);
        });
}
