#pragma once

#include <QString>
#include <QStringList>

// An entry of the web hook's allow list (`white`) or deny list.
struct WebHookWhiteBlackListItem {
    qint64 id = 0; // row of the store; 0 until inserted
    QString displayName;
    QString deviceID;
    bool white = false;
    // The IP addresses the device was accepted from; an allow-list entry admits unasked only from these. Empty for
    // an entry from before addresses were kept: the analyst is asked once more.
    QStringList acceptedAddresses;

    bool operator==(const WebHookWhiteBlackListItem&) const = default;
};
