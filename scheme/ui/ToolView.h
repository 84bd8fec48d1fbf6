#pragma once

#include "project/ToolPane.h"
#include "widgets/ToolViewController.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <optional>

class QFileDialog;
class QKeyEvent;
class QMenu;
class QMimeData;
class QTabWidget;
class ProjectDocument;
class Playlist;
class ToolViewHighlightscheme;
class ToolViewPlaylistViewController;
class ToolViewHighlightschemeView;

// The tool pane's content in the project window: a tab view with a start tab ("ToolViewSplash") and one tab per
// highlight scheme and per playlist the project has open. Tabs are only appended, never reordered; a scheme tab is
// known by its file path, a playlist tab by its playlist, and every look-up takes the first match from the left.
//
// The project's settings remember the tabs: "highlightschemes" (the paths shown as tabs, each once),
// "lasthighlightscheme" (the scheme chosen last; writing it removes "lastplaylist"), "lastplaylist" (the file name
// of the playlist chosen last; writing it removes "lasthighlightscheme"). Each write happens under the
// project's settings lock and is followed by saving the project. Choosing a tab in the strip goes through
// toggleTabViewItem, so the remembered scheme stays right. Main thread only.
class ToolView : public QWidget, public ToolPane, public ToolViewInterface {
    Q_OBJECT
public:
    static constexpr const char* schemeExtension = "Qorlhighlightscheme";
    static constexpr const char* playlistExtension = "Qorlplaylist";
    static constexpr const char* schemeKind = "highlight scheme";
    static constexpr const char* playlistKind = "playlist";

    explicit ToolView(ProjectDocument* document, QWidget* parent = nullptr);
    ~ToolView() override;

    ProjectDocument* document() const;
    QTabWidget* tabView() const { return m_tabView; }
    QWidget* splashTab() const { return m_splash; }
    const QStringList& expectedExt() const { return m_expectedExt; }

    // --- ToolPane
    void addHighlightschemeTab(const QString& path, bool initialLoad) override;
    // Later on the main queue: selects the scheme's tab, reading its file again, unless it is selected already.
    void activateHighlightscheme(const QString& path, bool initialLoad) override;
    void documentWillClose() override;
    void addPlaylistTab(const std::shared_ptr<Playlist>& playlist) override;
    void activatePlaylist(const std::shared_ptr<Playlist>& playlist) override;
    std::shared_ptr<Playlist> currentSelectedPlaylist() const override { return m_currentSelectedPlaylist.lock(); }
    std::shared_ptr<Highlightscheme> selectedHighlightscheme() const override;
    PlaylistSelection selectedPlaylistItems() const override;
    bool playSelectedPlaylistItems() override;

    // --- ToolViewInterface
    void rebuildMenu() override;
    void deselectSelectedPlaylistRows() override;

    // The scheme tab at `index`, or null for another kind of tab.
    ToolViewHighlightscheme* highlightschemeTab(int index) const;
    // The playlist tab at `index`, or null for another kind of tab.
    ToolViewPlaylistViewController* playlistTab(int index) const;
    // The first playlist tab showing `playlist`; -1 without one.
    int indexOfPlaylist(const std::shared_ptr<Playlist>& playlist) const;
    // Removes a scheme tab: its scheme is disposed of and its path leaves "highlightschemes". The caller rebuilds
    // the menu.
    void removeHighlightschemeTab(ToolViewHighlightscheme* tab);
    void removeHighlightTabViewItem();
    // Closes the scheme tab (its path leaves the project's list); false for the start tab or no tab.
    bool closeTab(int index);
    bool closeCurrentTab();
    void removeAllHighlightTabViewItem();
    // Selects the tab at `index` as a menu entry of `kind` does; a scheme tab becomes the one chosen last.
    void toggleTabViewItem(std::optional<int> index, const QString& kind);

