/*
 * Drives the remote server panel: starting and stopping the server, showing its state and
 * addresses, managing connected devices and shared playlists, and sending documents. The project's
 * dispatch owns the running server and the view holds it weakly, so most methods lock it first and
 * treat failure as "not running". State changes come back as client-update notifications that end
 * in refreshStatus, which repaints the light, texts and device table. Device rows stand for
 * positions in the server's client list, and clientAt turns a row back into a connection.
 * Documents are read on the thread pool and sent from the main thread.
 */
#include "webserver/ui/RemoteServerView.h"

#include "webserver/RemoteServerIncomingConnection.h"
#include "webserver/ui/RemoteLinkWidgets.h"

#include "webserver/RemoteServer.h"
#include "webserver/WebServer.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "platform/RegularFile.h"
#include "platform/ThreadPoolWork.h"
#include "playlist/Playlist.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteConnectionSecurity.h"
#include "remote/RemoteConnectionStatus.h"
#include "remote/RemoteDispatch.h"
#include "remote/RemoteFrame.h"
#include "services/Functions.h"
#include "services/PanelFolderKeys.h"
#include "services/SystemInformation.h"
#include "services/ui/CallbackPopUpButton.h"
#include "widgets/PanelFolder.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

// A document travels whole in one frame along with its name and the archive's own bytes, so the
// limit for reading a file has to stay below the limit of the frame.
static_assert(RemoteServerView::maximumDocumentBytes < RemoteFrame::maximumArchiveLength);

namespace {

QString remoteServerViewText(const char* text)
{
    return localized(text, "Qorl Remote server");
}

void remoteServerViewAlert(const QString& message)
{
    Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::informational);
}

// A status light: the colour of the state, its name kept for tests and accessibility.
void remoteServerViewSetLight(QLabel* light, const char* name, const QColor& color)
{
    // The circle is 12 wide and inset by 1 in a 14-pixel square, which leaves room for its
    // outline.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(color.darker(140));
    painter.setBrush(color);
    painter.drawEllipse(QRectF(1, 1, 12, 12));
    // Painting must be finished before the pixmap is handed to the label.
    painter.end();
    light->setPixmap(pixmap);
    light->setProperty("statusImage", QString::fromLatin1(name));
    light->setAccessibleName(QString::fromLatin1(name));
}

// Cuts a text such as "3.2 (1045)" down to "3.2". A text that is empty or only spaces has no words
// and comes back unchanged.
QString remoteServerViewFirstWord(const QString& text)
{
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? text : words.front();
}

} // namespace

RemoteServerView::RemoteServerView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("RemoteServerView"));
    auto* layout = new QVBoxLayout(this);
    const RemoteLinkStatusRow status = remoteLinkStatusRow(this, remoteServerViewText("Start server"));
    m_statusImage = status.image;
    m_statusLabel = status.label;
    m_startStopButton = status.button;
    connect(m_startStopButton, &QPushButton::clicked, this, &RemoteServerView::startButton);
    layout->addLayout(status.layout);

    m_serverInfoLabel = remoteLinkLabel(this, "serverInfoLabel");
    layout->addWidget(m_serverInfoLabel);
    m_serverInfoIPsLabel = remoteLinkLabel(this, "serverInfoIPsLabel", true);
    layout->addWidget(m_serverInfoIPsLabel);

    m_devices = remoteLinkTable(this, "connectedDevicesTableView",
        { QStringLiteral("deviceName"), QStringLiteral("deviceVersion"), QStringLiteral("deviceStatus"),
            QStringLiteral("deviceConnectionType") },
        { localized("Device", "column of the remote server's device table"),
            localized("Version", "column of the remote server's device table"),
            localized("Status", "column of the remote server's device table"),
            localized("Rights", "column of the remote server's device table") });
    // Several devices can be selected at once, for sending a document to them or for disconnecting
    // them together.
    m_devices->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets eventFilter catch the delete keys before the table handles them.
    m_devices->installEventFilter(this);
    layout->addWidget(m_devices, 1);
    layout->addWidget(remoteLinkTrustNote(this));

    auto* sendRow = new QHBoxLayout;
    sendRow->addStretch(1);
    m_sendDocumentButton = new QPushButton(localized("Send to devices…", "button of the remote server panel"), this);
    m_sendDocumentButton->setObjectName(QStringLiteral("sendDocumentButton"));
    connect(m_sendDocumentButton, &QPushButton::clicked, this, &RemoteServerView::sendDocument);
    sendRow->addWidget(m_sendDocumentButton);
    layout->addLayout(sendRow);

    m_playlistTable = remoteLinkTable(this, "playlistTableView",
        { QStringLiteral("playlistName"), QStringLiteral("playlistAccessLevel") },
        { localized("Playlist", "column of the remote server's playlist table"),
            localized("Sharing", "column of the remote server's playlist table") });
    m_playlistTable->setSelectionMode(QAbstractItemView::SingleSelection);
    layout->addWidget(m_playlistTable, 1);
    setMinimumSize(520, 420);

    // Comes after the widgets are built, because refreshStatus writes to nearly all of them.
    m_updateObserver = observeRemoteClientUpdates(this, [this] { refreshStatus(); });
    refreshStatus();
}

