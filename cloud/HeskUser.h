#pragma once

#include "cloud/HeskProjectPermissions.h"
#include "cloud/HeskSecurity.h"
#include "cloud/HeskUserGroup.h"

#include <QJsonObject>
#include <QString>

#include <memory>

// A member of an organisation.
class HeskUser : public HeskUserGroup {
public:
    // Nothing unless "_id", "firstName", "lastName" and "email" are texts.
    static std::shared_ptr<HeskUser> fromJson(const QJsonObject& object);

    QString _id;
    QString firstName;
    QString lastName;
    QString email;
    // The localised "Unknown" when the service names none.
    QString title;
    HeskSecurity security;
    // Set by the upload-project form; all off when read.
    HeskProjectPermissions projectPermissions;

    // "First Last (Title)".
    QString nameAndTitle() const;

    QString identifier() const override { return _id; }
    QString displayName() const override;
    QString detailedName() const override { return nameAndTitle(); }
};
