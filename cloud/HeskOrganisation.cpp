/*
 * Reads an organisation and, through each record type's own fromJson, the lists below it. Only the
 * identifier and the name can make it fail: an unreadable right stays off, and a broken list
 * record is left out without touching its neighbours.
 */
#include "cloud/HeskOrganisation.h"

std::shared_ptr<HeskOrganisation> HeskOrganisation::fromJson(const QJsonObject& object)
{
    auto organisation = std::make_shared<HeskOrganisation>();
    if (!HeskJson::requiredTexts(object, { { "_id", &organisation->_id }, { "name", &organisation->name } }))
        return nullptr;
    organisation->analyser = HeskJson::boolean(object, QStringLiteral("analyser"));
    organisation->exchange = HeskJson::boolean(object, QStringLiteral("exchange"));
    organisation->download = HeskJson::boolean(object, QStringLiteral("download"));
    organisation->upload = HeskJson::boolean(object, QStringLiteral("upload"));
    // A missing list and an empty one look alike afterwards.
    organisation->users = HeskJson::list(object, QStringLiteral("users"), &HeskUser::fromJson);
    organisation->projects = HeskJson::list(object, QStringLiteral("projects"), &HeskProject::fromJson);
    organisation->folders = HeskJson::list(object, QStringLiteral("folders"), &HeskFolder::fromJson);
    organisation->groups = HeskJson::list(object, QStringLiteral("groups"), &HeskGroup::fromJson);
    return organisation;
}
