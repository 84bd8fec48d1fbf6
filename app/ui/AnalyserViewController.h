#pragma once

#include "platform/NotificationCenter.h"
#include "widgets/KeyDownHandler.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>

class PlaylistViewController;
class ProjectDocument;
class QPushButton;
class QTimer;
class RemoteConnection;
class RemoteServer;
class WebHook;
class RemoteServerIncomingConnectionPopOver;
struct RemoteServerIncomingConnection;
class MainWindowController;
class PaneContainer;
class QSplitter;
class QToolButton;
class ToolViewController;

// The content of the project window: two areas one above the other, each split into two panes side by side —
// video and tool pane on top, timeline and report pane below — and the bottom strip. It owns the rules by which
// panes and areas are shown and hidden: a split is never left with both panes hidden, a pane that reappears
// puts its divider in the middle, and the current timeline's hidden flag follows the timeline pane. Pane
// visibility and divider positions live only in the views.
//
// Every key pressed in the window, whichever pane has the focus, goes to the project's key handling first
// (play and pause, frame steps, deleting the selection, the global-marker and board hot keys) unless a text
// field has the focus; what the project leaves follows its normal path. The key monitor steers Escape, Tab,
// Page Up and Page Down here, and they go to the tool pane's board. Main thread only.
class AnalyserViewController : public QWidget, public KeyDownHandler {
    Q_OBJECT
public:
    explicit AnalyserViewController(QWidget* parent = nullptr);
    ~AnalyserViewController() override;

    // Called once the window knows its project: syncs the timeline flag and, in visual-test mode, opens every
    // pane and gives the window its preset size.
    void viewDidLoad();

    // The project of the window this view is in, looked up through the window's controller when needed.
    ProjectDocument* project() const;
    void setWindowController(MainWindowController* controller) { m_windowController = controller; }

    QSplitter* horizontalSplitView() const { return m_horizontalSplitView; }
    QSplitter* topSplitView() const { return m_topSplitView; }
    QSplitter* bottomSplitView() const { return m_bottomSplitView; }
    PaneContainer* topLeftView() const { return m_topLeftView; }
    ToolViewController* topRightView() const { return m_topRightView; }
    PaneContainer* bottomLeftView() const { return m_bottomLeftView; }
    PaneContainer* bottomRightView() const { return m_bottomRightView; }
    QWidget* bottomToolbar() const { return m_bottomToolbar; }

    // The four panes by their role.
    PaneContainer* videoPane() const { return m_topLeftView; }
    ToolViewController* toolPane() const { return m_topRightView; }
    PaneContainer* timelinePane() const { return m_bottomLeftView; }
    PaneContainer* reportPane() const { return m_bottomRightView; }

public slots:
    void toggleVideoPane();
    void toggleToolPane();
    void toggleTimelinePane();
    void toggleReportPane();
    void toggleTopArea();
    void toggleBottomArea();
    // The strip's control and the menu bind to this name.
    void showBottom() { toggleBottomArea(); }
    // Shows the tool pane when it is hidden or squeezed to nothing; the project calls it before it shows a
    // scheme or playlist there.
    void updateTopPanes() { toggleToolPane(); }

public:
    // --- the status of the remote link in the bottom strip (AnalyserViewControllerRemoteStatus.cpp)
    QToolButton* remoteStatusButton() const { return m_remoteStatusButton; }
    QPushButton* remoteStatusLabel() const { return m_remoteStatusLabel; }
    QTimer* flashStatusRemoteServerTimer() const { return m_flashStatusRemoteServerTimer; }
    const QColor& flashStatusRemoteServerTimerColor() const { return m_flashStatusRemoteServerTimerColor; }
    RemoteServerIncomingConnectionPopOver* remoteClientHover() const;
    // The project's remote server, if one runs.
    std::shared_ptr<RemoteServer> projectRemoteServer() const;
    // Queue the refresh: the button's colour by the server's devices; the label emptied and the flashing stopped
    // unless a device still waits.
    void updateConnectionStatus();
    void changeStatus() { updateConnectionStatus(); }
    void incomingRemoteClients(const Notification& notification);
    void flashStatusRemoteServerButton();
    // The waiting device's popover, else nothing yet (the remote server panel comes later).
    void remoteStatusButtonClicked();
    void remoteStatusLabelClicked();
    // Whose question a click answers: the peer the strip names (the first waiting one when it names none that still
    // waits), or the first waiting at the remote server or at the web hook.
    enum class WaitingPeerSource { named, remoteServer, webHook };
    void showIncomingConnectionPopover(QWidget* anchor, WaitingPeerSource source = WaitingPeerSource::named);
    void presentIncomingRemoteConnection(const RemoteServerIncomingConnection& waiting);
    // The web hook's status: sending (green with a connected Mac, else orange), following another Mac's web hook
    // (its link's state), or none.
    QToolButton* webHookStatusButton() const { return m_webHookStatusButton; }
    QTimer* flashStatusWebHookTimer() const { return m_flashStatusWebHookTimer; }
    std::shared_ptr<WebHook> projectWebHook() const;
    void flashStatusWebHookButton();
    // Outside capture mode a warning; else the waiting Mac's popover (the web-hook panel comes later).
    void webHookStatusButtonClicked();
    void presentIncomingWebHookConnection(const RemoteServerIncomingConnection& waiting);

