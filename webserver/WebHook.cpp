/*
 * Serves a project's state, highlights and capture events to Macs that connect over the network. A
 * new connection is checked against the deny and allow lists, then either closed, admitted or put
 * before the analyst. Admission sends an authentication reply with a shared secret and leaves the
 * connection `connecting`; the Mac's confirmation makes it `connected` and brings it the list of
 * highlights. From then on changes are broadcast, with highlight times counted from the start of
 * the current capture run. Actions received from a Mac are moved to the main thread before they
 * are handled.
 */
#include "webserver/WebHook.h"

#include "webserver/WebServer.h"
#include "platform/Dispatch.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"
#include "timeline/Highlight.h"
#include "timeline/RemoteHighlightRecord.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"


namespace {

// Recording in capture mode: the next round-trip check measures from the message that said so.
constexpr int hookModeRecording = 2;

QString hookSetting(const char* name)
{
    return QString::fromLatin1(name);
}

} // namespace

WebHook::WebHook(Made, RemoteProjectHost* project, WebServer& webServer)
    : RemoteServer(project, webServer, QString::fromLatin1(serviceTypeName), logCategory)
    , m_clock([] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; })
{
}

std::shared_ptr<WebHook> WebHook::start(const QString& name, RemoteProjectHost* project, WebServer* webServer)
{
    auto hook = std::make_shared<WebHook>(Made {}, project, webServer ? *webServer : WebServer::shared());
    hook->m_status = RemoteServerStatus::connecting;
    // Device and given name joined by a bar, as in "Studio|Final".
    hook->m_serviceName = hook->deviceName() + QLatin1Char('|') + name;
    QString error;
    // A hook that cannot listen is stopped and still returned, so the caller gets an object either
    // way. It is not published, and no port is recorded for it.
    if (!hook->listen(error)) {
        hook->log(QStringLiteral("Can't listen: ") + error);
        hook->stop();
        hook->postUpdateRemoteClients();
        return hook;
    }
    hook->publish();
    const int port = hook->port().value_or(0);
    hook->log(QStringLiteral("Starting on port ") + QString::number(port));
    hook->m_portInUse = port;
    remoteServerPortsInUse().push_back(port);
    hook->m_status = RemoteServerStatus::sending;
    hook->postUpdateRemoteClients();
    return hook;
}

QString WebHook::deviceName() const
{
    const QVariant value = Preferences::get(hookSetting(PreferenceIdentifier::WebHook::WebHookDeviceName), QStringLiteral("Quorlane"));
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("Quorlane");
}

int WebHook::manualPort() const
{
    // Only a stored integer from 1 to 65535 counts. A value of another type becomes 0 and fails
    // the range check, so both the text "8080" and the number 70000 give the default port.
    const QVariant value = Preferences::get(hookSetting(PreferenceIdentifier::WebHook::WebHookManualPort), defaultManualPort);
    const bool integral = value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
    const qint64 number = integral ? value.toLongLong() : 0;
    return number >= 1 && number <= 65535 ? int(number) : defaultManualPort;
}

