/*
 * Shows and drives both ends of a web hook: running one for the project, or following one found by
 * browsing or typed in by address. The hook is reached through a weak pointer and the followed
 * connection through the document's `RemoteClient`, so the panel looks both up again whenever it
 * redraws. The browser's results and the client-update notifications lead to `reloadTables` or
 * `refreshStatus`, which rebuild what is shown from those objects. The start button and the
 * connect command change the hook or client first, then refresh and post an update for other
 * observers.
 */
#include "webserver/ui/WebHookView.h"

#include "webserver/RemoteServerIncomingConnection.h"
#include "webserver/WebHook.h"
#include "webserver/ui/RemoteLinkWidgets.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteConnectionStatus.h"
#include "remote/RemoteDispatch.h"
#include "services/ImageExtensions.h"
#include "services/SystemInformation.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>

namespace {

QString webHookViewText(const char* text)
{
    return localized(text, "webhook");
}


// A port typed by the user: 1-65535, else none.
std::optional<quint16> webHookViewPort(const QString& text)
{
    bool ok = false;
    // Parsing into an int keeps large input recognisable: "70000" fits the five-character field,
    // parses, and is then refused by the range check instead of wrapping to 4464 in a quint16.
    // Text that isn't a number leaves `ok` false.
    const int port = text.trimmed().toInt(&ok);
    return ok && port >= 1 && port <= 65535 ? std::optional(quint16(port)) : std::nullopt;
}

} // namespace

WebHookView::WebHookView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WebHookView"));
    auto* layout = new QVBoxLayout(this);
    const RemoteLinkStatusRow status = remoteLinkStatusRow(this, webHookViewText("Activate web hook"));
    m_statusImage = status.image;
    m_statusLabel = status.label;
    m_startStopButton = status.button;
    connect(m_startStopButton, &QPushButton::clicked, this, &WebHookView::startButton);
    layout->addLayout(status.layout);

    m_tabView = new QTabWidget(this);
    m_tabView->setObjectName(QStringLiteral("tabView"));
    m_listenPage = new QWidget(m_tabView);
    m_listenPage->setObjectName(QStringLiteral("listenTabViewItem"));
    auto* listen = new QVBoxLayout(m_listenPage);
    m_tableView = remoteLinkTable(m_listenPage, "tableView",
        { QStringLiteral("serverName"), QStringLiteral("serverProject"), QStringLiteral("serverStatus") },
        { localized("Computer", "column of the web hooks found"), localized("Project", "column of the web hooks found"),
            localized("Status", "column of the web hooks found") });
    // `connectToWebHook` takes only the first selected row, so the table allows no more than one.
    m_tableView->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(m_tableView, &QTableWidget::cellDoubleClicked, this, [this] { connectToWebHook(); });
    listen->addWidget(m_tableView, 1);
    auto* manual = new QHBoxLayout;
    m_manualIP = new QLineEdit(m_listenPage);
    m_manualIP->setObjectName(QStringLiteral("manualIP"));
    m_manualIP->setMaxLength(maximumHostLength);
    m_manualIP->setPlaceholderText(localized("Address", "placeholder of the web hook's typed address"));
    manual->addWidget(m_manualIP, 3);
    m_manualPort = new QLineEdit(m_listenPage);
    m_manualPort->setObjectName(QStringLiteral("manualPort"));
    m_manualPort->setMaxLength(5);
    m_manualPort->setPlaceholderText(localized("Port", "placeholder of the web hook's typed port"));
    manual->addWidget(m_manualPort, 1);
    m_connectButton = new QPushButton(localized("Connect", "button of the web-hook panel"), m_listenPage);
    m_connectButton->setObjectName(QStringLiteral("connectToWebHook"));
    connect(m_connectButton, &QPushButton::clicked, this, &WebHookView::connectToWebHook);
    manual->addWidget(m_connectButton);
    listen->addLayout(manual);
    m_tabView->addTab(m_listenPage, localized("Listen", "page of the web-hook panel"));

    m_serverPage = new QWidget(m_tabView);
    m_serverPage->setObjectName(QStringLiteral("serverTabViewItem"));
    auto* serverLayout = new QVBoxLayout(m_serverPage);
    m_serverInfoLabel = remoteLinkLabel(m_serverPage, "serverInfoLabel");
    serverLayout->addWidget(m_serverInfoLabel);
    m_serverInfoIPsLabel = remoteLinkLabel(m_serverPage, "serverInfoIPsLabel", true);
    serverLayout->addWidget(m_serverInfoIPsLabel);
    m_tableViewClients = remoteLinkTable(m_serverPage, "tableViewClients",
        { QStringLiteral("clientName"), QStringLiteral("clientVersion"), QStringLiteral("clientStatus"),
            QStringLiteral("clientCapture") },
        { localized("Computer", "column of the web hook's followers"), localized("Version", "column of the web hook's followers"),
            localized("Status", "column of the web hook's followers"),
            localized("Follows recording", "column of the web hook's followers") });
    serverLayout->addWidget(m_tableViewClients, 1);
    serverLayout->addWidget(remoteLinkTrustNote(m_serverPage));
    m_tabView->addTab(m_serverPage, localized("Server", "page of the web-hook panel"));
    layout->addWidget(m_tabView, 1);
    setMinimumSize(520, 380);

    // Registered after the widgets are built, because `refreshStatus` writes to the labels, the
    // button, the tabs and both tables. The direct call after it fills the panel without waiting
    // for a first update.
    m_updateObserver = observeRemoteClientUpdates(this, [this] { refreshStatus(); });
    refreshStatus();
}

