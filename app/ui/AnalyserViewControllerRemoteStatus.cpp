/*
 * Shows the state of a project's remote server and web hook in the bottom toolbar and leads the
 * user to an answer for each peer that asks to connect. Notifications from the link layer are
 * moved to the main thread, where the strip is redrawn from the current server, hook and client
 * state. A newly waiting peer is announced and flashed in the strip, or asked about in a modal
 * alert when a sheet already covers the window. Clicking the strip opens a popover for one waiting
 * peer, or a settings sheet when its server or hook has nobody waiting. The name in the label, the
 * two flash timers and the popover are shared state, so whatever settles a peer ends with a status
 * update that brings them back in line.
 */
#include "app/ui/AnalyserViewController.h"

#include "app/ui/MainWindowController.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/ImageExtensions.h"
#include "services/UserNotifications.h"
#include "webserver/RemoteServer.h"
#include "webserver/RemoteServerWhiteBlackList.h"
#include "webserver/WebHook.h"
#include "webserver/ui/RemoteServerIncomingConnectionPopOver.h"
#include "webserver/ui/RemoteServerViewController.h"
#include "webserver/ui/WebHookViewController.h"
#include "widgets/SkinnedAlert.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int statusImageSize = 18;
// The time between two colours, so a full red and orange cycle takes 1000 ms.
constexpr int flashIntervalMs = 500;

// A status picture of the resources, tinted when a colour is given; nothing when it is missing.
QIcon remoteStatusIcon(const QString& name, const std::optional<QColor>& color = std::nullopt)
{
    // Rendered at twice the shown size, 36 pixels for 18 points, and marked with a pixel ratio of
    // 2 below. Without that mark the icon would count as 36 points wide.
    QImage image = bundledSymbolImage(name, statusImageSize * 2);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(2);
    return QIcon(QPixmap::fromImage(color ? tinted(image, *color) : image));
}

// Ends a question about a waiting device once the device has left: an answer about a closed link would do nothing.
class QuestionAboutWaitingDevice {
public:
    // The observer may run at a moment when the alert or the link no longer exists, so it holds
    // neither strongly: the alert pointer turns null and the weak link fails to lock.
    QuestionAboutWaitingDevice(SkinnedAlert& alert, std::weak_ptr<RemoteConnection> connection)
    {
        QPointer<SkinnedAlert> asked(&alert);
        m_observer = NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(NotificationName::remoteUpdateRemoteClients), nullptr,
            [asked, connection = std::move(connection)](const Notification&) {
                const auto link = connection.lock();
                // A link that no longer exists counts as left, just like one that reports itself
                // disconnected.
                if (asked && (!link || link->status() == RemoteConnectionStatus::disconnected))
                    asked->dismiss();
            });
    }
    // Ends the observation together with the question. Copying is ruled out below because two
    // copies would both remove the same observer.
    ~QuestionAboutWaitingDevice() { NotificationCenter::defaultCenter().removeObserver(m_observer); }
    QuestionAboutWaitingDevice(const QuestionAboutWaitingDevice&) = delete;
    QuestionAboutWaitingDevice& operator=(const QuestionAboutWaitingDevice&) = delete;

private:
    ObserverToken m_observer;
};

// A sheet (an alert or another window-modal dialog) open on the window.
bool hasAttachedSheet(QWidget* window)
{
    if (!window)
        return false;
    if (SkinnedAlert::attachedSheet(window))
        return true;
    // Dialogs that are hidden or not window-modal do not count, nor do those nested deeper than
    // direct children of the window.
    const auto dialogs = window->findChildren<QDialog*>(Qt::FindDirectChildrenOnly);
    return std::any_of(dialogs.begin(), dialogs.end(),
        [](const QDialog* dialog) { return dialog->isVisible() && dialog->windowModality() == Qt::WindowModal; });
}

} // namespace

