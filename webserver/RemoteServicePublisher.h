#pragma once

#include <QString>

#include <memory>

// Publishes one service (a name, a type such as "_Qorl._tcp." and a port) on the local network through the Avahi
// daemon, until it is stopped or destroyed. Without a daemon, or when the daemon refuses, the failure is logged
// under the owner's category and nothing else happens: the owner keeps listening. A name that another machine
// already publishes is replaced by the daemon's alternative ("name #2"). Main thread.
class RemoteServicePublisher {
public:
    explicit RemoteServicePublisher(QString logCategory);
    ~RemoteServicePublisher();
    RemoteServicePublisher(const RemoteServicePublisher&) = delete;
    RemoteServicePublisher& operator=(const RemoteServicePublisher&) = delete;

    // False when the daemon cannot be reached; the reason is logged.
    bool publish(const QString& name, const QString& type, const QString& domain, quint16 port);
    void stop();

private:
    struct Avahi;
    QString m_logCategory;
    std::unique_ptr<Avahi> m_avahi;
};
