#pragma once

#include "platform/NotificationCenter.h"

#include <QFileDialog>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CallbackPopUpButton;
class Playlist;
class ProjectDocument;
class QLabel;
class QPushButton;
class QTableWidget;
class RemoteConnection;
class RemoteServer;

// The panel from which the analyst runs the project's remote server: its state, the addresses a tablet connects
// to, the connected devices with their version, state and rights, the project's playlists with their sharing
// level, and sending a highlight scheme or report to devices. Delete disconnects the selected devices. The device
// rows are the server's connected clients, read afresh for every row and command. Main thread.
class RemoteServerView : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* highlightSchemeExtension = "Qorlhighlightscheme";
    static constexpr const char* reportExtension = "Qorlreport";
    // Oldest builds that take a scheme and a report.
    static constexpr qint64 firstSchemeBuild = 19;
    static constexpr qint64 firstReportBuild = 201;
    // A document goes to a device in one link frame, with room for the archive around its bytes.
    static constexpr qint64 maximumDocumentBytes = 16 * 1024 * 1024 - 64 * 1024;

    explicit RemoteServerView(QWidget* parent = nullptr);
    ~RemoteServerView() override;

    QPointer<ProjectDocument> document;
    std::vector<std::shared_ptr<Playlist>> playlists;
    std::weak_ptr<RemoteServer> remoteServer;

    // Queues a refresh of the status, the addresses and the device table.
    void setStatus();
    void reloadPlaylists();
    // Stops the running server, else starts one for the project.
    void startButton();
    // Lets the analyst choose a scheme or report and sends it to the selected devices (all when none is selected).
    void sendDocument();
    // Sends `path` to the selected devices, read off the main thread; `done` runs once the sending is over.
    void sendFile(const QString& path, std::function<void()> done = {});
    // Closes the selected devices' connections, highest row first.
    void disconnectSelected();

    // The client at a device row; nothing beyond the current list.
    std::shared_ptr<RemoteConnection> clientAt(int row) const;
    // The recent schemes and reports, computed once.
    const QStringList& lastLoadedDocuments();

    QLabel* statusImage() const { return m_statusImage; }
    QLabel* statusLabel() const { return m_statusLabel; }
    QPushButton* startStopButton() const { return m_startStopButton; }
    QPushButton* sendDocumentButton() const { return m_sendDocumentButton; }
    QLabel* serverInfoLabel() const { return m_serverInfoLabel; }
    QLabel* serverInfoIPsLabel() const { return m_serverInfoIPsLabel; }
    QTableWidget* connectedDevicesTableView() const { return m_devices; }
    QTableWidget* playlistTableView() const { return m_playlistTable; }
    QFileDialog* openDialog() const { return m_openDialog; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshStatus();
    void showStartFailure();
    void loadAddresses(const RemoteServer& server);
    void reloadDevices();
    void chooseSecurity(const std::weak_ptr<RemoteConnection>& client, const QString& title);
    void choosePlaylistLevel(const std::weak_ptr<Playlist>& playlist, const QString& identifier);
    void sendBytes(const QString& path, const QByteArray& bytes);
    QList<int> targetRows() const;

    QLabel* m_statusImage = nullptr;
    QLabel* m_statusLabel = nullptr;
    QPushButton* m_startStopButton = nullptr;
    QPushButton* m_sendDocumentButton = nullptr;
    QLabel* m_serverInfoLabel = nullptr;
    QLabel* m_serverInfoIPsLabel = nullptr;
    QTableWidget* m_devices = nullptr;
    QTableWidget* m_playlistTable = nullptr;
    QPointer<QFileDialog> m_openDialog;
    std::optional<QString> m_lastSelectedDocument;
    std::optional<QStringList> m_lastLoadedDocuments;
    bool m_didLoadIPs = false;
    ObserverToken m_updateObserver;
};
