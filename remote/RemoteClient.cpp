/*
 * Turns the messages of one connection into ordered calls on the delegate. A numbered message goes
 * into a map under its number, and processFutureActions drains the map for as long as the next
 * number is present; a message without a number goes straight to handleAction. When a gap cannot
 * be bridged, the sequence returns to version 0 and a snapshot is requested, which is accepted at
 * whatever number it carries. Clock values travel inside some messages and set the capture start
 * along the way. Calls from a connection other than the current one are ignored.
 */
#include "remote/RemoteClient.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteConnection.h"
#include "remote/RemoteRecordCoding.h"
#include "services/ColorExtensions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/SystemInformation.h"

#include <QHostInfo>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// An integer variant does not count, so a clock value sent as an integer is treated as absent.
bool isDouble(const QVariant& value)
{
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

bool isText(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

} // namespace

std::shared_ptr<RemoteClient> RemoteClient::create(Clock clock)
{
    // The object needs a shared owner from the start: setConnection and the gap timer hand out
    // weak_from_this, which would be empty without one.
    return std::make_shared<RemoteClient>(Made {}, std::move(clock));
}

RemoteClient::RemoteClient(Made, Clock clock)
    : m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentMSecsSinceEpoch(); }))
{
}

RemoteClient::~RemoteClient()
{
    // The timer is created without a parent, so it has to be deleted here.
    delete m_gapTimer;
}

void RemoteClient::setConnection(std::shared_ptr<RemoteConnection> connection)
{
    // The replaced connection may still report to this client; the callbacks compare the caller
    // with m_connection and drop such reports.
    m_connection = std::move(connection);
    if (m_connection)
        m_connection->setDelegate(weak_from_this());
    m_availableIPs.clear();
}

void RemoteClient::connect()
{
    if (!m_connection)
        return;
    QString name = QHostInfo::localHostName();
    if (name.isEmpty()) {
        const QVariant setting = Preferences::get(QString::fromLatin1(PreferenceIdentifier::WebHook::WebHookDeviceName), QStringLiteral("Quorlane"));
        name = isText(setting) ? setting.toString() : QStringLiteral("Quorlane");
    }
    m_connection->displayName = name;
    m_connection->deviceID = deviceIdentifier();
    // On a second connect this leaves the disconnected state, in which close() returns at once and
    // messages are not sent.
    m_connection->setStatus(RemoteConnectionStatus::connecting);
    m_connection->connect();
}

void RemoteClient::disconnect()
{
    if (m_connection)
        m_connection->close();
    // With the delegate gone, a status change that arrives later still resets the sequence but
    // posts no update.
    m_delegate = nullptr;
}

void RemoteClient::postUpdateRemoteClients() const
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::remoteUpdateRemoteClients));
}

RemoteClient::ClockPair RemoteClient::readClockPair(const QVariantMap& data)
{
    const QVariant start = data.value(QStringLiteral("captureStart"));
    const QVariant current = data.value(QStringLiteral("currentTime"));
    // Both values or nothing: an incomplete pair leaves the stored capture start untouched, and
    // the caller decides what that means.
    if (!isDouble(start) || !isDouble(current))
        return ClockPair::absent;
    const double startSeconds = start.toDouble();
    const double currentSeconds = current.toDouble();
    if (!std::isfinite(startSeconds) || !std::isfinite(currentSeconds)) {
        refuse();
        return ClockPair::refused;
    }
    // How long ago the sender's capture started, taken from this Mac's clock; transit time is ignored.
    const double localStart = startSeconds - (currentSeconds - double(now()) / 1000.0);
    // Two far-apart finite times can still differ by more than a double holds.
    if (!std::isfinite(localStart)) {
        refuse();
        return ClockPair::refused;
    }
    // Example: captureStart 100, currentTime 130 and a local clock at 1,000,000 ms give 100 - (130
    // - 1000) = 970, which is 30 seconds ago on this Mac.
    m_captureStart = localStart;
    m_timeDiff.reset();
    return ClockPair::read;
}

void RemoteClient::refuse()
{
    if (m_connection)
        m_connection->close();
}