// Needs the bottom toolbar to exist already, since it becomes the parent of the three controls.
void AnalyserViewController::makeRemoteStatusControls(QHBoxLayout* strip)
{
    m_remoteStatusLabel = new QPushButton(m_bottomToolbar);
    m_remoteStatusLabel->setObjectName(QStringLiteral("remoteStatusLabel"));
    m_remoteStatusLabel->setFlat(true);
    connect(m_remoteStatusLabel, &QPushButton::clicked, this, &AnalyserViewController::remoteStatusLabelClicked);
    strip->addWidget(m_remoteStatusLabel);
    m_remoteStatusButton = new QToolButton(m_bottomToolbar);
    m_remoteStatusButton->setObjectName(QStringLiteral("remoteStatusButton"));
    m_remoteStatusButton->setAutoRaise(true);
    m_remoteStatusButton->setIconSize(QSize(statusImageSize, statusImageSize));
    m_remoteStatusButton->setToolTip(localized("Qorl Remote server", "tool tip of the remote status button"));
    connect(m_remoteStatusButton, &QToolButton::clicked, this, &AnalyserViewController::remoteStatusButtonClicked);
    strip->addWidget(m_remoteStatusButton);
    m_webHookStatusButton = new QToolButton(m_bottomToolbar);
    m_webHookStatusButton->setObjectName(QStringLiteral("webHookStatusButton"));
    m_webHookStatusButton->setAutoRaise(true);
    m_webHookStatusButton->setIconSize(QSize(statusImageSize, statusImageSize));
    m_webHookStatusButton->setToolTip(localized("Web hook", "tool tip of the web-hook status button"));
    connect(m_webHookStatusButton, &QToolButton::clicked, this, &AnalyserViewController::webHookStatusButtonClicked);
    strip->addWidget(m_webHookStatusButton);
    // Must stay last: the refresh uses all three controls without a null check. It gives the
    // buttons their first icons and hides the label while nobody waits.
    refreshConnectionStatus();
}

// Registers both observers once; later calls return at the guard, so a notification is not handled
// twice by the same window.
void AnalyserViewController::observeRemoteLink()
{
    if (m_updateRemoteClientsObserver)
        return;
    // The notifications arrive on whatever thread posts them, while widgets belong to the main
    // thread. The handlers therefore just hop over, and test there whether the controller still
    // exists.
    QPointer<AnalyserViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    m_updateRemoteClientsObserver = center.addObserver(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients),
        nullptr, NotificationCenter::Delivery::PostingThread, [self](const Notification&) {
            runOnMain([self] {
                if (self)
                    self->changeStatus();
            });
        });
    m_incomingClientsObserver = center.addObserver(QString::fromLatin1(NotificationName::remoteIncomingClients), nullptr,
        NotificationCenter::Delivery::PostingThread, [self](const Notification& notification) {
            // The notification is captured by copy because the reference passed to the handler
            // need not outlive the call.
            runOnMain([self, notification] {
                if (self)
                    self->incomingRemoteClients(notification);
            });
        });
    // Catches up with anything that changed before the observers were in place.
    updateConnectionStatus();
}

RemoteServerIncomingConnectionPopOver* AnalyserViewController::remoteClientHover() const
{
    return m_remoteClientHover;
}

// Null without a document, and also when the dispatcher holds no hook or an object of another
// type, so callers need a single null test.
std::shared_ptr<WebHook> AnalyserViewController::projectWebHook() const
{
    const ProjectDocument* document = project();
    return document ? std::dynamic_pointer_cast<WebHook>(document->remoteDispatch()->webHook()) : nullptr;
}

std::shared_ptr<RemoteServer> AnalyserViewController::projectRemoteServer() const
{
    const ProjectDocument* document = project();
    return document ? std::dynamic_pointer_cast<RemoteServer>(document->remoteDispatch()->remoteServer()) : nullptr;
}

// The way in for callers that may be off the main thread or inside a handler; the state is read
// when the refresh runs, not when it is requested.
void AnalyserViewController::updateConnectionStatus()
{
    QPointer<AnalyserViewController> self(this);
    runOnMain([self] {
        if (self)
            self->refreshConnectionStatus();
    });
}

