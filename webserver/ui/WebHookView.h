#pragma once

#include "webserver/WebHookBrowser.h"
#include "platform/NotificationCenter.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class ProjectDocument;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class RemoteConnection;
class WebHook;

// The panel of a capture project's web hook: either this machine's web hook runs (the server page: its port and
// addresses, and the machines that follow it, each with a tick for whether they start and pause recording with
// it), or the project follows another machine's web hook, picked from those found on the network or typed as an
// address and port (the listen page). Main thread.
class WebHookView : public QWidget, public WebHookBrowserDelegate {
    Q_OBJECT
public:
    static constexpr int maximumHostLength = 253;

    explicit WebHookView(QWidget* parent = nullptr);
    ~WebHookView() override;

    QPointer<ProjectDocument> document;
    std::weak_ptr<WebHook> webHook;
    std::vector<std::shared_ptr<RemoteConnection>> remoteConnections;

    WebHookBrowser& webHookBrowser() { return m_browser; }
    // Starts the search for web hooks with the panel as the browser's delegate.
    void startBrowsing();
    // Stops the search and lets the browser forget the panel.
    void stopBrowsing();

    // Queues a refresh of the status and both tables.
    void setStatus();
    // Stops following, else stops this machine's web hook, else starts it.
    void startButton();
    // Follows the selected web hook, else the typed address and port; with neither, stops following.
    void connectToWebHook();

    void webHookBrowserConnections(const std::vector<std::shared_ptr<RemoteConnection>>& connections) override;

    QLabel* statusLabel() const { return m_statusLabel; }
    QLabel* statusImage() const { return m_statusImage; }
    QPushButton* startStopButton() const { return m_startStopButton; }
    QPushButton* connectButton() const { return m_connectButton; }
    QLineEdit* manualIP() const { return m_manualIP; }
    QLineEdit* manualPort() const { return m_manualPort; }
    QLabel* serverInfoLabel() const { return m_serverInfoLabel; }
    QLabel* serverInfoIPsLabel() const { return m_serverInfoIPsLabel; }
    QTableWidget* tableView() const { return m_tableView; }
    QTableWidget* tableViewClients() const { return m_tableViewClients; }
    QTabWidget* tabView() const { return m_tabView; }
    QWidget* listenPage() const { return m_listenPage; }
    QWidget* serverPage() const { return m_serverPage; }

private:
    void refreshStatus();
    void showStatus(const QString& text, const char* image, const QColor& tint, const char* tintName);
    void loadServerInfo(const WebHook& hook);
    void reloadTables();
    void dropRemoteClient();

    WebHookBrowser m_browser;
    QLabel* m_statusImage = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_startStopButton = nullptr;
    QTabWidget* m_tabView = nullptr;
    QWidget* m_listenPage = nullptr;
    QWidget* m_serverPage = nullptr;
    QTableWidget* m_tableView = nullptr;
    QLineEdit* m_manualIP = nullptr;
    QLineEdit* m_manualPort = nullptr;
    QPushButton* m_connectButton = nullptr;
    QLabel* m_serverInfoLabel = nullptr;
    QLabel* m_serverInfoIPsLabel = nullptr;
    QTableWidget* m_tableViewClients = nullptr;
    bool m_didLoadIPs = false;
    ObserverToken m_updateObserver;
};
