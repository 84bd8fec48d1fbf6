#pragma once

#include "webserver/RemoteProjectHost.h"
#include "remote/RemoteFrame.h"
#include "tests/common/TestSupport.h"

#include <QHostAddress>
#include <QObject>
#include <QTcpSocket>

#include <memory>
#include <optional>
#include <vector>

namespace remoteserverpeer {

// The project a remote server publishes, as far as the server reads it.
class TestProject : public QObject, public RemoteProjectHost {
public:
    TestProject()
    {
        figures.name = QStringLiteral("Final");
        figures.document = QUuid::createUuid();
        figures.angles = { { QStringLiteral("Main"), QUuid::createUuid() } };
    }
    QObject* hostObject() override { return this; }
    RemoteProjectFigures remoteProjectFigures() const override { return figures; }
    std::shared_ptr<Angle> remoteProjectAngle(const QUuid&) const override { return nullptr; }
    bool remoteProjectIsRecording() const override { return false; }
    // No model: the messages that read one send nothing.
    const std::shared_ptr<Timeline>& timeline() const override { return noTimeline; }
    MainVideo* mainVideo() const override { return nullptr; }
    VideoPane* videoPane() const override { return nullptr; }
    bool captureMode() const override { return false; }
    std::vector<std::shared_ptr<Playlist>> remotePlaylists() const override { return {}; }
    std::shared_ptr<Highlightscheme> remoteHighlightscheme() const override { return nullptr; }
    void refreshTimeline(bool) override { }
    RemoteProjectFigures figures;
    std::shared_ptr<Timeline> noTimeline;
};

// A companion app on 127.0.0.1 (or another loopback address: a second device on the network) that speaks the
// link's frames over a plain socket, so that it can send what the product's own client never would (no identity, a
// device type).
class TestPeer {
public:
    explicit TestPeer(quint16 port, const QHostAddress& from = QHostAddress::LocalHost)
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { take(); });
        if (from != QHostAddress::LocalHost)
            socket.bind(from);
        socket.connectToHost(QHostAddress::LocalHost, port);
    }

    // A device that from now on reads nothing more: its socket takes no more off the kernel.
    void stopReading()
    {
        QObject::disconnect(&socket, &QTcpSocket::readyRead, nullptr, nullptr);
        socket.setReadBufferSize(1);
    }
    void readAgain()
    {
        socket.setReadBufferSize(0);
        QObject::connect(&socket, &QTcpSocket::readyRead, &socket, [this] { take(); });
        take();
    }

    void send(RemoteConnectionAction action, const QVariantMap& payload = {})
    {
        socket.write(RemoteFrame::encode(action, payload));
    }
    // The authenticate request of a device; entries given as none are left out.
    void authenticate(const std::optional<QString>& name, const std::optional<QString>& deviceID,
        const QVariantMap& extra = {})
    {
        QVariantMap payload = extra;
        if (name)
            payload.insert(QStringLiteral("displayName"), *name);
        if (deviceID)
            payload.insert(QStringLiteral("deviceID"), *deviceID);
        if (!payload.contains(QStringLiteral("build")))
            payload.insert(QStringLiteral("build"), qint64(5000));
        send(RemoteConnectionAction::authenticate, payload);
    }

    std::optional<QVariantMap> first(RemoteConnectionAction action) const
    {
        for (const auto& message : received) {
            if (message.action == action)
                return message.payload;
        }
        return std::nullopt;
    }
    int count(RemoteConnectionAction action) const
    {
        int found = 0;
        for (const auto& message : received)
            found += message.action == action;
        return found;
    }
    bool waitFor(RemoteConnectionAction action) { return waitUntil([&] { return first(action).has_value(); }); }
    // The latest message of that action.
    std::optional<QVariantMap> last(RemoteConnectionAction action) const
    {
        for (auto message = received.rbegin(); message != received.rend(); ++message) {
            if (message->action == action)
                return message->payload;
        }
        return std::nullopt;
    }
    bool closed() const { return socket.state() == QAbstractSocket::UnconnectedState; }
    bool waitUntilClosed() { return waitUntil([&] { return closed(); }); }

    QTcpSocket socket;
    RemoteFrameReader reader;
    std::vector<RemoteMessage> received;

private:
    void take()
    {
        for (auto& result : reader.append(socket.readAll())) {
            if (result.message)
                received.push_back(std::move(*result.message));
        }
    }
};

} // namespace remoteserverpeer
