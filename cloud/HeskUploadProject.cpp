/*
 * Builds the JSON parts of a project upload and rewrites users' permission switches from a group.
 * permissionColumns() ties each table column to a switch field and to the right it needs, and
 * applyGroup() walks that table to change the users' own projectPermissions. security() reads the
 * same shared fields, so a group shows up in the JSON only if it was applied before security() is
 * called. timeline() and playlists() keep no state between calls.
 */
#include "cloud/HeskUploadProject.h"

#include "cloud/HeskGroup.h"
#include "cloud/HeskSecurity.h"
#include "cloud/HeskUser.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "services/FileVersionHeader.h"
#include "timeline/TimelineJsonFile.h"

#include <algorithm>

namespace HeskProjectUpload {

const std::array<PermissionColumn, 9>& permissionColumns()
{
    using S = HeskPermissionSwitches;
    static const std::array<PermissionColumn, 9> columns { {
        { "HeskPermissionRead", &S::read, Family::read },
        { "HeskPermissionEdit", &S::edit, Family::edit },
        { "HeskPermissionRemove", &S::remove, Family::remove },
        { "HeskPermissionPlaylists", &S::playlists, Family::edit },
        { "HeskPermissionPlaylistsSelf", &S::playlistsSelf, Family::read },
        { "HeskPermissionShare", &S::share, Family::edit },
        { "HeskPermissionSharePlaylists", &S::sharePlaylists, Family::edit },
        { "HeskPermissionSharePlaylistsSelf", &S::sharePlaylistsSelf, Family::read },
        { "HeskPermissionDownload", &S::download, Family::read },
    } };
    return columns;
}

bool grants(const HeskSecurity& security, Family family)
{
    // Indexed by the enum's value, so this order has to match the order of Family.
    static const QString names[] = { QStringLiteral("read"), QStringLiteral("edit"), QStringLiteral("remove") };
    return security.hasPermission(QStringLiteral("projects"), names[int(family)]);
}

QJsonObject security(const std::vector<std::shared_ptr<HeskUser>>& users)
{
    QJsonObject members;
    for (const auto& user : users) {
        // A user with only other switches on, such as download or remove, is left out altogether.
        if (user->projectPermissions.read || user->projectPermissions.edit)
            members.insert(user->_id, user->projectPermissions.dictionary());
    }
    return members;
}

bool applyGroup(const HeskGroup& group, const std::vector<std::shared_ptr<HeskUser>>& users, bool takeBack)
{
    if (!group.permissions)
        return false;
    std::vector<std::shared_ptr<HeskUser>> members;
    std::copy_if(users.begin(), users.end(), std::back_inserter(members),
        [&](const auto& user) { return group.users.contains(user->_id); });
    if (members.empty())
        return false;
    for (const auto& member : members) {
        for (const PermissionColumn& column : permissionColumns()) {
            if (!grants(member->security, column.family))
                continue;
            bool& own = member->projectPermissions.*column.field;
            const bool given = *group.permissions.*column.field;
            // Applying copies off switches too, while taking back clears only what the group has
            // on. With a group of read on and edit off, applying turns a member's edit off; taking
            // back turns read off and leaves edit as it was.
            if (!takeBack)
                own = given;
            else if (given)
                own = false;
        }
    }
    // True means that a listed member was found, even if no right allowed a change.
    return true;
}

QJsonObject timeline(Timeline& timeline)
{
    return TimelineJsonFile::exportJSON(timeline, false, true);
}

QJsonArray playlists(const std::vector<std::shared_ptr<Playlist>>& playlists)
{
    QJsonArray records;
    for (const auto& playlist : playlists) {
        std::vector<std::shared_ptr<PlaylistHighlight>> items;
        flattenPlaylistItems(playlist->highlights(), false, items);
        QJsonArray highlights;
        for (const auto& item : items) {
            if (item->type == PlaylistHighlightItemType::Highlight)
                highlights.append(item->jsonObject(true, false));
        }
        records.append(QJsonObject {
            { "name", playlist->name() }, { "highlights", highlights }, { "version", fileVersionHeader() } });
    }
    return records;
}

} // namespace HeskProjectUpload