RemoteServerView::~RemoteServerView()
{
    // Ends the registration itself; the guard inside the observer only prevents a call into a
    // destroyed view.
    NotificationCenter::defaultCenter().removeObserver(m_updateObserver);
}

// Reads the server's list anew on each call, so the result is the client at that position now. A
// negative row, a row past the end or a stopped server gives null, which callers have to expect.
std::shared_ptr<RemoteConnection> RemoteServerView::clientAt(int row) const
{
    const auto server = remoteServer.lock();
    if (!server || row < 0)
        return nullptr;
    const auto clients = server->readConnectedClients();
    return std::size_t(row) < clients.size() ? clients[std::size_t(row)] : nullptr;
}

// Routes the refresh through the main thread. The guard covers a view destroyed before the call
// gets its turn.
void RemoteServerView::setStatus()
{
    QPointer<RemoteServerView> self(this);
    runOnMain([self] {
        if (self)
            self->refreshStatus();
    });
}

// One button for both directions: a server that is still alive is stopped, otherwise a new one is
// started. Both ways then read the server back from the dispatch and redraw. The failure paths
// return early, because refreshStatus would replace their error text with "Server is inactive".
void RemoteServerView::startButton()
{
    const auto& dispatch = document ? document->remoteDispatch() : nullptr;
    if (const auto server = remoteServer.lock()) {
        server->stop();
        // Cleared only if the dispatch still holds this very server, so that another one set in
        // the meantime is kept.
        if (dispatch && dispatch->remoteServer() == server)
            dispatch->setRemoteServer(nullptr);
        // Makes the next start show its addresses afresh, as its port may differ.
        m_didLoadIPs = false;
        if (document)
            document->stopLiveSegmentWriters();
    } else {
        // A dispatch is required because it is what keeps the server alive; the view's own
        // reference is weak.
        if (!document || !dispatch) {
            showStartFailure();
            return;
        }
        const QString name = document->displayName();
        auto started = RemoteServer::start(
            name.isEmpty() ? localized("Unknown project", "Unknown project name") : name, document.data());
        // A failed start still returns an object, in the inactive state. It is not handed to the
        // dispatch, so this function's reference to it ends on return.
        if (started->status() == RemoteServerStatus::inactive) {
            showStartFailure();
            return;
        }
        // From here the dispatch owns the server; `started` alone would release its reference at
        // the end of this block.
        dispatch->setRemoteServer(started);
        document->startLiveSegmentWriters();
    }
    // Taken from the dispatch rather than from `started`, so the view follows whatever the project
    // holds: null after a stop, the new server after a start.
    remoteServer = dispatch ? std::dynamic_pointer_cast<RemoteServer>(dispatch->remoteServer()) : nullptr;
    refreshStatus();
    reloadPlaylists();
    // Tells the other observers of the project's server; this view is one of them and refreshes
    // once more.
    postRemoteClientUpdates();
}

// Leaves the light and the button as they are, so the button still offers to start.
void RemoteServerView::showStartFailure()
{
    m_statusLabel->setText(localized("Error starting server", "can't start Qorl Remote server"));
    m_serverInfoLabel->clear();
    m_serverInfoIPsLabel->clear();
}

