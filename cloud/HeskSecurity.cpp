/*
 * Answers whether a member holds a right, refusing when the group is missing or not fully
 * readable.
 */
#include "cloud/HeskSecurity.h"

#include "cloud/HeskJson.h"

bool HeskSecurity::hasPermission(const QString& group, const QString& right) const
{
    const QJsonValue rights = permissions.value(group);
    if (!rights.isObject())
        return false;
    const QJsonObject object = rights.toObject();
    // Checked before the right itself: {"read": true, "edit": "yes"} refuses "read" too.
    for (auto entry = object.constBegin(); entry != object.constEnd(); ++entry) {
        if (!HeskJson::booleanValue(entry.value()))
            return false;
    }
    return HeskJson::boolean(object, right);
}
