#pragma once

#include <QJsonObject>
#include <QString>

#include <array>

// The nine switches of what a member or group may do with a shared project, in the service's order.
struct HeskPermissionSwitches {
    bool read = false;
    bool edit = false;
    bool remove = false;
    bool share = false;
    bool download = false;
    bool playlists = false;
    bool playlistsSelf = false;
    bool sharePlaylists = false;
    bool sharePlaylistsSelf = false;

    // Each switch's JSON key; two differ from the field names ("playlistsShare", "playlistsShareSelf").
    static const std::array<QString, 9>& keys();

    // Every switch read from `object` (missing or unreadable is off).
    void readFrom(const QJsonObject& object);
    // The nine keys, each with its switch.
    QJsonObject dictionary() const;

protected:
    std::array<bool*, 9> fields();
    std::array<const bool*, 9> fields() const;
};