// The observer's callback captures `this` and the browser holds it as delegate, so both ties are
// cut before the members go away.
WebHookView::~WebHookView()
{
    NotificationCenter::defaultCenter().removeObserver(m_updateObserver);
    stopBrowsing();
}

void WebHookView::startBrowsing()
{
    // The delegate is set before the search begins, so that results have somewhere to arrive.
    m_browser.setDelegate(this);
    m_browser.search();
}

void WebHookView::stopBrowsing()
{
    m_browser.stop();
    m_browser.setDelegate(nullptr);
}

void WebHookView::webHookBrowserConnections(const std::vector<std::shared_ptr<RemoteConnection>>& connections)
{
    // The new list replaces the old one whole. Table rows are indexes into it, so the table is
    // rebuilt at once to keep a selected row pointing at the right connection.
    remoteConnections = connections;
    reloadTables();
}

void WebHookView::setStatus()
{
    // The queued call may run after the panel has been destroyed; the QPointer is null by then and
    // the refresh is skipped.
    QPointer<WebHookView> self(this);
    runOnMain([self] {
        if (self)
            self->refreshStatus();
    });
}

void WebHookView::showStatus(const QString& text, const char* image, const QColor& tint, const char* tintName)
{
    m_statusLabel->setText(text);
    QImage picture = bundledSymbolImage(QString::fromLatin1(image), 36);
    if (!picture.isNull()) {
        // A ratio of 2 draws the picture at half its pixel size: 36 pixels take 18 logical ones
        // and stay sharp on dense screens. An invalid colour, as passed for the idle state, leaves
        // the picture untinted.
        picture.setDevicePixelRatio(2);
        m_statusImage->setPixmap(QPixmap::fromImage(tint.isValid() ? tinted(picture, tint) : picture));
    }
    m_statusImage->setProperty("statusImage", QString::fromLatin1(image));
    m_statusImage->setProperty("statusColor", QString::fromLatin1(tintName));
}