// Redraws the strip from current state. The label has room for one name, so a waiting device goes
// before a waiting Mac, and the label is hidden when neither is there. Runs on the main thread.
void AnalyserViewController::refreshConnectionStatus()
{
    // Old text is dropped first; it is filled in again further down if somebody still waits.
    m_remoteStatusLabel->setText(QString());
    if (const auto server = projectRemoteServer()) {
        const bool connected = !server->readConnectedClients().empty();
        m_remoteStatusButton->setIcon(remoteStatusIcon(QStringLiteral("iphone.homebutton"),
            connected ? QColor(Qt::green) : QColor(255, 165, 0)));
        // The name of the tint, kept in step with the icon because an icon cannot be asked for its
        // colour. It is empty when there is no server.
        m_remoteStatusButton->setProperty("statusColor", connected ? QStringLiteral("green") : QStringLiteral("orange"));
    } else {
        m_remoteStatusButton->setIcon(remoteStatusIcon(QStringLiteral("iphone.homebutton.slash")));
        m_remoteStatusButton->setProperty("statusColor", QString());
    }
    // Has to come before the checks for waiting peers, which return early and would leave the
    // web-hook button out of date.
    refreshWebHookStatus();
    // A device that still waits keeps being shown, whatever else changed meanwhile: else it would wait unseen.
    const auto server = projectRemoteServer();
    const auto waiting = server ? server->readIncomingConnections() : std::vector<RemoteServerIncomingConnection>();
    if (!waiting.empty()) {
        showWaitingDevice(waiting.front());
        return;
    }
    // No device waits any more, so its flashing ends. Clearing the pointer matters:
    // showWaitingDevice() creates a new timer when it finds none.
    if (m_flashStatusRemoteServerTimer) {
        m_flashStatusRemoteServerTimer->stop();
        m_flashStatusRemoteServerTimer->deleteLater();
        m_flashStatusRemoteServerTimer = nullptr;
    }
    const auto hook = projectWebHook();
    const auto waitingMacs = hook ? hook->readIncomingConnections() : std::vector<RemoteServerIncomingConnection>();
    if (!waitingMacs.empty()) {
        showWaitingMac(waitingMacs.front());
        return;
    }
    if (m_flashStatusWebHookTimer) {
        m_flashStatusWebHookTimer->stop();
        m_flashStatusWebHookTimer->deleteLater();
        m_flashStatusWebHookTimer = nullptr;
    }
    // Nobody waits on either side, so the label must not keep leading to a peer that has been
    // dealt with.
    m_namedWaitingPeer.reset();
    m_remoteStatusLabel->setVisible(false);
}

// The project's own web hook decides the picture when there is one. Otherwise the button shows the
// project's link as a client of another hook, and the crossed-out square when there is neither.
void AnalyserViewController::refreshWebHookStatus()
{
    // Sets picture, picture name and colour name together so that the properties cannot drift from
    // the icon.
    const auto showing = [this](const char* name, std::optional<QColor> color, const char* colorName) {
        m_webHookStatusButton->setIcon(remoteStatusIcon(QString::fromLatin1(name), color));
        m_webHookStatusButton->setProperty("statusImage", QString::fromLatin1(name));
        m_webHookStatusButton->setProperty("statusColor", QString::fromLatin1(colorName));
    };
    const QColor orange(255, 165, 0);
    if (const auto hook = projectWebHook()) {
        if (hook->status() == RemoteServerStatus::sending) {
            const auto clients = hook->readConnectedClients();
            // The list can hold links that are not in the connected state, so its length is not
            // enough. With one link still being set up and one connected the button is green; with
            // just the first it is orange.
            const bool connected = std::any_of(clients.begin(), clients.end(),
                [](const auto& each) { return each->status() == RemoteConnectionStatus::connected; });
            showing("square.and.arrow.up", connected ? QColor(Qt::green) : orange, connected ? "green" : "orange");
        } else if (hook->status() == RemoteServerStatus::receiving) {
            showing("square.and.arrow.down", QColor(Qt::green), "green");
        } else {
            showing("square-slash", std::nullopt, "");
        }
        return;
    }
    const ProjectDocument* document = project();
    const auto& client = document ? document->remoteClient() : nullptr;
    const auto connection = client ? client->connection() : nullptr;
    if (!connection) {
        showing("square-slash", std::nullopt, "");
        return;
    }
    // Green for a working link and red for a failed or ended one; every other state counts as
    // under way and is orange.
    const auto status = connection->status();
    if (status == RemoteConnectionStatus::connected)
        showing("square.and.arrow.down", QColor(Qt::green), "green");
    else if (status == RemoteConnectionStatus::error || status == RemoteConnectionStatus::disconnected)
        showing("square.and.arrow.down", QColor(Qt::red), "red");
    else
        showing("square.and.arrow.down", orange, "orange");
}

