#pragma once

#include "platform/WeakHost.h"
#include "remote/RemoteClientViewDelegate.h"
#include "remote/RemoteConnectionAction.h"
#include "remote/RemoteConnectionDelegate.h"

#include <QDateTime>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <memory>
#include <optional>

class QTimer;
class RemoteConnection;

// A project's link to another Mac's web hook. It authenticates, confirms, and puts the sender's numbered messages
// back into order before handing each to its delegate (the project): a message one ahead (or the same number
// again) is applied, a later one waits, an older one is dropped. A gap at the start of a sequence asks the sender
// for its snapshot; so does a gap that stays open for `gapTimeoutMs` or more than `maximumFutureActions` waiting
// messages, after which the sequence starts again from the snapshot.
//
// Contract: made, used and destroyed on the main thread, where its connection calls it. It holds its delegate
// weakly (the project owns the client) and its connection strongly (the connection holds it weakly).
class RemoteClient : public RemoteConnectionDelegate, public std::enable_shared_from_this<RemoteClient> {
    struct Made { };

public:
    // Milliseconds since 1970 on this Mac.
    using Clock = std::function<qint64()>;
    static constexpr std::size_t maximumFutureActions = 1000;
    static constexpr qint64 gapTimeoutMs = 5000;
    // A larger message number closes the link: the next one after it must stay countable.
    static constexpr qint64 maximumVersion = 9'000'000'000'000'000;
    // A snapshot beyond this is refused whole.
    static constexpr qsizetype maximumSnapshotHighlights = 100'000;

    static std::shared_ptr<RemoteClient> create(Clock clock = {});
    RemoteClient(Made, Clock clock);
    ~RemoteClient() override;
    RemoteClient(const RemoteClient&) = delete;
    RemoteClient& operator=(const RemoteClient&) = delete;

    const std::shared_ptr<RemoteConnection>& connection() const { return m_connection; }
    // Becomes the connection's delegate; the announced addresses are forgotten.
    void setConnection(std::shared_ptr<RemoteConnection> connection);
    RemoteClientViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(RemoteClientViewDelegate* delegate) { m_delegate = delegate; }

    // Names the connection after this Mac (its host name, else the "WebHookDeviceName" setting, else "Quorlane")
    // with the machine's identity, and opens it. Nothing without a connection.
    void connect();
    // Closes the connection and forgets the delegate.
    void disconnect();

    qint64 version() const { return m_version; }
    bool waitingForVersionUpdate() const { return m_waitingForVersionUpdate; }
    std::size_t futureActionCount() const { return m_futureActions.size(); }
    const QStringList& availableIPs() const { return m_availableIPs; }
    // The sender's capture start on this Mac's clock, seconds since 1970.
    const std::optional<double>& captureStart() const { return m_captureStart; }
    // The offset from the sender's run to the local timeline, cached by the project for the local capture start it
    // was computed with; cleared with every new capture start of the sender.
    struct TimeDiff {
        double seconds = 0;
        qint64 localCaptureStartMs = 0;
    };
    const std::optional<TimeDiff>& timeDiff() const { return m_timeDiff; }
    void setTimeDiff(std::optional<TimeDiff> diff) { m_timeDiff = diff; }
    void clearCapture()
    {
        m_captureStart.reset();
        m_timeDiff.reset();
    }

    // Asks for the snapshot again when a gap has been open for `gapTimeoutMs`; a timer calls it every second while
    // messages wait.
    void checkGap();

    // RemoteConnectionDelegate
    void connectionDidAuthenticate(const std::shared_ptr<RemoteConnection>& connection, const QVariantMap& payload) override;
    void connectionStatusDidChange(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionStatus status) override;
    void connectionDidReceiveAction(const std::shared_ptr<RemoteConnection>& connection, RemoteConnectionAction action,
        const QVariantMap& payload) override;

    // Applies one message at once.
    void handleAction(RemoteConnectionAction action, const QVariantMap& data);

private:
    qint64 now() const { return m_clock(); }
    void store(qint64 version, RemoteConnectionAction action, const QVariantMap& data);
    void processFutureActions(std::optional<qint64> from);
    void requestSnapshot();
    void restartSequence();
    enum class ClockPair { absent, read, refused };
    // "captureStart" and "currentTime" as this Mac's capture start; a value that is not finite closes the link.
    ClockPair readClockPair(const QVariantMap& data);
    void refuse();
    void postUpdateRemoteClients() const;

    Clock m_clock;
    qint64 m_version = 0;
    bool m_waitingForVersionUpdate = false;
    bool m_busy = false;
    WeakHost<RemoteClientViewDelegate> m_delegate;
    std::map<qint64, std::pair<RemoteConnectionAction, QVariantMap>> m_futureActions;
    // When the oldest waiting message was stored.
    std::optional<qint64> m_gapSinceMs;
    QTimer* m_gapTimer = nullptr;
    std::shared_ptr<RemoteConnection> m_connection;
    QStringList m_availableIPs;
    std::optional<double> m_captureStart;
    std::optional<TimeDiff> m_timeDiff;
};