void RemoteClient::connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload)
{
    if (connection != m_connection)
        return;
    const QVariant secret = payload.value(QStringLiteral("sharedSecret"));
    if (!isText(secret)) {
        // The error is recorded before the status is set, because the status notification takes
        // its text from the recorded description.
        connection->recordError(RemoteConnectionErrorCode::UnableToConnect,
            localizedDescription(RemoteConnectionErrorCode::UnableToConnect));
        connection->setStatus(RemoteConnectionStatus::error);
        postUpdateRemoteClients();
        return;
    }
    // Kept with the connection only; never logged.
    connection->sharedSecret = secret.toString();
    // An absent pair is accepted here. After a refused one the link is closed already, and going
    // on would set it back to connected.
    if (readClockPair(payload) == ClockPair::refused)
        return;
    QStringList addresses;
    for (const QVariant& address : payload.value(QStringLiteral("availableIPs")).toList()) {
        if (isText(address))
            addresses.append(address.toString());
    }
    m_availableIPs = addresses;
    connection->setStatus(RemoteConnectionStatus::connected);
    connection->send(RemoteConnectionAction::connected, { { QStringLiteral("connected"), true } });
    postUpdateRemoteClients();
}

void RemoteClient::connectionStatusDidChange(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status)
{
    if (connection != m_connection)
        return;
    if (status == RemoteConnectionStatus::disconnected || status == RemoteConnectionStatus::error) {
        // The next link is judged from the start: numbers 0 and 1 are applied directly and higher
        // ones wait.
        m_version = 0;
        m_futureActions.clear();
        m_gapSinceMs.reset();
    }
    if (m_delegate)
        postUpdateRemoteClients();
}

void RemoteClient::connectionDidReceiveAction(
    const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action, const QVariantMap& payload)
{
    if (connection != m_connection)
        return;
    const QVariant number = payload.value(QStringLiteral("version"));
    qint64 v = 0;
    switch (number.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        v = number.toLongLong();
        break;
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        // Compared while still unsigned: the largest 64-bit value would become -1 in the cast
        // below and pass the later range check as an old number.
        if (number.toULongLong() > quint64(maximumVersion)) {
            refuse();
            return;
        }
        v = qint64(number.toULongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float: {
        const double value = number.toDouble();
        // The limit lies below 2^53, so a double holds every whole number up to it exactly. A
        // fraction such as 3.5 closes the link.
        if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > double(maximumVersion)) {
            refuse();
            return;
        }
        v = qint64(value);
        break;
    }
    default:
        // A message without a number takes no part in the ordering and leaves the version as it
        // is.
        handleAction(action, payload);
        return;
    }
    if (v > maximumVersion || v < -maximumVersion) {
        refuse();
        return;
    }
    const qint64 d = m_version;
    // With the version at 4, messages 4 and 5 go through here, 7 is stored below and 3 is dropped.
    // A snapshot passes with any number, which is how the sequence gets over a gap.
    if (action == RemoteConnectionAction::highlights || v == d || v == d + 1) {
        m_waitingForVersionUpdate = false;
        store(v, action, payload);
        processFutureActions(v);
        return;
    }
    // The flag keeps the messages that follow from asking again before the sequence has moved.
    if (!m_waitingForVersionUpdate && d == 0)
        requestSnapshot();
    if (v < d)
        return;
    store(v, action, payload);
    if (m_futureActions.size() > maximumFutureActions) {
        restartSequence();
        return;
    }
    // While d + 1 is missing this applies nothing, but it starts the timer that watches the gap.
    processFutureActions(d + 1);
    checkGap();
}

void RemoteClient::store(qint64 version, RemoteConnectionAction action, const QVariantMap& data)
{
    // A repeated number replaces the message that waits under it. The gap time is set only when
    // none is running, so a steady flow of later messages cannot put off the timeout.
    m_futureActions[version] = { action, data };
    if (!m_gapSinceMs)
        m_gapSinceMs = now();
}

void RemoteClient::processFutureActions(std::optional<qint64> from)
{
    // A message that arrives while another is being applied stays in the map, and the loop already
    // running picks it up if its number comes next.
    if (m_busy)
        return;
    qint64 wanted = from.value_or(m_version + 1);
    while (true) {
        const auto found = m_futureActions.find(wanted);
        if (found == m_futureActions.end())
            break;
        // Taken out of the map before it runs, so the handler works on its own data whatever
        // happens to the map meanwhile.
        auto [action, data] = std::move(found->second);
        m_futureActions.erase(found);
        // For a snapshot numbered 10 with 8, 9 and 11 waiting, the version becomes 10, then 8 and
        // 9 are erased and 11 is applied next.
        m_version = wanted;
        // Numbers the snapshot already covers are stale.
        m_futureActions.erase(m_futureActions.begin(), m_futureActions.upper_bound(m_version));
        m_busy = true;
        handleAction(action, data);
        m_busy = false;
        // The action may have moved the version on (a snapshot does).
        wanted = m_version + 1;
    }
    if (m_futureActions.empty()) {
        m_gapSinceMs.reset();
        if (m_gapTimer)
            m_gapTimer->stop();
        return;
    }
    // The oldest waiting message now opens the gap.
    if (!m_gapTimer) {
        m_gapTimer = new QTimer();
        m_gapTimer->setInterval(1000);
        // The callback holds the client weakly, so a running timer does not keep it alive.
        QObject::connect(m_gapTimer, &QTimer::timeout, m_gapTimer, [weak = weak_from_this()] {
            if (const auto self = weak.lock())
                self->checkGap();
        });
    }
    if (!m_gapTimer->isActive())
        m_gapTimer->start();
}