    // A key the project window did not use: to the board of the selected scheme tab; true when it used it.
    bool handleKeyDown(QKeyEvent& event) override;
    void cancelAfterClickButtons() override;
    void endActiveHighlights() override;
    // The board of the selected scheme tab, else that of the scheme tab chosen last, else null.
    ToolViewHighlightschemeView* selectedHighlightschemeTool() const;
    ToolViewHighlightscheme* lastHighlightscheme() const;
    QStringList openHighlightschemeURLs() const;
    // The names of the Event buttons of every open scheme, in tab order and button order; repeats stay.
    QStringList eventButtonNames() const override;

    // The scheme menu: its commands, then one entry per scheme tab by title; only "Open..." without a scheme tab.
    QMenu* highlightschemesMenu() const { return m_highlightschemesMenu; }
    // The playlist menu: its commands, then one entry per playlist tab by name; only "New" and "Import" without one.
    QMenu* playlistsMenu() const { return m_playlistsMenu; }
    // The menu of the tab's kind at `globalPos`, after the tab was chosen (ToolViewMenus.cpp).
    void showTabMenu(int index, const QPoint& globalPos);

    // --- scheme commands (ToolViewMenus.cpp)
    // The open panel for one scheme file, with the recently opened schemes beside it when there are any.
    void openHighlightTabViewItem();
    // The scheme `path` (the panel's pick when none) as a tab; an alert without either.
    void openRecentHighlightscheme(const std::optional<QString>& path);
    void newHighlightscheme();
    // The selected scheme tab's file in the scheme editor; a read-only scheme is refused with a warning.
    void editHighlightTabViewItem();
    // The selected scheme's variable replacements cleared and asked for again.
    void resetVariablesHighlightscheme();
    // Recently opened scheme files, newest first; read once per tool view.
    const QStringList& lastLoadedHighlightschemes();
    // The open panel while it is shown.
    QFileDialog* openDialog() const;

    // --- playlist commands (ToolViewPlaylistCommands.cpp)
    void newPlaylistTabViewItem() { splashNewPlaylist(); }
    // Asks for a new name of the current playlist.
    void renamePlaylistTabViewItem();
    // With a playlist tab selected: removes its playlist after a question; otherwise closes the first playlist tab.
    void removePlaylistTabViewItem();
    // Every playlist that has a tab, after a question.
    void removeAllPlaylistTabViewItem();
    void importPlaylist();
    void exportPlaylist();
    void exportStandalonePlaylist();
    // The selected tab's selected items (all without a selection) into one video, or one video each.
    void exportVideo();
    void exportVideoParts();
    void removePlaylistTab(const std::shared_ptr<Playlist>& playlist) override;

    // Drag and drop of files; only the first file counts.
    Qt::DropAction dragOperation(const QMimeData* data) const;
    bool performDrop(const QMimeData* data);

public slots:
    // The start tab's command: picks a scheme file and opens it as a tab.
    void splashOpenHighlightscheme();
    // The start tab's and the playlist menu's command: asks for a name and makes a playlist in its own tab.
    void splashNewPlaylist();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    int indexOfScheme(const QString& path) const;
    void recordLastHighlightscheme(const QString& path);
    void recordLastPlaylist(const QString& filename);
    void appendHighlightschemePath(const QString& path);
    void removeHighlightschemePath(const QString& path);
    // The scheme chosen in the open panel or its recent list becomes a tab and the one chosen last.
    void loadChosenHighlightscheme(const QString& path);
    void tearDown();

    QPointer<ProjectDocument> m_document;
    QTabWidget* m_tabView = nullptr;
    QWidget* m_splash = nullptr;
    QPointer<ToolViewHighlightscheme> m_lastHighlightscheme;
    QStringList m_expectedExt;
    QMenu* m_highlightschemesMenu = nullptr;
    QMenu* m_playlistsMenu = nullptr;
    std::optional<QStringList> m_lastLoadedHighlightschemes;
    std::optional<QString> m_lastSelectedHighlightscheme;
    QPointer<QFileDialog> m_openDialog;
    std::weak_ptr<Playlist> m_currentSelectedPlaylist;
    bool m_tornDown = false;
};