// Picks one of three states in order of precedence: a hook that isn't inactive, then a followed
// connection, then idle. Each state also selects its tab, so a page opened by hand lasts only
// until the next refresh.
void WebHookView::refreshStatus()
{
    const QColor orange(255, 165, 0);
    const auto hook = webHook.lock();
    const auto& client = document ? document->remoteClient() : nullptr;
    const auto connection = client ? client->connection() : nullptr;
    if (hook && hook->status() != RemoteServerStatus::inactive) {
        switch (hook->status()) {
        case RemoteServerStatus::sending:
            showStatus(webHookViewText("Web hook active"), "square.and.arrow.up", Qt::green, "green");
            m_startStopButton->setText(webHookViewText("Stop web hook"));
            loadServerInfo(*hook);
            m_tabView->setCurrentWidget(m_serverPage);
            break;
        case RemoteServerStatus::receiving:
            showStatus(webHookViewText("Web hook receiving from: "), "square.and.arrow.down", Qt::green, "green");
            m_startStopButton->setText(webHookViewText("Stop receiving"));
            m_tabView->setCurrentWidget(m_listenPage);
            break;
        // Inactive was excluded above, so whatever is neither sending nor receiving is shown as an
        // error.
        default:
            showStatus(webHookViewText("Error on web hook"), "square-slash", Qt::red, "red");
            m_startStopButton->setText(webHookViewText("Stop web hook"));
            m_tabView->setCurrentWidget(m_listenPage);
            break;
        }
    } else if (connection) {
        m_tabView->setCurrentWidget(m_listenPage);
        // An error without a code falls through to the last branch, which shows the general title
        // of the status in orange. The states still on the way to a connection end there too.
        const auto status = connection->status();
        if (status == RemoteConnectionStatus::connected)
            showStatus(webHookViewText("Connected"), "square.and.arrow.down", Qt::green, "green");
        else if (status == RemoteConnectionStatus::error && connection->errorCode())
            showStatus(localized("Error", "error") + QStringLiteral(": ") + connection->errorDescription(),
                "square.and.arrow.down", Qt::red, "red");
        else if (status == RemoteConnectionStatus::disconnected)
            showStatus(webHookViewText("Disconnected"), "square.and.arrow.down", Qt::red, "red");
        else
            showStatus(remoteConnectionStatusTitle(status), "square.and.arrow.down", orange, "orange");
        m_startStopButton->setText(webHookViewText("Stop receiving"));
    } else {
        showStatus(webHookViewText("No web hook active"), "square-slash", QColor(), "");
        m_startStopButton->setText(webHookViewText("Activate web hook"));
        m_tabView->setCurrentWidget(m_listenPage);
    }
    reloadTables();
}

// Fills in the addresses once per run of the hook, although `refreshStatus` calls it on every
// update while sending. `startButton` clears the flag on stopping, so the next hook, perhaps on
// another port, gets its own addresses. A hook without a port passes 0.
void WebHookView::loadServerInfo(const WebHook& hook)
{
    if (m_didLoadIPs)
        return;
    remoteLinkShowAddresses(this, m_serverInfoLabel, m_serverInfoIPsLabel, hook.port().value_or(0),
        "manual connection to web hook", "WAN IP for web hook");
    m_didLoadIPs = true;
}

void WebHookView::reloadTables()
{
    const auto& client = document ? document->remoteClient() : nullptr;
    const auto followed = client ? client->connection() : nullptr;
    m_tableView->setRowCount(int(remoteConnections.size()));
    for (int row = 0; row < int(remoteConnections.size()); ++row) {
        const auto& connection = remoteConnections[std::size_t(row)];
        remoteLinkSetCell(m_tableView, row, 0, connection->hostName());
        remoteLinkSetCell(m_tableView, row, 1, connection->projectName());
        // Matched by service and not by pointer, because the followed connection may be a
        // different object from the one in the browser's list. Rows of other services get an empty
        // status.
        remoteLinkSetCell(m_tableView, row, 2,
            followed && followed->isSameService(*connection) ? remoteConnectionStatusTitle(followed->status()) : QString());
    }
    const auto hook = webHook.lock();
    // Without a hook the list is empty, which sets the row count to 0 and clears the followers.
    const auto clients = hook ? hook->readConnectedClients() : std::vector<std::shared_ptr<RemoteConnection>>();
    m_tableViewClients->setRowCount(int(clients.size()));
    for (int row = 0; row < int(clients.size()); ++row) {
        const auto& peer = clients[std::size_t(row)];
        remoteLinkSetCell(m_tableViewClients, row, 0,
            RemoteServerIncomingConnection::shownName(peer->displayName.value_or(localized("Unknown", "unknown name"))));
        remoteLinkSetCell(m_tableViewClients, row, 1, peer->version());
        remoteLinkSetCell(m_tableViewClients, row, 2, remoteConnectionStatusTitle(peer->status()));
        remoteLinkSetCell(m_tableViewClients, row, 3, QString());
        // A checkbox from an earlier refresh is reused, though its row may now stand for another
        // client: when the client in row 0 leaves, the next one moves up into its box.
        auto* capture = qobject_cast<QCheckBox*>(m_tableViewClients->cellWidget(row, 3));
        if (!capture) {
            capture = new QCheckBox;
            capture->setObjectName(QStringLiteral("clientCapture"));
            m_tableViewClients->setCellWidget(row, 3, capture);
        }
        // Until the old connection is removed below, `setChecked` would emit `toggled` into the
        // previous client's handler and write this client's setting there. The blocker lasts to
        // the end of this pass of the loop.
        const QSignalBlocker quiet(capture);
        capture->setChecked(peer->controlCapture);
        // Without this, each refresh would add another handler, and one click would change earlier
        // clients of the row as well.
        capture->disconnect(this);
        connect(capture, &QCheckBox::toggled, this,
            [weak = std::weak_ptr<RemoteConnection>(peer)](bool checked) {
                if (const auto each = weak.lock())
                    each->controlCapture = checked;
            });
    }
}