bool WebHook::autoChoosePort() const
{
    const QVariant value = Preferences::get(hookSetting(PreferenceIdentifier::WebHook::WebHookAutoChoosePort), true);
    // A missing setting means true, but a stored value that is not a boolean means false.
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// Has a value only while the main video is recording; `addCaptureTimes` and `sendHighlights` use
// that as their test for a running capture.
std::optional<QDateTime> WebHook::captureStart() const
{
    const auto* project = m_document.get();
    const MainVideo* video = project ? project->mainVideo() : nullptr;
    if (!video || !video->recording())
        return std::nullopt;
    return video->captureStartTime();
}

void WebHook::addCaptureTimes(QVariantMap& payload) const
{
    // Both times go in or neither does, in seconds; a payload without them was made while nothing
    // was being recorded.
    if (const auto start = captureStart()) {
        payload.insert(QStringLiteral("captureStart"), double(start->toMSecsSinceEpoch()) / 1000.0);
        payload.insert(QStringLiteral("currentTime"), now());
    }
}

// Uses `m_document` without a check, so callers test `sends()` first, as `sendProject` and
// `sendAuthentication` do.
QVariantMap WebHook::projectPayload() const
{
    const RemoteProjectFigures figures = m_document->remoteProjectFigures();
    QVariantMap payload {
        { QStringLiteral("mode"), qint64(figures.mode) },
        { QStringLiteral("name"), figures.name.isEmpty() ? unknownName() : figures.name },
        { QStringLiteral("captureName"), figures.captureName },
        { QStringLiteral("hostName"), deviceName() },
    };
    addCaptureTimes(payload);
    return payload;
}

// Remembers when a recording state was sent, for the `checkRoundTrip` action to measure from.
// Another mode leaves an earlier mark untouched.
void WebHook::markRoundTrip(int mode)
{
    if (mode == hookModeRecording)
        m_roundTripTime = QDateTime::fromMSecsSinceEpoch(qint64(now() * 1000.0));
}

void WebHook::sendProject()
{
    if (!sends())
        return;
    const QVariantMap payload = projectPayload();
    broadcast(RemoteConnectionAction::project, payload);
    // The mode is read back from the payload, so the mark agrees with what the Macs were told even
    // if the project changes meanwhile.
    markRoundTrip(int(payload.value(QStringLiteral("mode")).toLongLong()));
}

// Converts a highlight from the whole video's time to the current run's. With 600 seconds captured
// before, 630 to 640 becomes 30 to 40, while one starting at 590 would start at -10 and gives no
// value. The negated comparison also turns away a start that is not a number.
std::optional<QVariant> WebHook::shifted(const Highlight& highlight) const
{
    const MainVideo* video = m_document->mainVideo();
    const double previous = video ? video->previousCaptureDuration() : 0;
    RemoteHighlight record = remoteHighlightOf(highlight);
    record.start -= previous;
    record.end -= previous;
    if (!(record.start >= 0))
        return std::nullopt;
    return ArchivedRemoteHighlight::toVariant(record);
}

void WebHook::sendHighlightAdded(const Highlight& highlight)
{
    if (!sends())
        return;
    // One before the current run is announced without its record (the link's archives carry no null), so that the
    // count still moves on for every Mac.
    QVariantMap payload;
    if (const auto record = shifted(highlight))
        payload.insert(QStringLiteral("highlight"), *record);
    broadcast(RemoteConnectionAction::highlightAdd, payload);
}

void WebHook::sendHighlightEdited(const Highlight& before, const Highlight& after)
{
    if (!sends())
        return;
    // Both versions must lie in the current run. With 600 seconds captured before, a highlight
    // moved from 590 to 610 is not announced as an edit; unlike an addition, it sends no message
    // without a record either.
    const auto old = shifted(before);
    if (!old)
        return;
    const auto changed = shifted(after);
    if (!changed)
        return;
    broadcast(RemoteConnectionAction::highlightEdit,
        { { QStringLiteral("highlight"), *old }, { QStringLiteral("newHighlight"), *changed } });
}

void WebHook::sendHighlightDeleted(const Highlight& highlight)
{
    if (!sends())
        return;
    if (const auto record = shifted(highlight))
        broadcast(RemoteConnectionAction::highlightDelete, { { QStringLiteral("highlight"), *record } });
}

// A null `target` means every Mac. The hook is held weakly while the work waits for the main
// thread, so a hook destroyed by then sends nothing; the target is held strongly and stays valid.
void WebHook::sendAllHighlightsTo(const std::shared_ptr<RemoteConnection>& target, Request request)
{
    runOnMain([weak = std::weak_ptr<RemoteServer>(shared_from_this()), target, request = std::move(request)] {
        if (const auto self = std::static_pointer_cast<WebHook>(weak.lock()))
            self->sendHighlights(target, request);
    });
}

void WebHook::sendHighlights(const std::shared_ptr<RemoteConnection>& target, const Request& request)
{
    if (!sends())
        return;
    const auto& timeline = m_document->timeline();
    const MainVideo* video = m_document->mainVideo();
    // Without a running capture there is no list to send, not even an empty one.
    if (!timeline || !video || !captureStart())
        return;
    // The callback is the same conversion the single highlight messages use, so the list and the
    // later changes agree on their times.
    const QVariantList records = listedHighlights(*timeline, video->previousCaptureDuration(), video->maxVideoTime(),
        [this](const Highlight& highlight) { return shifted(highlight); });
    QVariantMap payload { { QStringLiteral("highlights"), records }, { QStringLiteral("version"), m_version } };
    addCaptureTimes(payload);
    // A broadcast answers nobody in particular, so `request` is used only when a single Mac gets
    // the list.
    if (!target) {
        broadcast(RemoteConnectionAction::highlights, payload);
        return;
    }
    target->send(RemoteConnectionAction::highlights, payload, request);
}

void WebHook::sendCaptureStart(const std::shared_ptr<RemoteConnection>& connection)
{
    if (!sends() || !connection)
        return;
    QVariantMap payload;
    addCaptureTimes(payload);
    connection->send(RemoteConnectionAction::startCapture, payload);
}

// Macs that follow the capture: they have `controlCapture` set and have confirmed their admission.
// One still `connecting` is left out.
std::vector<std::shared_ptr<RemoteConnection>> WebHook::captureFollowers() const
{
    std::vector<std::shared_ptr<RemoteConnection>> followers;
    for (const auto& connection : readConnectedClients()) {
        if (connection->controlCapture && connection->status() == RemoteConnectionStatus::connected)
            followers.push_back(connection);
    }
    return followers;
}

void WebHook::captureStarted()
{
    // `sendCaptureStart` tests `sends()` for each connection; `captureStopped` sends directly and
    // so tests it itself.
    for (const auto& connection : captureFollowers())
        sendCaptureStart(connection);
}

void WebHook::captureStopped()
{
    if (!sends())
        return;
    for (const auto& connection : captureFollowers())
        connection->send(RemoteConnectionAction::pauseCapture, {});
}

// Decides what becomes of a Mac that asks to connect. The checks run from the cheapest to the
// lists, and each one that settles the matter returns, so only a Mac that is neither denied nor
// accepted from its address reaches the analyst.
void WebHook::handleIncomingConnection(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload)
{
    const QVariant name = payload.value(QStringLiteral("displayName"));
    const QVariant identity = payload.value(QStringLiteral("deviceID"));
    // Without a usable name and identity the Mac stays unanswered, counted among the strangers; an answered one is
    // not answered twice.
    if (connection->sharedSecret || m_status == RemoteServerStatus::inactive)
        return;
    if (connection->status() == RemoteConnectionStatus::disconnected) {
        logAbout(*connection, QStringLiteral("The Mac with ID ") + peerText(identity.toString())
                + QStringLiteral(" was closed before its request was answered"));
        return;
    }
    // The type is tested because `toString()` would also turn a number into text. A missing field
    // has no type and is refused here too.
    if (name.typeId() != QMetaType::QString || identity.typeId() != QMetaType::QString) {
        connection->identityRefused = true;
        return;
    }
    const QString displayName = name.toString();
    const QString deviceID = identity.toString();
    // A length of exactly the maximum passes. Tested before the lists are searched for the
    // identity.
    if (displayName.size() > maximumIdentityLength || deviceID.size() > maximumIdentityLength) {
        logAbout(*connection, QStringLiteral("Refused a Mac whose name or identity is longer than %1 characters").arg(maximumIdentityLength));
        connection->close();
        return;
    }
    // Only the identity decides, the deny list first; a list that cannot be read counts as empty, so the Mac waits
    // for the analyst.
    const auto denied = WebHookWhiteBlackList::items(false).value_or(std::vector<WebHookWhiteBlackListItem>());
    if (WebHookWhiteBlackList::containsDevice(denied, deviceID)) {
        logAbout(*connection, QStringLiteral("Black listed device with ID ") + peerText(deviceID) + QStringLiteral(" tried connecting, declined access!"));
        connection->close();
        return;
    }
    const auto allowed = WebHookWhiteBlackList::items(true).value_or(std::vector<WebHookWhiteBlackListItem>());
    const QString& address = connection->peerAddress();
    const auto* entry = WebHookWhiteBlackList::findItem(allowed, deviceID);
    if (entry && WebHookWhiteBlackList::acceptsFrom(*entry, address)) {
        logAbout(*connection, QStringLiteral("White listed device with ID ") + peerText(deviceID) + QStringLiteral(" tried connecting, granted access!"));
        sendAuthentication(connection, displayName, deviceID);
        return;
    }
    // A listed identity alone is not enough: from an address that is not accepted the Mac falls
    // through to the analyst like an unlisted one.
    if (entry)
        logAbout(*connection, QStringLiteral("White listed device with ID ") + peerText(deviceID) + QStringLiteral(" connected from ") + address
            + QStringLiteral(", an address it was not accepted from: asking"));
    RemoteServerIncomingConnection record { displayName, deviceID, RemoteClientDeviceType::WebHook, connection, std::nullopt };
    record.address = address;
    // True only for an entry that has addresses, so the record can tell a known Mac at a new
    // address from an unlisted one.
    record.listedFromOtherAddresses = entry && !entry->acceptedAddresses.isEmpty();
    addincomingConnection(std::move(record));
}

// Takes the name and identity from the earlier record and does not consult the lists again.
void WebHook::readmit(const std::shared_ptr<RemoteConnection>& connection, const RemoteServerIncomingConnection& earlier)
{
    sendAuthentication(connection, earlier.displayName, earlier.deviceID);
}

// Admits a Mac and sends it the reply it has to confirm. Reached from the allow list and from
// `readmit`.
void WebHook::sendAuthentication(
    const std::shared_ptr<RemoteConnection>& connection, const QString& displayName, const QString& deviceID)
{
    if (!sends() || !connection)
        return;
    if (connection->status() == RemoteConnectionStatus::disconnected) {
        logAbout(*connection, QStringLiteral("The Mac with ID ") + peerText(deviceID) + QStringLiteral(" was closed before its reply"));
        return;
    }
    // Set before the reply goes out, because `confirmConnection` ignores a confirmation in any
    // other state.
    connection->setStatus(RemoteConnectionStatus::connecting);
    // Must come before the reply is built: the reply dereferences the shared secret, which a
    // connection does not have until it is admitted.
    admit(connection, displayName, deviceID, RemoteClientDeviceType::WebHook, std::nullopt);
    // An entry from before addresses were kept is bound to the first address it is let in from; one that has
    // addresses gains another only by the analyst's "Always".
    WebHookWhiteBlackList::bindAddress(deviceID, connection->peerAddress(), true);
    // Starts from the same fields as a project message, so the Mac knows the project's state
    // without waiting for the next broadcast.
    QVariantMap reply = projectPayload();
    reply.insert({
        { QStringLiteral("availableIPs"), m_webServer->availableAddresses() },
        { QStringLiteral("version"), appVersionString() },
        { QStringLiteral("build"), buildNumber() },
        { QStringLiteral("macOS"), osVersionString() },
        { QStringLiteral("sharedSecret"), *connection->sharedSecret },
        { QStringLiteral("totalTime"), m_document->remoteProjectFigures().totalTime },
    });
    connection->send(RemoteConnectionAction::authenticate, reply);
    // The reply carries the mode as well, so a Mac admitted during a recording can have its round
    // trip measured from it.
    markRoundTrip(int(reply.value(QStringLiteral("mode")).toLongLong()));
    postUpdateRemoteClients();
}

// Payload and connection are captured by value because the work runs after this call may have
// returned. `handleAction` tests `sends()` again, as the state may have changed by then.
void WebHook::receiveAction(
    const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action, const QVariantMap& payload)
{
    if (!m_document)
        return;
    runOnMain([weak = std::weak_ptr<RemoteServer>(shared_from_this()), action, payload, connection] {
        if (const auto self = std::static_pointer_cast<WebHook>(weak.lock()))
            self->handleAction(action, payload, connection);
    });
}

void WebHook::handleAction(
    RemoteConnectionAction action, const QVariantMap& payload, const std::shared_ptr<RemoteConnection>& connection)
{
    // Only an admitted connection has a shared secret, so actions from a Mac still waiting for a
    // decision end here.
    if (!sends() || !connection || !connection->sharedSecret)
        return;
    // No value means the action is not handled further; otherwise the result goes along with the
    // answer to tie it to its request.
    auto marked = markRequest(action, payload, *connection);
    if (!marked)
        return;
    switch (action) {
    case RemoteConnectionAction::connected:
        confirmConnection(connection, payload, *marked);
        return;
    case RemoteConnectionAction::checkRoundTrip:
        if (m_roundTripTime) {
            // Half the time since the mark, as one way of the trip: a mark at 100.00 and a check
            // at 100.08 give 0.04 seconds.
            const double roundTrip = (now() - double(m_roundTripTime->toMSecsSinceEpoch()) / 1000.0) * 0.5;
            logAbout(*connection, QStringLiteral("Calculated roundTrip to be ") + QString::number(roundTrip));
            connection->send(
                RemoteConnectionAction::checkRoundTrip, { { QStringLiteral("roundTrip"), roundTrip } }, *marked);
        }
        // A mark serves one check. Until `markRoundTrip` sets another, further checks get no
        // answer.
        m_roundTripTime.reset();
        return;
    case RemoteConnectionAction::highlights:
        // A Mac that lost its place in the numbering asks for the current run again.
        if (connection->status() == RemoteConnectionStatus::connected)
            sendAllHighlightsTo(connection, *marked);
        return;
    default:
        return;
    }
}

// Handles the Mac's verdict on the authentication reply. It counts only while the connection is
// `connecting`, so a repeated confirmation does not send the list again.
void WebHook::confirmConnection(
    const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload, const Request& request)
{
    if (connection->status() != RemoteConnectionStatus::connecting)
        return;
    const QVariant confirmed = payload.value(QStringLiteral("connected"));
    if (confirmed.typeId() != QMetaType::Bool)
        return;
    if (confirmed.toBool()) {
        // Comes before the list is requested, so the Mac already counts as connected when it
        // arrives.
        connection->setStatus(RemoteConnectionStatus::connected);
        sendAllHighlightsTo(connection, request);
        return;
    }
    const QVariant error = payload.value(QStringLiteral("error"));
    // A refusal without an integer error code is ignored, and the connection stays `connecting`.
    if (error.typeId() != QMetaType::LongLong && error.typeId() != QMetaType::Int)
        return;
    connection->send(RemoteConnectionAction::authenticate, {});
    // A number that matches no known error gives no value: it is recorded with an empty text, and
    // the status is left as it was.
    const auto code = remoteConnectionErrorFromCode(error.toLongLong());
    connection->recordError(code, code ? localizedDescription(*code) : QString());
    if (code)
        connection->setStatus(RemoteConnectionStatus::error);
    postUpdateRemoteClients();
}