// Distinguishes three cases: no server, a server without a port, and a running server with or
// without devices. It runs on every client update, so whatever should happen once per start needs
// a flag of its own, as the addresses do.
void RemoteServerView::refreshStatus()
{
    const auto server = remoteServer.lock();
    if (!server) {
        m_statusLabel->setText(remoteServerViewText("Server is inactive"));
        remoteServerViewSetLight(m_statusImage, "NSImageNameStatusNone", QColor(160, 160, 160));
        m_startStopButton->setText(remoteServerViewText("Start server"));
        m_serverInfoLabel->clear();
        m_serverInfoIPsLabel->clear();
        // Without a server the client list is empty, so this clears the table.
        reloadDevices();
        return;
    }
    const auto port = server->port();
    // A missing port and port 0 both mean that the server is not listening.
    if (!port || *port == 0) {
        remoteServerViewSetLight(m_statusImage, "NSImageNameStatusUnavailable", QColor(Qt::red));
        if (server->autoChoosePort()) {
            m_statusLabel->setText(remoteServerViewText("Unable to start service"));
        } else {
            // The whole composed text is the key, as translators see it.
            const QString text = QStringLiteral("Unable to start service at manual ports ")
                + QString::number(server->manualPort()) + QStringLiteral(" and/or ") + QString::number(WebServer::port());
            m_statusLabel->setText(localized(text.toUtf8().constData(), "Qorl Remote server"));
        }
        // Lets go of a server that could not listen. The local `server` keeps it valid to the end
        // of this function; if nobody else holds it, the next refresh finds none and shows the
        // inactive state, and the button starts a new one.
        const auto& dispatch = document ? document->remoteDispatch() : nullptr;
        if (dispatch && dispatch->remoteServer() == server)
            dispatch->setRemoteServer(nullptr);
        m_serverInfoLabel->clear();
        m_serverInfoIPsLabel->clear();
        m_startStopButton->setText(remoteServerViewText("Start server"));
        return;
    }
    const bool connected = !server->readConnectedClients().empty();
    m_statusLabel->setText(remoteServerViewText(connected ? "Server is active with connections"
                                                          : "Server is active without connections"));
    remoteServerViewSetLight(m_statusImage, connected ? "NSImageNameStatusAvailable" : "NSImageNameStatusPartiallyAvailable",
        connected ? QColor(Qt::green) : QColor(255, 190, 0));
    // Done once per start: loading again on each update would repeat the public address look-up
    // and rewrite the labels.
    if (!m_didLoadIPs)
        loadAddresses(*server);
    m_startStopButton->setText(remoteServerViewText("Stop server"));
    reloadDevices();
}

// refreshStatus has already ruled out a missing port, so the 0 is only a formal fallback.
void RemoteServerView::loadAddresses(const RemoteServer& server)
{
    remoteLinkShowAddresses(this, m_serverInfoLabel, m_serverInfoIPsLabel, server.port().value_or(0),
        "manual connection to Qorl Remote", "WAN IP for Qorl Remote");
    // Set when the look-up is sent, not when it answers, so refreshes that come in between do not
    // send another.
    m_didLoadIPs = true;
}

// Updates rows in place instead of rebuilding the table, which keeps the selection and an open
// rights pop-up through the frequent refreshes. Row n shows client n of the server's list.
void RemoteServerView::reloadDevices()
{
    const auto server = remoteServer.lock();
    const auto clients = server ? server->readConnectedClients() : std::vector<std::shared_ptr<RemoteConnection>>();
    // Changes the number of rows at the end only; the remaining rows keep their items and pop-ups.
    m_devices->setRowCount(int(clients.size()));
    for (int row = 0; row < int(clients.size()); ++row) {
        const auto& client = clients[std::size_t(row)];
        remoteLinkSetCell(m_devices, row, 0,
            RemoteServerIncomingConnection::shownName(client->displayName.value_or(localized("Unknown", "unknown name"))));
        remoteLinkSetCell(m_devices, row, 1, remoteServerViewFirstWord(client->version()));
        remoteLinkSetCell(m_devices, row, 2, remoteConnectionStatusTitle(client->status()));
        remoteLinkSetCell(m_devices, row, 3, QString());
        // The pop-up stays while the table refreshes, so that one the analyst holds open is not taken away.
        auto* rights = dynamic_cast<CallbackPopUpButton*>(m_devices->cellWidget(row, 3));
        // Built only for a row that has none yet; otherwise the existing pop-up is reused.
        if (!rights) {
            rights = new CallbackPopUpButton;
            rights->setObjectName(QStringLiteral("deviceConnectionType"));
            for (const auto security : remoteConnectionSecurityLevels())
                rights->addItem(remoteConnectionSecurityTitle(security));
            m_devices->setCellWidget(row, 3, rights);
        }
        // Setting the text below shows the client's present rights; with signals blocked, it is
        // not reported as a change made by the user.
        const QSignalBlocker quiet(rights);
        rights->setCurrentText(remoteConnectionSecurityTitle(client->security()));
        QPointer<RemoteServerView> self(this);
        // Bound again on each refresh, because the row may have passed to another client while the
        // pop-up stayed. The weak reference keeps the table from holding a closed connection
        // alive.
        rights->callback = [self, weak = std::weak_ptr<RemoteConnection>(client)](CallbackPopUpButton& button) {
            if (self)
                self->chooseSecurity(weak, button.currentText());
        };
    }
}

