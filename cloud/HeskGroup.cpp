/*
 * Builds a group from its JSON record. The three required texts decide whether there is a group at
 * all; members and permissions are optional and leave their fields empty when they do not read.
 */
#include "cloud/HeskGroup.h"

#include "cloud/HeskJson.h"

#include <QJsonArray>

namespace {

QStringList heskMemberIds(const QJsonValue& member)
{
    QStringList ids;
    if (!member.isArray())
        return ids;
    for (const QJsonValue& element : member.toArray()) {
        // One element of another kind voids the whole list: ["a", 1, "b"] gives no members, not
        // two.
        if (!element.isString())
            return {};
        ids.append(element.toString());
    }
    return ids;
}

} // namespace

std::shared_ptr<HeskGroup> HeskGroup::fromJson(const QJsonObject& object)
{
    auto group = std::make_shared<HeskGroup>();
    if (!HeskJson::requiredTexts(
            object, { { "_id", &group->_id }, { "name", &group->name }, { "type", &group->type } }))
        return nullptr;
    group->users = heskMemberIds(object.value(QStringLiteral("users")));
    if (const auto permissions = HeskJson::object(object, QStringLiteral("permissions")))
        group->permissions = HeskGroupPermissions::fromJson(*permissions);
    return group;
}