// Records whom the label names and on which side that peer waits, so that a click on the label can
// open the popover for that same peer. The link is held weakly: being named does not keep it
// alive.
void AnalyserViewController::nameWaitingPeer(
    const RemoteServerIncomingConnection& waiting, bool atWebHook, const QString& text)
{
    m_namedWaitingPeer = waiting.connection;
    m_namedWaitingAtWebHook = atWebHook;
    // A button's text makes "&" a shortcut mark: the peer's name keeps its own.
    m_remoteStatusLabel->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
    m_remoteStatusLabel->setVisible(true);
    // Comes after the text is set, since the new size follows from it.
    m_remoteStatusLabel->adjustSize();
}

void AnalyserViewController::showWaitingMac(const RemoteServerIncomingConnection& waiting)
{
    nameWaitingPeer(waiting, true,
        localized("Incoming web hook connection from %1 at %2", "status label of a waiting Mac")
            .arg(waiting.shownName(), waiting.address));
    // The name above is renewed, but a running timer is left alone. Starting it again would begin
    // its interval anew, and refreshes arriving faster than every 500 ms would keep the flash from
    // ever happening.
    if (m_flashStatusWebHookTimer && m_flashStatusWebHookTimer->isActive())
        return;
    // A timer can also exist but be stopped, after an answer in the popover; it is then reused and
    // its timeout is not connected a second time.
    if (!m_flashStatusWebHookTimer) {
        m_flashStatusWebHookTimer = new QTimer(this);
        m_flashStatusWebHookTimer->setInterval(flashIntervalMs);
        connect(m_flashStatusWebHookTimer, &QTimer::timeout, this, &AnalyserViewController::flashStatusWebHookButton);
    }
    m_flashStatusWebHookTimer->start();
}

// Swaps red and orange on each timeout. Any remembered colour other than red leads to red, so the
// steps run red, orange, red. The colour is not reset when the timer stops, so later flashing goes
// on from the last one.
void AnalyserViewController::flashStatusWebHookButton()
{
    QPointer<AnalyserViewController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        const QColor red(Qt::red);
        const QColor next = self->m_flashStatusWebHookTimerColor == red ? QColor(255, 165, 0) : red;
        self->m_webHookStatusButton->setIcon(remoteStatusIcon(QStringLiteral("square.and.arrow.up"), next));
        self->m_webHookStatusButton->setProperty("statusColor", next == red ? QStringLiteral("red") : QStringLiteral("orange"));
        self->m_flashStatusWebHookTimerColor = next;
    });
}

