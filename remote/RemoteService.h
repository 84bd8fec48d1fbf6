#pragma once

#include <QString>

// A network service as service discovery resolved it: its published name ("host|project" for the link's servers)
// and where it listens.
struct RemoteService {
    QString name;
    QString host;
    quint16 port = 0;

    bool operator==(const RemoteService& other) const = default;
};