// Applies the level on this side first and then tells the device. A connection that ended while
// the pop-up was open is ignored.
void RemoteServerView::chooseSecurity(const std::weak_ptr<RemoteConnection>& client, const QString& title)
{
    const auto connection = client.lock();
    if (!connection)
        return;
    const auto security = remoteConnectionSecurityFromTitle(title);
    connection->setSecurity(security);
    connection->send(RemoteConnectionAction::security,
        { { QStringLiteral("security"), remoteConnectionSecurityRaw(security) } });
}

// Draws the `playlists` member, which the owner of the view has to fill beforehand. Unlike the
// device table, each call builds new pop-ups; setCellWidget disposes of those they replace.
void RemoteServerView::reloadPlaylists()
{
    m_playlistTable->setRowCount(int(playlists.size()));
    for (int row = 0; row < int(playlists.size()); ++row) {
        const auto& playlist = playlists[std::size_t(row)];
        m_playlistTable->setItem(row, 0, remoteLinkCell(playlist->name()));
        auto* level = new CallbackPopUpButton;
        level->setObjectName(QStringLiteral("playlistAccessLevel"));
        for (const auto& [value, title] : { std::pair { SyncedPlaylist::AccessLevel::none, "Not shared" },
                 std::pair { SyncedPlaylist::AccessLevel::readonly, "Read only" },
                 std::pair { SyncedPlaylist::AccessLevel::readwrite, "Read and write" } })
            level->addItem(localized(title, "sharing level of a playlist with Qorl Remote"), SyncedPlaylist::text(value));
        // Looks the level up by its stored identifier, not by the title, which changes with the
        // language. It is set before the callback exists, so showing the present level does not
        // call choosePlaylistLevel.
        level->setCurrentIndex(level->findData(SyncedPlaylist::text(playlist->synchedPlaylist.accessLevel)));
        QPointer<RemoteServerView> self(this);
        level->callback = [self, weak = std::weak_ptr<Playlist>(playlist)](CallbackPopUpButton& button) {
            if (self)
                self->choosePlaylistLevel(weak, button.currentData().toString());
        };
        m_playlistTable->setItem(row, 1, remoteLinkCell(QString()));
        m_playlistTable->setCellWidget(row, 1, level);
    }
}

// Stores the new level and tells the devices what changed from their point of view. Going from
// "none" to "readonly" sends the playlist as added, "readonly" to "readwrite" sends an edit, and
// any shared level to "none" sends a deletion.
void RemoteServerView::choosePlaylistLevel(const std::weak_ptr<Playlist>& weakPlaylist, const QString& identifier)
{
    const auto playlist = weakPlaylist.lock();
    const auto level = SyncedPlaylist::accessLevelFromText(identifier);
    // Stops if the playlist is gone or the identifier names no level.
    if (!playlist || !level)
        return;
    // Read before it is overwritten, since the choice of message depends on both levels.
    const auto old = playlist->synchedPlaylist.accessLevel;
    playlist->synchedPlaylist.accessLevel = *level;
    const auto server = remoteServer.lock();
    // The level is kept even when no server runs; only the message is skipped. Choosing the same
    // level again sends nothing.
    if (!server || old == *level)
        return;
    if (*level == SyncedPlaylist::AccessLevel::none)
        server->broadcast(RemoteConnectionAction::playlistDelete,
            { { QStringLiteral("playlist"), playlist->synchedPlaylist.uuid } });
    else if (old == SyncedPlaylist::AccessLevel::none)
        server->sendPlaylistAdded(*playlist);
    else
        server->sendPlaylistEdited(*playlist);
}

// Filtered on the first call and then kept, so documents opened later do not join this view's
// list. The extension must match exactly, including letter case.
const QStringList& RemoteServerView::lastLoadedDocuments()
{
    if (!m_lastLoadedDocuments) {
        m_lastLoadedDocuments.emplace();
        for (const QString& path : DocumentController::shared().recentDocumentUrls()) {
            const QString suffix = QFileInfo(path).suffix();
            if (suffix == QLatin1String(highlightSchemeExtension) || suffix == QLatin1String(reportExtension))
                m_lastLoadedDocuments->append(path);
        }
    }
    return *m_lastLoadedDocuments;
}

