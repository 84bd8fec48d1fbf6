#pragma once

#include <QString>

// An entry of the remote link's allow list (`white`) or deny list.
struct RemoteServerWhiteBlackListItem {
    qint64 id = 0; // row of the store; 0 until inserted
    QString displayName;
    QString deviceID;
    QString securityRaw;
    bool white = false;

    bool operator==(const RemoteServerWhiteBlackListItem&) const = default;
};
