#pragma once

#include "cloud/HeskGroupPermissions.h"
#include "cloud/HeskUserGroup.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A group of an organisation.
class HeskGroup : public HeskUserGroup {
public:
    // Nothing unless "_id", "name" and "type" are texts.
    static std::shared_ptr<HeskGroup> fromJson(const QJsonObject& object);

    QString _id;
    QString name;
    // Kept as the service sent it.
    QString type;
    // Member identifiers; empty when "users" is missing or holds anything but texts.
    QStringList users;
    // Absent when "permissions" is not an object.
    std::optional<HeskGroupPermissions> permissions;

    QString identifier() const override { return _id; }
    QString displayName() const override { return name; }
    QString detailedName() const override { return name; }
};