    // A key of the project window, outside text fields: the project's key table; true when it was taken.
    bool handleKeyDown(QKeyEvent& event);
    void keyDown(QKeyEvent& event) override;
    // Edit ▸ Delete: the items selected in the playlist tab that has the focus, else the timeline's selection.
    void deleteSelection();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A key sent to a widget without the focus that rose unused to here.
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class SyncTimeline { no, yes };
    // The playlist tab whose rows have the window's focus, or none.
    PlaylistViewController* focusedPlaylist() const;
    void togglePane(QWidget* pane, QWidget* sibling, int area, QSplitter* split, SyncTimeline sync);
    void syncTimelineHidden();
    void makeRemoteStatusControls(class QHBoxLayout* strip);
    void observeRemoteLink();
    void refreshConnectionStatus();
    // The label names the device and the address it connects from, and the button flashes.
    void showWaitingDevice(const RemoteServerIncomingConnection& waiting);
    void askAboutIncomingRemoteConnection(const RemoteServerIncomingConnection& waiting);
    void askAboutIncomingWebHookConnection(const RemoteServerIncomingConnection& waiting);
    void refreshWebHookStatus();
    void showWaitingMac(const RemoteServerIncomingConnection& waiting);
    // The peer the strip names and where it waits; a click answers this one.
    void nameWaitingPeer(const RemoteServerIncomingConnection& waiting, bool atWebHook, const QString& text);

    QPointer<MainWindowController> m_windowController;
    QSplitter* m_horizontalSplitView = nullptr;
    QSplitter* m_topSplitView = nullptr;
    QSplitter* m_bottomSplitView = nullptr;
    PaneContainer* m_topLeftView = nullptr;
    ToolViewController* m_topRightView = nullptr;
    PaneContainer* m_bottomLeftView = nullptr;
    PaneContainer* m_bottomRightView = nullptr;
    QWidget* m_bottomToolbar = nullptr;
    QToolButton* m_showBottomButton = nullptr;
    QToolButton* m_remoteStatusButton = nullptr;
    QPushButton* m_remoteStatusLabel = nullptr;
    QTimer* m_flashStatusRemoteServerTimer = nullptr;
    QColor m_flashStatusRemoteServerTimerColor = Qt::red;
    QPointer<RemoteServerIncomingConnectionPopOver> m_remoteClientHover;
    std::weak_ptr<RemoteConnection> m_namedWaitingPeer;
    bool m_namedWaitingAtWebHook = false;
    QToolButton* m_webHookStatusButton = nullptr;
    QTimer* m_flashStatusWebHookTimer = nullptr;
    QColor m_flashStatusWebHookTimerColor = Qt::red;
    ObserverToken m_updateRemoteClientsObserver;
    ObserverToken m_incomingClientsObserver;
    bool m_placedDividers = false;
    // The press the filter last handed to the project, so that it is not handed over again as it rises.
    const QEvent* m_filteredKey = nullptr;
};
