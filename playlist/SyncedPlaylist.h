#pragma once

#include <QString>
#include <QUuid>

// The sharing state of a playlist with companion apps and the team service. A playlist is shared while its
// access level is not `none`.
struct SyncedPlaylist {
    enum class AccessLevel { none, readonly, readwrite };

    QUuid uuid = QUuid::createUuid();
    AccessLevel accessLevel = AccessLevel::none;

    bool isShared() const { return accessLevel != AccessLevel::none; }
    // "none", "readonly", "readwrite".
    static QString text(AccessLevel level)
    {
        switch (level) {
        case AccessLevel::readonly:
            return QStringLiteral("readonly");
        case AccessLevel::readwrite:
            return QStringLiteral("readwrite");
        case AccessLevel::none:
            break;
        }
        return QStringLiteral("none");
    }
};
