/*
 * Reads and writes the switches by walking two parallel arrays, JSON keys and pointers to the
 * fields, with one index.
 */
#include "cloud/HeskPermissionSwitches.h"

#include "cloud/HeskJson.h"

const std::array<QString, 9>& HeskPermissionSwitches::keys()
{
    // Position alone ties a key to its switch: index 7 is "playlistsShare" here and sharePlaylists
    // in both fields() lists, so a change of order must be made in all three.
    static const std::array<QString, 9> names { QStringLiteral("read"), QStringLiteral("edit"),
        QStringLiteral("remove"), QStringLiteral("share"), QStringLiteral("download"), QStringLiteral("playlists"),
        QStringLiteral("playlistsSelf"), QStringLiteral("playlistsShare"), QStringLiteral("playlistsShareSelf") };
    return names;
}

std::array<bool*, 9> HeskPermissionSwitches::fields()
{
    return { &read, &edit, &remove, &share, &download, &playlists, &playlistsSelf, &sharePlaylists,
        &sharePlaylistsSelf };
}

std::array<const bool*, 9> HeskPermissionSwitches::fields() const
{
    return { &read, &edit, &remove, &share, &download, &playlists, &playlistsSelf, &sharePlaylists,
        &sharePlaylistsSelf };
}

void HeskPermissionSwitches::readFrom(const QJsonObject& object)
{
    const std::array<bool*, 9> switches = fields();
    // Each switch is assigned, so one that was on goes off when its key is missing.
    for (std::size_t index = 0; index < switches.size(); ++index)
        *switches[index] = HeskJson::boolean(object, keys()[index]);
}

QJsonObject HeskPermissionSwitches::dictionary() const
{
    QJsonObject object;
    const std::array<const bool*, 9> switches = fields();
    for (std::size_t index = 0; index < switches.size(); ++index)
        object.insert(keys()[index], *switches[index]);
    return object;
}
