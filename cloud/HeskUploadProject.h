#pragma once

#include "cloud/HeskUploadRow.h"

#include <QJsonArray>
#include <QJsonObject>

#include <array>
#include <memory>
#include <vector>

class HeskGroup;
class HeskUser;
class Playlist;
class Timeline;
struct HeskPermissionSwitches;
struct HeskSecurity;

// What the project upload sends: the video of the project's current layout, its timeline and its playlists.
struct HeskUploadProject {
    HeskUploadVideo video;
    std::shared_ptr<Timeline> timeline;
    std::vector<std::shared_ptr<Playlist>> playlists;
};

// The pieces of a project upload's meta and the permission rules of its form. Main thread.
namespace HeskProjectUpload {

// The right of a member's "projects" rights that a permission switch needs.
enum class Family { read, edit, remove };
struct PermissionColumn {
    const char* identifier; // the permission table's column
    bool HeskPermissionSwitches::*field;
    Family family;
};
// The nine columns in the table's order.
const std::array<PermissionColumn, 9>& permissionColumns();
// Whether the member's rights in "projects" allow the family's switches.
bool grants(const HeskSecurity& security, Family family);

// The "security" member: each user whose read or edit switch is on, by "_id", with the nine switches.
QJsonObject security(const std::vector<std::shared_ptr<HeskUser>>& users);
// The group's switches applied to (or, with `takeBack`, the switches it has on taken from) the members among
// `users`, family by family as each member's rights allow. False when the group has no switches or no member is
// listed: nothing changes.
bool applyGroup(const HeskGroup& group, const std::vector<std::shared_ptr<HeskUser>>& users, bool takeBack);

// "timeline": every row, empty ones included, without still frames and drawings.
QJsonObject timeline(Timeline& timeline);
// "playlists": per playlist its name, its highlight items (headers, images and title slides left out) without
// presentation settings, and the version header.
QJsonArray playlists(const std::vector<std::shared_ptr<Playlist>>& playlists);

} // namespace HeskProjectUpload
