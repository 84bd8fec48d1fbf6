#pragma once

#include <QString>
#include <QUuid>

#include <optional>

// The sharing state of a playlist with companion apps and the team service: a new identity and `none` for every
// playlist made or loaded (it is not stored with the playlist). A playlist is shared while its access level is
// not `none`. It lives beside the playlist that holds it; the cloud link, above, reads and sets it.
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
    // The level of a raw text; none for any other text.
    static std::optional<AccessLevel> accessLevelFromText(const QString& text)
    {
        for (const AccessLevel level : { AccessLevel::none, AccessLevel::readonly, AccessLevel::readwrite }) {
            if (text == SyncedPlaylist::text(level))
                return level;
        }
        return std::nullopt;
    }
};