// Opens one of three things: a warning outside capture mode, the popover when a Mac waits at the
// hook, or else the web-hook sheet.
void AnalyserViewController::webHookStatusButtonClicked()
{
    const ProjectDocument* document = project();
    if (document && !document->captureMode()) {
        Functions::runModalAlert(localized("You can only start the web hook in capture mode. Please start capture mode first!",
                                     "alert of the web-hook status button outside capture mode"),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return;
    }
    const auto hook = projectWebHook();
    if (hook && !hook->readIncomingConnections().empty()) {
        showIncomingConnectionPopover(m_webHookStatusButton, WaitingPeerSource::webHook);
        return;
    }
    QWidget* window = document ? document->windowForSheet() : nullptr;
    if (!window)
        return;
    // Shared because the end handler of the sheet needs the controller after this method has
    // returned; the copy held by that handler keeps it alive until then.
    auto controller = std::make_shared<WebHookViewController>();
    controller->document = project();
    controller->webHook = hook;
    auto* alert = new SkinnedAlert(window);
    alert->setObjectName(QStringLiteral("webHookSheet"));
    alert->setAlertStyle(AlertStyle::informational);
    alert->setText(localized("You can start a web hook to send information for other web hooks or start listening to a "
                             "web hook in your network.",
        "message of the web-hook sheet"));
    alert->setAccessoryView(controller->loadView());
    alert->setEscapeButton(alert->addButtonWithTitle(localized("Close", "close button of the web-hook sheet")));
    alert->setHelpAnchor(QStringLiteral("Web hooks"));
    // Paired with viewWillDisappear() in the end handler below, so the two calls must be kept or
    // removed together.
    controller->viewWillAppear();
    // Whatever the answer, the panel stops looking for web hooks.
    alert->beginSheet(window, [controller](int) { controller->viewWillDisappear(); });
}

namespace {

// A name any peer can copy: that it is listed from elsewhere says nothing of this address.
QString listedElsewhereNote(const RemoteServerIncomingConnection& waiting)
{
    // Empty when there is nothing to note, so callers can append the result without a test.
    // Otherwise it starts with a space to separate it from the question.
    if (!waiting.listedFromOtherAddresses)
        return {};
    return QLatin1Char(' ')
        + localized("This name is on the allow list from other addresses.",
            "note of the incoming-connection question for a listed name from a new address");
}

} // namespace

void AnalyserViewController::presentIncomingWebHookConnection(const RemoteServerIncomingConnection& waiting)
{
    ProjectDocument* document = project();
    if (!document)
        return;
    // A window-modal sheet blocks input to its window, so the flashing button and the label could
    // not be clicked and the peer would be left without an answer.
    if (hasAttachedSheet(document->windowForSheet())) {
        askAboutIncomingWebHookConnection(waiting);
        return;
    }
    UserNotifications::post(localized("Incoming web hook connection", "title of the incoming-connection notification"),
        localized("From: %1 at %2", "body of the incoming-connection notification").arg(waiting.shownName(), waiting.address));
    showWaitingMac(waiting);
}

// While a sheet is open the question comes at once, as a modal alert.
void AnalyserViewController::askAboutIncomingWebHookConnection(const RemoteServerIncomingConnection& waiting)
{
    // The project can be absent here; the question is then asked with "Unknown" in place of the
    // project's name.
    ProjectDocument* document = project();
    const QString projectName = document && !document->displayName().isEmpty()
        ? document->displayName()
        : localized("Unknown", "Unknown name for item");
    SkinnedAlert alert(window());
    alert.setText(localized("Do you want to accept a web hook connection from %1 at %2 for project %3?",
        "question about an incoming web-hook connection")
                      .arg(waiting.shownName(), waiting.address, projectName)
        + listedElsewhereNote(waiting));
    // The order fixes the answer numbers tested below: Yes is 0, Always 1, No 2 and Never 3.
    // Moving a title changes what its button does.
    for (const char* title : { "Yes", "Always", "No", "Never" })
        alert.addButtonWithTitle(localized(title, "answer to an incoming remote connection"));
    // Declared after the alert so that it is destroyed before it, and the observer is gone by the
    // time the alert is.
    const QuestionAboutWaitingDevice untilGone(alert, waiting.connection);
    // Buttons are numbered from firstButton in the order they were added, so a click on "No", the
    // third, gives 2.
    const int answer = alert.runModal() - ModalResponse::firstButton;
    // Fetched after the alert has closed, because events go on being handled while it is open and
    // the hook or the link may have gone in the meantime. With either gone, no answer is sent and
    // no list entry is made.
    const auto hook = projectWebHook();
    const auto connection = waiting.connection.lock();
    if (hook && connection && connection->status() != RemoteConnectionStatus::disconnected) {
        // "Always" records the peer as allowed and ties its identifier to the address it came
        // from, then is accepted below in the same way as "Yes".
        if (answer == 1) {
            WebHookWhiteBlackList::add({ 0, waiting.displayName, waiting.deviceID, true });
            WebHookWhiteBlackList::bindAddress(waiting.deviceID, waiting.address);
        }
        // "Never" records the peer as refused and then closes the link as "No" does.
        if (answer == 3)
            WebHookWhiteBlackList::add({ 0, waiting.displayName, waiting.deviceID, false });
        if (answer == 0 || answer == 1)
            hook->sendAuthentication(connection, waiting.displayName, waiting.deviceID);
        else if (answer == 2 || answer == 3)
            connection->close();
    }
    // The peer leaves the waiting list whatever the answer was, even when its link has ended. The
    // list is announced again only if the entry was still in it.
    if (hook && hook->removeIncomingConnection(waiting))
        hook->postIncomingClients();
    updateConnectionStatus();
}

// The counterpart of showWaitingMac() for the remote server, with its own timer and colour, so
// both buttons can flash independently.
void AnalyserViewController::showWaitingDevice(const RemoteServerIncomingConnection& waiting)
{
    nameWaitingPeer(waiting, false,
        localized("Incoming Qorl Remote connection from %1 at %2", "status label of a waiting device")
            .arg(waiting.shownName(), waiting.address));
    // As with the Mac's timer, an active one is not restarted, so that frequent refreshes cannot
    // hold back its timeout.
    if (m_flashStatusRemoteServerTimer && m_flashStatusRemoteServerTimer->isActive())
        return;
    if (!m_flashStatusRemoteServerTimer) {
        m_flashStatusRemoteServerTimer = new QTimer(this);
        m_flashStatusRemoteServerTimer->setInterval(flashIntervalMs);
        connect(m_flashStatusRemoteServerTimer, &QTimer::timeout, this,
            &AnalyserViewController::flashStatusRemoteServerButton);
    }
    m_flashStatusRemoteServerTimer->start();
}

void AnalyserViewController::flashStatusRemoteServerButton()
{
    QPointer<AnalyserViewController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        const QColor red(Qt::red);
        const QColor next = self->m_flashStatusRemoteServerTimerColor == red ? QColor(255, 165, 0) : red;
        self->m_remoteStatusButton->setIcon(remoteStatusIcon(QStringLiteral("iphone.homebutton"), next));
        self->m_remoteStatusButton->setProperty("statusColor", next == red ? QStringLiteral("red") : QStringLiteral("orange"));
        self->m_flashStatusRemoteServerTimerColor = next;
    });
}

