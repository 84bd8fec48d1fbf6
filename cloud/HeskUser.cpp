#include "cloud/HeskUser.h"

#include "cloud/HeskJson.h"
#include "services/LocalizedString.h"

std::shared_ptr<HeskUser> HeskUser::fromJson(const QJsonObject& object)
{
    auto user = std::make_shared<HeskUser>();
    if (!HeskJson::requiredTexts(object,
            { { "_id", &user->_id }, { "firstName", &user->firstName }, { "lastName", &user->lastName },
                { "email", &user->email } }))
        return nullptr;
    user->title = HeskJson::text(object, QStringLiteral("title"))
                      .value_or(localizedString("Unknown", "Title of a team member who has none"));
    user->security.permissions = HeskJson::object(object, QStringLiteral("security")).value_or(QJsonObject());
    return user;
}

QString HeskUser::displayName() const
{
    return firstName + QLatin1Char(' ') + lastName;
}

QString HeskUser::nameAndTitle() const
{
    return displayName() + QStringLiteral(" (") + title + QLatin1Char(')');
}
