#pragma once

#include "app/ui/Command.h"
#include "widgets/SkinnedWindowController.h"

#include <QHash>
#include <QKeySequence>
#include <QPointer>
#include <QStringList>

#include <functional>

class AnalyserViewController;
class ProjectDocument;
class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;
class UndoActionBinding;
class VideoViewController;

// The controller of a project's main window: the toolbar, the main menu with the items the project addresses by
// tag, the window title with its subtitle, the checks that refuse or confirm closing, and stopping playback or
// recording when the window closes. It owns no model: every action takes the window's project and forwards to
// it or to the panes of the content, and does nothing when there is none. Main thread only.
class MainWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    // Tags of main-menu items that the project updates (SkinnedAlerts::menuItem finds them).
    static constexpr int captureModeMenuTag = 1;
    static constexpr int sortingMenuTagBase = 900; // + the raw value of TimelineSorting
    static constexpr int sportMenuTag = 700;
    // The Timeline menu's items whose titles follow the selection (showMoveMenu).
    static constexpr int moveLeftMenuTag = 100;
    static constexpr int moveRightMenuTag = 101;
    static constexpr int moveCustomMenuTag = 102;
    static constexpr int removeAllEventsMenuTag = 103;
    static constexpr int growShrinkMenuTag = 104;

    enum class MainMenu { file, edit, view, timeline, video, reports, window };

    // Builds the window for `document`. Parented to the document, which lists it among its window controllers
    // and deletes it when it closes.
    explicit MainWindowController(ProjectDocument* document);
    ~MainWindowController() override;

    // The project window's commands of the command table (MainWindowCommands.cpp).
    static std::vector<Command> commands();

    ProjectDocument* project() const;
    QMainWindow* mainWindow() const;
    AnalyserViewController* contentViewController() const { return m_content; }

    // Toolbar: the default items in order (toolbar item identifiers, flexible spaces as
    // "NSToolbarFlexibleSpaceItem"); the first call fixes mainViewSplit for the controller's life.
    QStringList toolbarDefaultItemIdentifiers();
    QStringList toolbarSelectableItemIdentifiers() const { return {}; }
    // "Quorlane.mainViewSplit." and this controller's hash: two windows never share it. Empty until the
    // toolbar first asked for its items.
    const QString& mainViewSplit() const { return m_mainViewSplit; }
    QToolBar* toolbar() const { return m_toolbar; }
    // The toolbar's item of that identifier: an action, or the tracking separator's widget action.
    QAction* toolbarItem(const QString& identifier) const { return m_toolbarItems.value(identifier); }
    QAction* videoStateToolbarItem() const { return toolbarItem(QStringLiteral("videoStatesToolbarItem")); }
    // The menus of the schemes, playlists and reports items, which their features fill; an item is enabled while
    // its menu has entries.
    QMenu* toolbarMenu(const QString& identifier) const { return m_toolbarMenus.value(identifier); }

    // Where features put their main-menu items.
    QMenu* mainMenu(MainMenu menu) const { return m_menus.value(static_cast<int>(menu)); }

    // The window's subtitle: the angle count of a multi-angle video and the detected sport, shown after the
    // project's name in the title.
    const QString& subtitle() const { return m_subtitle; }

    // The bar of playback commands has no display on this platform; the values are kept for the commands.
    void setTouchBarTimeSlider(double seconds) { m_touchBarTimeSlider = seconds; }
    double touchBarTimeSlider() const { return m_touchBarTimeSlider; }

    // Queues the update of the subtitle: the window becomes key, the sport of the video was detected.
    void refreshTouchBar();
    // The picture of the video-state toolbar item; its tool tip lists the findings of the videos' checks.
    enum class VideoState { none, ok, issue };
    void setVideoState(VideoState state);
    // The findings of the videos' checks, one line per finding with the video's file name.
    QString videoStatesText() const;
    VideoState videoState() const { return m_videoState; }
    // Hides the window on a later turn of the main loop (the project closes).
    void hideOnMain();

    // Titles the Timeline menu's moves, event removal and growing for the selection ("selected") or for all.
    void showMoveMenu();

    // Brings the main menu's sort, mode and sport items in line with the project.
    void refreshMenuStates();

    // The question for an edited project: Save (asking for a place when it has none), Don't Save, Cancel.
    // `completion` receives whether the window may close; after a failed save it may not.
    void askToSaveChanges(std::function<void(bool mayClose)> completion);