// Notifications are observered for the whole application, so the sender is compared with this
// project's hook and then its server; those of other projects are ignored. In both cases the first
// peer in the waiting list is presented.
void AnalyserViewController::incomingRemoteClients(const Notification& notification)
{
    const QVariant from = notification.userInfo.value(QString::fromLatin1(NotificationName::Key::remoteServer));
    if (const auto hook = projectWebHook(); hook && from == hook->userInfoValue()) {
        // The waiting list is read now instead of relying on the notification, since the peer may
        // have left since it was posted.
        const auto waiting = hook->readIncomingConnections();
        if (waiting.empty())
            return;
        QPointer<AnalyserViewController> self(this);
        // The entry is captured by copy, because the list it comes from ends with this method
        // while the call may run later.
        runOnMain([self, first = waiting.front()] {
            if (self)
                self->presentIncomingWebHookConnection(first);
        });
        return;
    }
    const auto server = projectRemoteServer();
    if (!server || from != server->userInfoValue())
        return;
    const auto waiting = server->readIncomingConnections();
    if (waiting.empty())
        return;
    QPointer<AnalyserViewController> self(this);
    runOnMain([self, first = waiting.front()] {
        if (self)
            self->presentIncomingRemoteConnection(first);
    });
}

void AnalyserViewController::presentIncomingRemoteConnection(const RemoteServerIncomingConnection& waiting)
{
    ProjectDocument* document = project();
    if (!document)
        return;
    // Same choice as for web hooks: behind a sheet the strip cannot be clicked, so the question
    // has to be asked directly.
    if (hasAttachedSheet(document->windowForSheet())) {
        askAboutIncomingRemoteConnection(waiting);
        return;
    }
    UserNotifications::post(localized("Incoming Qorl Remote connection", "title of the incoming-connection notification"),
        localized("From: %1 at %2", "body of the incoming-connection notification").arg(waiting.shownName(), waiting.address));
    showWaitingDevice(waiting);
}

