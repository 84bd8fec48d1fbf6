/*
 * Builds the person behind a login in two gates, the required texts first and the organisations
 * second.
 */
#include "cloud/HeskObject.h"

#include "cloud/HeskJson.h"

std::shared_ptr<HeskObject> HeskObject::fromJson(const QJsonObject& object)
{
    auto person = std::make_shared<HeskObject>();
    if (!HeskJson::requiredTexts(object,
            { { "_id", &person->_id }, { "firstName", &person->firstName }, { "lastName", &person->lastName },
                { "email", &person->email } }))
        return nullptr;
    person->organisations = HeskJson::list(object, QStringLiteral("organisations"), &HeskOrganisation::fromJson);
    // The list has already dropped records that do not read, so an array of broken ones ends here
    // too.
    if (person->organisations.empty())
        return nullptr;
    return person;
}
