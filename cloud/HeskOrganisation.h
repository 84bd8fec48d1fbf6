#pragma once

#include "cloud/HeskFolder.h"
#include "cloud/HeskGroup.h"
#include "cloud/HeskProject.h"
#include "cloud/HeskUser.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <vector>

// An organisation of the logged-in person, with its rights, members, groups, projects and folders.
class HeskOrganisation {
public:
    // Nothing unless "_id" and "name" are texts.
    static std::shared_ptr<HeskOrganisation> fromJson(const QJsonObject& object);

    QString _id;
    QString name;
    std::vector<std::shared_ptr<HeskUser>> users;
    std::vector<std::shared_ptr<HeskGroup>> groups;
    bool analyser = false;
    bool exchange = false;
    bool download = false;
    bool upload = false;
    std::vector<std::shared_ptr<HeskProject>> projects;
    std::vector<std::shared_ptr<HeskFolder>> folders;

    // The pop-up tag of the organisation and the value of "HeskDefaultOrganisationId".
    qint64 number() const { return HeskJson::number(_id); }

    // Which forms offer the organisation.
    bool offeredForDownload() const { return analyser && download; }
    bool offeredForProjectUpload() const { return analyser && upload; }
    bool offeredForVideoUpload() const { return exchange || (analyser && upload); }
};