void RemoteClient::checkGap()
{
    if (m_futureActions.empty() || !m_gapSinceMs)
        return;
    if (now() - *m_gapSinceMs >= gapTimeoutMs)
        restartSequence();
}

void RemoteClient::restartSequence()
{
    // What waited is covered by the snapshot that the sequence starts again from.
    m_futureActions.clear();
    m_gapSinceMs.reset();
    m_version = 0;
    if (m_gapTimer)
        m_gapTimer->stop();
    // At version 0 the next message may look like a new gap; the flag set by this request stops it
    // from asking a second time.
    requestSnapshot();
}

void RemoteClient::requestSnapshot()
{
    m_waitingForVersionUpdate = true;
    if (m_connection)
        m_connection->send(RemoteConnectionAction::highlights, {});
}

void RemoteClient::handleAction(RemoteConnectionAction action, const QVariantMap& data)
{
    // Without a delegate messages are still consumed and clock values still read, but no change is
    // handed on.
    RemoteClientViewDelegate* target = m_delegate.get();
    const auto highlight = [&](const char* key) {
        return ArchivedRemoteHighlight::fromVariant(data.value(QString::fromLatin1(key)));
    };
    switch (action) {
    case RemoteConnectionAction::project:
        readClockPair(data);
        return;
    case RemoteConnectionAction::highlights: {
        const QVariant list = data.value(QStringLiteral("highlights"));
        if (list.typeId() != QMetaType::QVariantList || list.toList().size() > maximumSnapshotHighlights)
            return;
        // Highlight times count from the sender's capture start, so a snapshot without a readable
        // clock pair is dropped whole.
        if (readClockPair(data) != ClockPair::read)
            return;
        std::vector<RemoteHighlight> records;
        for (const QVariant& each : list.toList()) {
            // An entry that cannot be read is left out and the rest of the snapshot is kept.
            if (auto record = ArchivedRemoteHighlight::fromVariant(each))
                records.push_back(std::move(*record));
        }
        // The sort is stable, so highlights that end at the same time keep the sender's order.
        std::stable_sort(records.begin(), records.end(),
            [](const RemoteHighlight& a, const RemoteHighlight& b) { return a.end > b.end; });
        if (target)
            target->addRemoteHighlights(std::move(records));
        return;
    }
    case RemoteConnectionAction::highlightAdd:
        if (auto record = highlight("highlight"); record && target)
            target->addRemoteHighlight(std::move(*record));
        return;
    case RemoteConnectionAction::highlightEdit: {
        auto before = highlight("highlight");
        auto after = highlight("newHighlight");
        // An edit needs both records; if one cannot be read, nothing changes.
        if (before && after && target)
            target->editRemoteHighlight(std::move(*before), std::move(*after));
        return;
    }
    case RemoteConnectionAction::highlightDelete:
        if (auto record = highlight("highlight"); record && target)
            target->deleteRemoteHighlight(std::move(*record));
        return;
    case RemoteConnectionAction::rowEdit: {
        const QVariant row = data.value(QStringLiteral("row"));
        const QVariant name = data.value(QStringLiteral("name"));
        const QVariant color = data.value(QStringLiteral("color"));
        if (!isText(row) || !isText(name) || !isText(color))
            return;
        const auto parsed = fromHex(color.toString());
        if (parsed && target)
            target->applyRemoteRowEdit(row.toString(), name.toString(), *parsed);
        return;
    }
    case RemoteConnectionAction::rowDelete: {
        const QVariant row = data.value(QStringLiteral("row"));
        if (isText(row) && target)
            target->deleteRemoteRow(row.toString());
        return;
    }
    case RemoteConnectionAction::startCapture:
    {
        const ClockPair pair = readClockPair(data);
        if (pair == ClockPair::refused)
            return;
        // A new run without clock values has an unknown start, and the start of the previous run
        // must not stand in for it.
        if (pair == ClockPair::absent)
            m_captureStart.reset();
        m_timeDiff.reset();
        if (target)
            target->startRemoteCapture();
        return;
    }
    case RemoteConnectionAction::pauseCapture:
        if (target)
            target->pauseRemoteCapture(*this);
        return;
    default:
        return;
    }
}
