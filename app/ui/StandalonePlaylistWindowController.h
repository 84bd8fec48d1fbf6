#pragma once

#include "playlist/ui/PlaylistSearchReplaceController.h"
#include "playlist/ui/StandalonePlaylistViewController.h"
#include "playlist/ui/TitleSlideViewController.h"
#include "project/PlaylistDocument.h"
#include "project/PlaylistDocumentWindow.h"
#include "reports/ui/StandalonePlaylistReportViewController.h"
#include "widgets/SkinnedWindowController.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSplitter>

#include <memory>
#include <optional>
#include <vector>

class Playlist;
class PlaylistTitleSlideLayout;
class PlaylistTitleSlidePreset;
class QMainWindow;
class QProgressBar;
class TitleSlidesWindowController;
struct PlaylistTitleSlideData;

// The window of a stand-alone playlist: the outline beside the reports pane, a toolbar with the filter, show, sort
// and title-slide menus and the quick filter, and a menu bar whose "Import Layout" submenu (tag 601) lists the
// angle layouts the package carries while the window is active. Closing the window closes the document. Main
// thread only.
class StandalonePlaylistWindowController : public SkinnedWindowController, public PlaylistDocumentWindow {
    Q_OBJECT
public:
    static constexpr int importLayoutMenuTag = 601;
    // The title-slide menu's own items before the presets.
    static constexpr int fixedTitleSlideItems = 2;
    // The width the reports pane gets when it is expanded from (almost) nothing.
    static constexpr int reportsPaneWidth = 150;
    // The setting under which the dividers of the split view are kept.
    static constexpr const char* splitViewAutosaveName = "standalonePlaylistSplitView";

    explicit StandalonePlaylistWindowController(QObject* parent = nullptr);
    ~StandalonePlaylistWindowController() override;

    StandalonePlaylistViewController* playlistViewController() const { return m_playlistView; }
    QProgressBar* progressBar() const;
    QSplitter* splitViewController() const { return m_split; }
    StandalonePlaylistReportViewController* reportPane() const override { return m_reportPane; }
    QAction* filterToolbarItem() const { return m_filterItem; }
    QAction* reportsToolbarItem() const { return m_reportsItem; }
    QAction* searchReplaceToolbarItem() const { return m_searchReplaceItem; }
    QMenu* titleSlideMenu() const { return m_titleSlideMenu; }
    QMenu* showMenu() const { return m_showMenu; }
    QMenu* sortMenu() const { return m_sortMenu; }
    QMenu* importLayoutMenu() const { return m_importLayoutMenu; }
    QLineEdit* quickFilterField() const { return m_quickFilter; }
    TitleSlideViewController* titleSlideEditor() const { return m_titleSlideEditor; }

    // PlaylistDocumentWindow
    void setDocument(PlaylistDocument* document) override;
    void showWindow() override;
    void hideWindow() override;
    void reloadPlaylist() override;
    void showLoading(bool loading, double percent) override;
    bool importHighlights(const std::vector<std::shared_ptr<Highlight>>& highlights,
        const std::shared_ptr<PlaylistHighlight>& group, int index) override;

    // --- commands of the toolbar and the menus
    void showFilterIndicator();
    void clearFilterIndicator();
    // The filter sheet over the window; Save sets its filter.
    void showFilterSheet();
    void clearFilter();
    // Collapses or expands the reports pane; from (almost) no width it opens `reportsPaneWidth` wide.
    void toggleReportView();
    bool reportPaneCollapsed() const;
    // The fixed items, then one submenu per stored title-slide preset with an item per layout.
    void buildTitleSlideMenu();
    // Sent by a layout item of the title-slide menu: the editor for a new slide of that layout.
    void addTitleSlide(QAction* sender);
    void titleSlideEditorFinished(const std::shared_ptr<PlaylistTitleSlideLayout>& layout,
        const std::optional<PlaylistTitleSlideData>& data, std::optional<double> duration);
    void fillImportLayoutMenu();
    void clearImportLayoutMenu();
    // Sent by an item of the import-layout submenu: copies the carried layout into the user's presets.
    void importLayout(QAction* sender);
    // The document's copy as a new document in its own window; the reason in an alert otherwise.
    void duplicateDocument();
    void deleteSelectedItems();
    // MARK: - Search and replace (StandalonePlaylistSearch.cpp)
    // A new search-and-replace panel at the toolbar's search item (the previous one closes); Edit ▸ Find and
    // Replace… sends it too.
    void showSearchReplace();
    PlaylistSearchReplaceController* searchReplaceHover() const { return m_searchReplaceHover; }

protected:
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar(QMainWindow& window);
    // MARK: - Menus and split view (StandalonePlaylistWindowMenus.cpp)
    void buildMenus(QMainWindow& window);
    void restoreSplitView();
    void storeSplitView();
    void showTitleSlidePresets();
    void logOnce(const QString& message, const QString& operation);
    // The search item's magnifying glass, orange while the playlist's search runs.
    void updateSearchButton();
    // Follows the search of `playlist` (none: of no playlist) in place of the one followed so far.
    void observeSearch(const std::shared_ptr<Playlist>& playlist);
    // The document's name, marked when it is read-only.
    void updateTitle();

    QPointer<PlaylistDocument> m_document;
    QMetaObject::Connection m_titleChanges[2];
    QPointer<StandalonePlaylistViewController> m_playlistView;
    QPointer<QSplitter> m_split;
    QPointer<StandalonePlaylistReportViewController> m_reportPane;
    QPointer<QAction> m_filterItem;
    QPointer<QAction> m_reportsItem;
    QPointer<QAction> m_searchReplaceItem;
    QPointer<PlaylistSearchReplaceController> m_searchReplaceHover;
    // The shown playlist's change signal tints the search item, whoever starts or ends the search.
    int m_searchObserver = 0;
    QPointer<QMenu> m_titleSlideMenu;
    QPointer<QMenu> m_showMenu;
    QPointer<QMenu> m_sortMenu;
    QPointer<QMenu> m_importLayoutMenu;
    QPointer<QLineEdit> m_quickFilter;
    QPointer<TitleSlideViewController> m_titleSlideEditor;
    std::unique_ptr<TitleSlidesWindowController> m_titleSlidePresetsWindow;
    // The presets the title-slide menu was built from: its items hold them weakly.
    std::vector<std::shared_ptr<PlaylistTitleSlidePreset>> m_titleSlidePresets;
    std::weak_ptr<Playlist> m_shown;
    QStringList m_logged;
    int m_reportWidthBeforeCollapse = 0;
    class UndoActionBinding* m_undoBinding = nullptr;
};