// Ends the connection while the document still holds the client, then clears it. Does nothing
// without a document or client, so callers needn't check first.
void WebHookView::dropRemoteClient()
{
    if (!document || !document->remoteClient())
        return;
    document->remoteClient()->disconnect();
    document->setRemoteClient(nullptr);
}

// One button with three meanings, tested in this order: stop following if the document has a
// client, else stop the running hook, else start a new one. Following therefore ends without
// touching a hook.
void WebHookView::startButton()
{
    const auto& dispatch = document ? document->remoteDispatch() : nullptr;
    if (document && document->remoteClient()) {
        dropRemoteClient();
        refreshStatus();
        postRemoteClientUpdates();
        return;
    }
    QWidget* page = m_listenPage;
    if (const auto hook = webHook.lock()) {
        hook->stop();
        // The dispatch is cleared only if it still holds this very hook, so a different one set
        // there meanwhile is kept.
        if (dispatch && dispatch->webHook() == hook)
            dispatch->setWebHook(nullptr);
        m_serverInfoLabel->clear();
        m_serverInfoIPsLabel->clear();
        m_didLoadIPs = false;
    } else {
        // Both failures return straight after this, without `refreshStatus`, which would replace
        // the error text with the idle message.
        const auto failed = [this] {
            m_statusLabel->setText(localized("Error starting server", "can't start Qorl Remote server"));
            m_serverInfoLabel->clear();
            m_serverInfoIPsLabel->clear();
            m_tabView->setCurrentWidget(m_listenPage);
        };
        if (!document || !dispatch) {
            failed();
            return;
        }
        const QString name = document->displayName();
        auto started = WebHook::start(name.isEmpty() ? localized("Unknown project", "Uknown project name") : name,
            document.data());
        // A failed start shows as an inactive status on the returned hook; it is then not handed
        // to the dispatch.
        if (started->status() == RemoteServerStatus::inactive) {
            failed();
            return;
        }
        // The dispatch takes the hook before `started` goes out of scope, as the panel itself
        // keeps only a weak pointer.
        dispatch->setWebHook(started);
        page = m_serverPage;
    }
    m_tabView->setCurrentWidget(page);
    if (m_browser.isSearching())
        m_browser.search();
    // Read back from the dispatch after either branch: the new hook after a start, null once the
    // stopped one has been cleared. The cast also gives null if the dispatch holds something other
    // than a `WebHook`.
    webHook = dispatch ? std::dynamic_pointer_cast<WebHook>(dispatch->webHook()) : nullptr;
    refreshStatus();
    postRemoteClientUpdates();
}

// A selected row wins over the typed address, which is used only when no valid row is selected. A
// blank host or a port outside the range leaves `chosen` null.
void WebHookView::connectToWebHook()
{
    std::shared_ptr<RemoteConnection> chosen;
    const auto selected = m_tableView->selectionModel()->selectedRows();
    if (!selected.isEmpty() && selected.front().row() < int(remoteConnections.size())) {
        chosen = remoteConnections[std::size_t(selected.front().row())];
    } else {
        const QString host = m_manualIP->text().trimmed();
        const auto port = webHookViewPort(m_manualPort->text());
        if (!host.isEmpty() && host.size() <= maximumHostLength && port)
            chosen = RemoteConnection::initWithHost(host, *port);
    }
    // The earlier client goes first, even when nothing was chosen, so the document never has two;
    // with no choice the command simply ends the present connection.
    dropRemoteClient();
    if (chosen && document) {
        auto client = RemoteClient::create();
        document->setRemoteClient(client);
        // The client needs its connection before `connect` is called, and is already in the
        // document by then, so a refresh during connecting finds it there.
        client->setConnection(chosen);
        client->connect();
    }
    postRemoteClientUpdates();
    refreshStatus();
}
