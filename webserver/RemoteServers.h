#pragma once

#include <QString>
#include <QUuid>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class Angle;
// What the web server needs of a remote server whose companion apps it serves. The remote server implements it;
// the web server reads it on the main thread only, when the server registers or says that it changed.
class WebServerRemoteServer {
public:
    virtual ~WebServerRemoteServer() = default;
    // The project's uuid; null once its document is gone.
    virtual QUuid projectUuid() const = 0;
    // The project's angles in their order.
    virtual std::vector<QUuid> angleUuids() const = 0;
    // The shared secrets of the connected clients that were accepted, in their order; a copy.
    virtual std::vector<QString> acceptedSecrets() const = 0;
    // Main thread, for the recorded highlights: the project's angle with `uuid` (none when it has no such angle),
    // and whether its main video is recording (a growing recording is compiled with retries).
    virtual std::shared_ptr<Angle> projectAngle(const QUuid& uuid) const = 0;
    virtual bool isRecording() const = 0;
};

// A copy of one registered server, read by the connections' threads.
struct RemoteServerEntry {
    const WebServerRemoteServer* server = nullptr;
    QUuid project;
    std::vector<QUuid> angles;
    std::vector<QString> secrets;
};

// The registered remote servers in their order of registration. Changed on the main thread, which copies what it
// reads from each server; any thread takes the current list as a whole.
class RemoteServers {
public:
    using List = std::vector<std::shared_ptr<const RemoteServerEntry>>;

    // Appends `server` (once), or copies it again when it is registered.
    void add(const std::shared_ptr<WebServerRemoteServer>& server);
    void refresh(const WebServerRemoteServer& server);
    // The removed entry, none when `server` was not registered.
    std::shared_ptr<const RemoteServerEntry> remove(const WebServerRemoteServer& server);
    void clear();
    std::shared_ptr<const List> list() const;
    bool isEmpty() const;

    // The first server, in registration order, with a client holding `secret`; an empty secret matches none. The
    // comparison takes the same time wherever the texts differ.
    static std::shared_ptr<const RemoteServerEntry> matching(const List& servers, const QString& secret);

private:
    mutable std::mutex m_lock;
    std::shared_ptr<const List> m_list = std::make_shared<List>();
};