// While a sheet is open the question comes at once, as a modal alert with the rights pop-up.
void AnalyserViewController::askAboutIncomingRemoteConnection(const RemoteServerIncomingConnection& waiting)
{
    ProjectDocument* document = project();
    const QString projectName = document && !document->displayName().isEmpty()
        ? document->displayName()
        : localized("Unknown", "Unknown name for item");
    SkinnedAlert alert(window());
    alert.setText(localized("Do you want to accept a Qorl Remote connection from %1 at %2 for project %3?",
        "question about an incoming remote connection")
                      .arg(waiting.shownName(), waiting.address, projectName)
        + listedElsewhereNote(waiting));
    // The chosen row is turned back into rights through its title, so this list may be reordered
    // without touching the code below. In the present order row 2 stands for view.
    QStringList titles;
    for (const auto security : { RemoteConnectionSecurity::viewAndHighlight, RemoteConnectionSecurity::viewAndHighlightNoCapture,
             RemoteConnectionSecurity::view, RemoteConnectionSecurity::highlight, RemoteConnectionSecurity::highlightNoCapture })
        titles << remoteConnectionSecurityTitle(security);
    alert.addPopUpAccessory(titles);
    for (const char* title : { "Yes", "Always", "No", "Never" })
        alert.addButtonWithTitle(localized(title, "answer to an incoming remote connection"));
    const QuestionAboutWaitingDevice untilGone(alert, waiting.connection);
    const int answer = alert.runModal() - ModalResponse::firstButton;
    const auto index = alert.selectedPopUpIndex();
    // Without a valid selection the device gets view, so a missing choice does not hand out
    // highlighting rights.
    const RemoteConnectionSecurity security
        = index && *index >= 0 && *index < titles.size() ? remoteConnectionSecurityFromTitle(titles[*index]) : RemoteConnectionSecurity::view;

    // Fetched after the question, since the server may have been stopped while it was open.
    // "Always" and "Never" are recorded as long as the link still stands, even without a server;
    // accepting or closing the link needs one.
    const auto server = projectRemoteServer();
    const auto connection = waiting.connection.lock();
    if (connection && connection->status() != RemoteConnectionStatus::disconnected) {
        if (answer == 1) {
            // The chosen rights are stored with the allow entry and also passed to authenticate()
            // below, so this connection and the list entry agree.
            RemoteServerWhiteBlackList::add(waiting.displayName, waiting.deviceID, security, true);
            RemoteServerWhiteBlackList::bindAddress(waiting.deviceID, waiting.address);
        }
        // The last argument marks a refusal; the rights chosen in the pop-up are not used for this
        // entry.
        if (answer == 3)
            RemoteServerWhiteBlackList::add(waiting.displayName, waiting.deviceID, RemoteConnectionSecurity::viewAndHighlight, false);
        if (server && (answer == 0 || answer == 1))
            server->authenticate(connection, waiting.displayName, waiting.deviceID, waiting.deviceType, security);
        else if (server && (answer == 2 || answer == 3))
            connection->close();
    }
    // Done for every answer, so a device that left during the question does not stay in the list
    // and keep the button flashing.
    if (server && server->removeIncomingConnection(waiting))
        server->postIncomingClients();
    updateConnectionStatus();
}

// A waiting device goes before the settings sheet. This is also the fallback of
// showIncomingConnectionPopover() when it finds nobody waiting.
void AnalyserViewController::remoteStatusButtonClicked()
{
    const auto server = projectRemoteServer();
    if (server && !server->readIncomingConnections().empty()) {
        showIncomingConnectionPopover(m_remoteStatusButton, WaitingPeerSource::remoteServer);
        return;
    }
    ProjectDocument* document = project();
    QWidget* window = document ? document->windowForSheet() : nullptr;
    if (!window)
        return;
    RemoteServerViewController controller;
    controller.document = document;
    controller.remoteServer = server;
    auto* alert = new SkinnedAlert(window);
    alert->setObjectName(QStringLiteral("remoteServerSheet"));
    alert->setAlertStyle(AlertStyle::informational);
    alert->setText(localized("Enable or disable the remote server for the Qorl Remote iOS app. Once enabled you can "
                             "connect your iOS devices to this project.",
        "message of the remote server sheet"));
    alert->setAccessoryView(controller.loadView());
    alert->setEscapeButton(alert->addButtonWithTitle(localized("Close", "close button of the remote server sheet")));
    alert->setHelpAnchor(QStringLiteral("qorl remote server"));
    alert->beginSheet(window, [](int) {});
}

