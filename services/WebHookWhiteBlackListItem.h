#pragma once

#include <QString>

// An entry of the web hook's allow list (`white`) or deny list.
struct WebHookWhiteBlackListItem {
    qint64 id = 0; // row of the store; 0 until inserted
    QString displayName;
    QString deviceID;
    bool white = false;

    bool operator==(const WebHookWhiteBlackListItem&) const = default;
};