// Checks for a server and at least one device before it opens the dialog, so the user learns what
// is missing before picking a file. The dialog offers two ways on, a file or a recent document,
// and both end in sendFile.
void RemoteServerView::sendDocument()
{
    if (!remoteServer.lock()) {
        remoteServerViewAlert(
            localized("Start the Qorl Remote server and connect your iOS devices first.", "remote server"));
        return;
    }
    if (m_devices->rowCount() == 0) {
        remoteServerViewAlert(localized(
            "Connect your iOS device using the Qorl Remote app and select it in the list below.", "remote server"));
        return;
    }
    // At most one dialog is open at a time; a second click replaces the first.
    if (m_openDialog)
        m_openDialog->close();
    auto* dialog = new QFileDialog(window(), localized("Choose a highlight scheme or report to send to the device.", "remote server"));
    dialog->setObjectName(QStringLiteral("sendDocumentDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qt's own dialog has a grid layout that the recent-documents row can be added to; a native
    // dialog offers no such place.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ReadOnly);
    dialog->setFileMode(QFileDialog::ExistingFile);
    PanelFolder::follow(dialog, QString::fromLatin1(PanelFolderKeys::highlightschemes));
    dialog->setNameFilter(localized("Highlight schemes and reports", "remote server") + QStringLiteral(" (*.")
        + QLatin1String(highlightSchemeExtension) + QStringLiteral(" *.") + QLatin1String(reportExtension)
        + QLatin1Char(')'));
    const QStringList& recent = lastLoadedDocuments();
    if (!recent.isEmpty()) {
        auto* accessory = new QWidget(dialog);
        auto* row = new QHBoxLayout(accessory);
        row->setContentsMargins(4, 0, 0, 0);
        auto* recentPopUp = new QComboBox(accessory);
        recentPopUp->setObjectName(QStringLiteral("recentDocuments"));
        recentPopUp->setMinimumWidth(300);
        for (const QString& path : recent)
            recentPopUp->addItem(QFileInfo(path).completeBaseName());
        // The pop-up shows its first entry from the start but emits `activated` only when the user
        // picks one, so the preselection is recorded here.
        m_lastSelectedDocument = recent.front();
        // Captures its own copy of the list, so the index always refers to the entries the pop-up
        // was filled with.
        connect(recentPopUp, &QComboBox::activated, this, [this, recent](int index) {
            m_lastSelectedDocument = index >= 0 && index < recent.size() ? std::optional(recent[index]) : std::nullopt;
        });
        row->addWidget(recentPopUp);
        auto* openRecent = new QPushButton(localized("Open recent...", "remote server"), accessory);
        openRecent->setObjectName(QStringLiteral("openRecent"));
        connect(openRecent, &QPushButton::clicked, this, [this] {
            // Copied before the dialog closes. The dialog owns the clicked button, but
            // delete-on-close waits for the event loop, so this handler can finish.
            const auto path = m_lastSelectedDocument;
            if (m_openDialog)
                m_openDialog->close();
            if (!path) {
                remoteServerViewAlert(localized("Error: No document selected to share...", "Error sending to Qorl Remote"));
                return;
            }
            sendFile(*path);
        });
        row->addWidget(openRecent);
        row->addStretch(1);
        // Appends a row below the existing ones, as wide as the whole grid.
        if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout()))
            grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    }
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { sendFile(path); });
    m_openDialog = dialog;
    // Returns at once; the result arrives later through the signal connected above.
    dialog->open();
}

// Calls `done` in each outcome: empty path, failed read, bytes handed over, or a view destroyed
// during the read. It says that the attempt is over, not that a device has received the document.
void RemoteServerView::sendFile(const QString& path, std::function<void()> done)
{
    if (path.isEmpty()) {
        remoteServerViewAlert(localized("Error: No document selected to share...", "Error sending to Qorl Remote"));
        if (done)
            done();
        return;
    }
    QPointer<RemoteServerView> self(this);
    // A report can be many megabytes: read it away from the main thread, within one link frame.
    startOnThreadPool([self, path, done = std::move(done)] {
        constexpr std::int64_t limit = RemoteServerView::maximumDocumentBytes;
        // The limit is applied during the read, so a file that is too large ends as an error for
        // the alert below instead of reaching sendBytes.
        auto bytes = RegularFile::read(path, limit);
        // Back to the main thread, where the guard is tested and widgets and alerts may be used.
        runOnMain([self, path, done, bytes = std::move(bytes)] {
            if (self) {
                if (bytes)
                    self->sendBytes(path, *bytes);
                else
                    remoteServerViewAlert(localized("Error: Unable to share this document.", "Error sending to Qorl Remote")
                        + QStringLiteral("\n\n") + RegularFile::describe(bytes.error(), limit));
            }
            // Outside the guard test, so a waiting caller is released even when the view is gone.
            if (done)
                done();
        });
    });
}

