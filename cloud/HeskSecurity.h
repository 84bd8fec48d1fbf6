#pragma once

#include <QJsonObject>
#include <QString>

// A member's rights as the service sent them: right group name -> object of right name -> Boolean.
struct HeskSecurity {
    QJsonObject permissions;

    // False unless the group is an object whose every value is a Boolean (or exactly 0 or 1) and the right is
    // among them and true: one value of another kind voids the whole group.
    bool hasPermission(const QString& group, const QString& right) const;
};
