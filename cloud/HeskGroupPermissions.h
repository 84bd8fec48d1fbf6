#pragma once

#include "cloud/HeskPermissionSwitches.h"

// A group's switches as the service sends them under "permissions".
struct HeskGroupPermissions : HeskPermissionSwitches {
    static HeskGroupPermissions fromJson(const QJsonObject& object)
    {
        HeskGroupPermissions permissions;
        permissions.readFrom(object);
        return permissions;
    }
};
