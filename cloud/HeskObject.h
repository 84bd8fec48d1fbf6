#pragma once

#include "cloud/HeskOrganisation.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

// The logged-in person with the organisations the login reply carried.
class HeskObject {
public:
    // Nothing unless "_id", "firstName", "lastName" and "email" are texts and at least one organisation reads.
    static std::shared_ptr<HeskObject> fromJson(const QJsonObject& object);

    QString _id;
    QString firstName;
    QString lastName;
    QString email;
    std::vector<std::shared_ptr<HeskOrganisation>> organisations;
};