public slots:
    void showVideo();
    void showToolview();
    void showTimeline();
    void showReport();
    void toggleTop();
    void playButton();
    // The selection into the tool pane's playlist (or a new one).
    void addToPlaylist();
    // The one selected highlight in the sub-video window for changing its start and end.
    void resizeButton();
    // The findings of the videos' checks in a message.
    void showVideoStates();
    // The main video's magnification from a zoom item's tag: 1 in, -1 out, 0 actual size.
    void zoomVideoMenuItemClicked(int tag);
    // The main video in the project's next angle layout (the first after the last).
    void switchToNextAngle();
    // Runs the close checks as a click on the close button does.
    void performClose();
    // File ▸ Close: the shown scheme tab while the tool pane has the focus, else the window.
    void closeTabOrWindow();

protected:
    void windowDidLoad() override;
    bool windowShouldClose() override;
    void windowWillClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolbar();
    void buildMainMenu();
    // The event viewer, the simple report and the CSV reports; opening and closing every row (the View menu).
    // Defined in MainWindowReportsMenu.cpp.
    void buildReportsMenu(QMenu* reports);
    // The Video menu's Sport submenu (MainWindowSportMenu.cpp): the project's sport checked, the subtitle after it.
    void buildSportMenu(QMenu* video);
    void refreshSportMenu(QMenu* sport, const ProjectDocument& document);
    // A new event viewer of the project's current timeline.
    void openEventViewer();

    // The Timeline menu's commands on the whole timeline and the File menu's JSON exports
    // (MainWindowTimelineMenu.cpp).
    void buildTimelineCommands(QMenu* timeline);
    // The Video menu's tool windows of the project: angle editor, video information, field colours and video
    // states (MainWindowToolWindows.cpp).
    void buildToolWindowItems(QMenu* video);
    // The Video menu's zoom of the main video (tags 1 in, -1 out, 0 actual size) and the next angle layout
    // (MainWindowToolWindows.cpp).
    void buildVideoPictureItems(QMenu* video);
    VideoViewController* videoViewController() const;
    // The View menu's items bound to the timeline's Boolean display settings.
    void buildTimelineDisplayItems(QMenu* view);
    // "Add to playlist" and "Resize highlight" beside the video states.
    void addEditingToolbarItems();
    // The Window menu: Minimize, then the open windows.
    void fillWindowMenu();
    // The "addGlobalMarkerHotkey" binding as a shortcut; empty when none is set.
    static QKeySequence globalMarkerShortcut();
    void updateTitle();
    void updateTrackingSeparator();
    void sortBy(int rawSorting);
    void runCloseChecks();
    void closeApproved();
    void tearDownVideoPane();

    QPointer<ProjectDocument> m_document;
    AnalyserViewController* m_content = nullptr;
    QToolBar* m_toolbar = nullptr;
    QWidget* m_separatorSpacer = nullptr;
    QWidget* m_trackingSeparator = nullptr;
    QHash<QString, QAction*> m_toolbarItems;
    QHash<QString, QMenu*> m_toolbarMenus;
    QHash<int, QMenu*> m_menus;
    QActionGroup* m_sortingGroup = nullptr;
    QAction* m_addGlobalMarkerItem = nullptr;
    UndoActionBinding* m_undoBinding = nullptr;
    QString m_mainViewSplit;
    QString m_subtitle;
    VideoState m_videoState = VideoState::none;
    double m_touchBarTimeSlider = 0;
    bool m_closeApproved = false;
    bool m_closeChecksRunning = false;
};