// An empty selection means all devices: with three rows and none selected the result is 0, 1, 2,
// while selecting row 4 and then row 1 gives 1, 4.
QList<int> RemoteServerView::targetRows() const
{
    QList<int> rows;
    for (const auto& index : m_devices->selectionModel()->selectedRows())
        rows << index.row();
    if (rows.isEmpty()) {
        for (int row = 0; row < m_devices->rowCount(); ++row)
            rows << row;
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Sorts the target devices into those new enough for this kind of document and those that are not.
// The first get it in one sendEach call and the rest are named in a single alert, so an outdated
// device does not hold up the others. A file with neither extension is sent to nobody and lists
// all targets as failed.
void RemoteServerView::sendBytes(const QString& path, const QByteArray& bytes)
{
    const QFileInfo file(path);
    const bool scheme = file.suffix() == QLatin1String(highlightSchemeExtension);
    const bool report = file.suffix() == QLatin1String(reportExtension);
    // One payload for every device: the network thread archives and frames the document once for them all.
    const QVariantMap payload { { QStringLiteral("name"), file.completeBaseName() },
        { scheme ? QStringLiteral("highlightscheme") : QStringLiteral("report"), bytes } };
    std::vector<RemoteConnection::Outgoing> outgoing;
    QStringList failed;
    for (const int row : targetRows()) {
        auto client = clientAt(row);
        // The client may have left since the table was drawn; it is then skipped and not reported
        // as failed.
        if (!client)
            continue;
        // A report must pass both thresholds, a scheme only the first.
        const bool receives = client->build() >= firstSchemeBuild && (scheme || (report && client->build() >= firstReportBuild));
        if (!receives) {
            failed << RemoteServerIncomingConnection::shownName(client->displayName.value_or(localized("Unknown", "unknown name")));
            continue;
        }
        // The connection is moved out, so `client` must not be used after this.
        outgoing.push_back({ std::move(client), payload });
    }
    RemoteConnection::sendEach(scheme ? RemoteConnectionAction::highlightScheme : RemoteConnectionAction::report, outgoing);
    // Both values go in through one arg() call, which fills the places in a single pass; a "%2"
    // inside the file name is therefore left as it is.
    if (!failed.isEmpty())
        remoteServerViewAlert(localized("Error: Failed to send the document %1 to the following iOS devices: \n\n%2 \n\n"
                                        "Please update Qorl Remote to the latest version available on the AppStore.",
            "Error sending a document to Qorl Remote, args = filename, clients that failed")
                                  .arg(file.fileName(), failed.join(QLatin1Char('\n'))));
}

// Disconnects just the selected rows. Unlike targetRows, an empty selection affects no device
// here.
void RemoteServerView::disconnectSelected()
{
    QList<int> rows;
    for (const auto& index : m_devices->selectionModel()->selectedRows())
        rows << index.row();
    // Works from the bottom up, because clientAt reads the live list and removing a client shifts
    // those after it. With rows 1 and 3, dropping 3 first leaves row 1 in place; dropping 1 first
    // would move the other client to row 2.
    std::sort(rows.begin(), rows.end(), std::greater<>());
    const auto server = remoteServer.lock();
    for (const int row : rows) {
        const auto client = clientAt(row);
        if (client && server)
            server->drop(client);
        else if (client)
            client->close();
    }
    // Otherwise the selection could stay on rows that other devices have moved into, and the next
    // Delete would disconnect those.
    m_devices->clearSelection();
    postRemoteClientUpdates();
}

bool RemoteServerView::eventFilter(QObject* watched, QEvent* event)
{
    // The type is tested before the cast, which is valid only for key events.
    if (watched == m_devices && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete) {
            disconnectSelected();
            // Tells Qt the key is used up, so the table does not process it as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