void AnalyserViewController::remoteStatusLabelClicked()
{
    showIncomingConnectionPopover(m_remoteStatusLabel);
}

// Picks one waiting peer according to the source, builds the popover for its side and places it at
// the anchor. An earlier popover is closed first, so one question is shown at a time.
void AnalyserViewController::showIncomingConnectionPopover(QWidget* anchor, WaitingPeerSource source)
{
    const auto server = projectRemoteServer();
    const auto waitingHook = projectWebHook();
    // Reads the list anew on each call and gives an empty one when that side does not exist, which
    // spares the code below its null tests.
    const auto waitingAt = [&](bool atWebHook) {
        if (atWebHook)
            return waitingHook ? waitingHook->readIncomingConnections() : std::vector<RemoteServerIncomingConnection>();
        return server ? server->readIncomingConnections() : std::vector<RemoteServerIncomingConnection>();
    };
    // The peer the strip names, while it still waits; else the first waiting, the remote server's first.
    std::optional<RemoteServerIncomingConnection> chosen;
    bool atWebHook = false;
    // Chooses the given link on one side, or the first peer there when no link is given. The
    // choice and its side are set together and only on success, so a failed try leaves the way
    // open for the next.
    const auto take = [&](bool hookSide, const std::shared_ptr<RemoteConnection>& only) {
        for (const auto& each : waitingAt(hookSide)) {
            if (!only || each.connection.lock() == only) {
                chosen = each;
                atWebHook = hookSide;
                return true;
            }
        }
        return false;
    };
    switch (source) {
    case WaitingPeerSource::named:
        // If the label names B and the hook's list is A, B, then B is chosen although A came
        // first. Once B has left, the server's first device is tried and then A.
        if (const auto named = m_namedWaitingPeer.lock(); (!named || !take(m_namedWaitingAtWebHook, named))
            && !take(false, nullptr))
            take(true, nullptr);
        break;
    case WaitingPeerSource::remoteServer:
        take(false, nullptr);
        break;
    case WaitingPeerSource::webHook:
        take(true, nullptr);
        break;
    }
    if (!chosen) {
        // This cannot go back and forth endlessly: remoteStatusButtonClicked() returns here only
        // while a device waits at the server, and then one is found.
        remoteStatusButtonClicked();
        return;
    }
    const auto hook = atWebHook ? waitingHook : nullptr;
    if (m_remoteClientHover)
        m_remoteClientHover->close();
    auto* popover = hook ? RemoteServerIncomingConnectionPopOver::forWebHook(hook, this)
                         : new RemoteServerIncomingConnectionPopOver(this);
    // The peer and its server are set before viewDidLoad(), so they are in place when the view is
    // prepared.
    popover->client = chosen;
    if (!hook)
        popover->remoteServer = server;
    QPointer<AnalyserViewController> self(this);
    // Both timers are merely stopped here. The status update at the end discards them or, if
    // another peer still waits, starts the matching one again.
    popover->answered = [self] {
        if (!self)
            return;
        if (self->m_flashStatusRemoteServerTimer)
            self->m_flashStatusRemoteServerTimer->stop();
        if (self->m_flashStatusWebHookTimer)
            self->m_flashStatusWebHookTimer->stop();
        if (self->m_remoteClientHover)
            self->m_remoteClientHover->close();
        self->updateConnectionStatus();
    };
    popover->viewDidLoad();
    m_remoteClientHover = popover;
    // Has to come before the move, which uses the final width and height. With the anchor's top
    // right corner at 900, 700 and a popover of 300 by 120, the popover goes to 600, 580.
    popover->adjustSize();
    // Above the anchor, its right edge at the anchor's.
    const QPoint corner = anchor->mapToGlobal(QPoint(anchor->width(), 0));
    popover->move(corner.x() - popover->width(), corner.y() - popover->height());
    popover->show();
}
