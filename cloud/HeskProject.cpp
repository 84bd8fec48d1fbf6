/*
 * Builds a project record for the browser and offers its fields by name for sorting. Only the
 * identifier and name are required; an unreadable owner or date gets a stand-by value and the
 * project is kept.
 */
#include "cloud/HeskProject.h"

#include "cloud/HeskJson.h"

#include <QTimeZone>

#include <cmath>

namespace {

QString heskOwnerName(const QJsonValue& member)
{
    const QString unknown = QStringLiteral("Unknown");
    if (!member.isObject())
        return unknown;
    const QJsonObject owner = member.toObject();
    // One member that is not a text, such as a numeric identifier, makes the owner "Unknown" even
    // when both names are there.
    for (auto entry = owner.constBegin(); entry != owner.constEnd(); ++entry) {
        if (!entry.value().isString())
            return unknown;
    }
    QString firstName;
    QString lastName;
    if (!HeskJson::requiredTexts(owner, { { "firstName", &firstName }, { "lastName", &lastName } }))
        return unknown;
    return firstName + QLatin1Char(' ') + lastName;
}

// Dates beyond what a calendar can show are taken as absent rather than wrapped.
std::optional<QDateTime> heskDateOf(const QJsonObject& log, const QString& key)
{
    const auto milliseconds = HeskJson::number(log, key);
    constexpr double limit = 8.64e15; // 100 million days either side of 1970
    // The range test also keeps the rounding below within 64 bits, and runs first because
    // converting an oversized double has no dependable result.
    if (!milliseconds || !std::isfinite(*milliseconds) || std::abs(*milliseconds) > limit)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(std::llround(*milliseconds), QTimeZone::utc());
}

} // namespace

std::shared_ptr<HeskProject> HeskProject::fromJson(const QJsonObject& object)
{
    // The constructor is private, which std::make_shared could not reach.
    std::shared_ptr<HeskProject> project(new HeskProject);
    if (!HeskJson::requiredTexts(object, { { "_id", &project->_id }, { "name", &project->name } }))
        return nullptr;
    project->owner = heskOwnerName(object.value(QStringLiteral("owner")));
    if (const auto log = HeskJson::object(object, QStringLiteral("log"))) {
        project->createdOn = heskDateOf(*log, QStringLiteral("createdOn"));
        project->changedOn = heskDateOf(*log, QStringLiteral("changedOn"));
    }
    return project;
}

// The names are matched by hand, so a new sortable field needs its own branch here.
QVariant HeskProject::valueForKey(const QString& key) const
{
    if (key == QLatin1String("_id"))
        return _id;
    if (key == QLatin1String("name"))
        return name;
    if (key == QLatin1String("owner"))
        return owner;
    // An absent date becomes an invalid value, which a sort can tell from a real one.
    if (key == QLatin1String("createdOn"))
        return createdOn ? QVariant(*createdOn) : QVariant();
    if (key == QLatin1String("changedOn"))
        return changedOn ? QVariant(*changedOn) : QVariant();
    if (key == QLatin1String("selected"))
        return selected;
    return {};
}
