#include "services/AnalyticsRecords.h"

#include "services/Appearance.h"
#include "services/Bundle.h"
#include "services/SystemInformation.h"

#include <QDateTime>
#include <QJsonValue>
#include <QUuid>

#include <array>

namespace {

constexpr std::array<const char*, 3> analyticsTypeNames { "appInfo", "sessionInfo", "button" };

QString analyticsUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// Reading: every named member present with the right JSON type.
bool analyticsHasStrings(const QJsonObject& object, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!object.value(QLatin1String(name)).isString())
            return false;
    }
    return true;
}

bool analyticsHasNumbers(const QJsonObject& object, std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (!object.value(QLatin1String(name)).isDouble())
            return false;
    }
    return true;
}

std::optional<AnalyticsLogType> analyticsTypeOf(const QJsonObject& object)
{
    return analyticsLogTypeFromRawValue(object.value(QLatin1String("type")).toString());
}

// A count is an integer: 2.5 is no count.
std::optional<qint64> analyticsCountOf(const QJsonObject& object)
{
    const QJsonValue value = object.value(QLatin1String("count"));
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != double(qint64(number)))
        return std::nullopt;
    return qint64(number);
}

} // namespace

QString rawValue(AnalyticsLogType type)
{
    return QString::fromLatin1(analyticsTypeNames[std::size_t(type)]);
}

std::optional<AnalyticsLogType> analyticsLogTypeFromRawValue(const QString& text)
{
    for (std::size_t index = 0; index < analyticsTypeNames.size(); ++index) {
        if (text == QLatin1String(analyticsTypeNames[index]))
            return AnalyticsLogType(index);
    }
    return std::nullopt;
}

double analyticsNow()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

AnalyticsAppInfo AnalyticsAppInfo::current()
{
    AnalyticsAppInfo info;
    info.id = analyticsUuid();
    info.deviceId = deviceIdentifier();
    info.appName = Bundle::main().displayName();
    info.appVersion = appVersionString();
    info.systemVersion = osVersionString();
    info.startDate = analyticsNow();
    info.languageCode = ::languageCode();
    info.regionCode = ::regionCode();
    info.skin
        = Appearance::shared().skin() == Appearance::Skin::dark ? QStringLiteral("Dark") : QStringLiteral("Light");
    return info;
}

QJsonObject AnalyticsAppInfo::encode() const
{
    return { { QStringLiteral("id"), id }, { QStringLiteral("type"), rawValue(type) },
        { QStringLiteral("deviceId"), deviceId }, { QStringLiteral("appName"), appName },
        { QStringLiteral("appVersion"), appVersion }, { QStringLiteral("systemVersion"), systemVersion },
        { QStringLiteral("startDate"), startDate }, { QStringLiteral("languageCode"), languageCode },
        { QStringLiteral("regionCode"), regionCode }, { QStringLiteral("skin"), skin } };
}

std::optional<AnalyticsAppInfo> AnalyticsAppInfo::decode(const QJsonObject& object)
{
    const auto type = analyticsTypeOf(object);
    if (!type
        || !analyticsHasStrings(object,
            { "id", "deviceId", "appName", "appVersion", "systemVersion", "languageCode", "regionCode", "skin" })
        || !analyticsHasNumbers(object, { "startDate" }))
        return std::nullopt;
    auto text = [&object](const char* name) { return object.value(QLatin1String(name)).toString(); };
    AnalyticsAppInfo info;
    info.id = text("id");
    info.type = *type;
    info.deviceId = text("deviceId");
    info.appName = text("appName");
    info.appVersion = text("appVersion");
    info.systemVersion = text("systemVersion");
    info.startDate = object.value(QLatin1String("startDate")).toDouble();
    info.languageCode = text("languageCode");
    info.regionCode = text("regionCode");
    info.skin = text("skin");
    return info;
}

QJsonObject AnalyticsSessionInfo::encode() const
{
    QJsonObject object { { QStringLiteral("id"), id }, { QStringLiteral("type"), rawValue(type) },
        { QStringLiteral("startDate"), startDate }, { QStringLiteral("lastChanged"), lastChanged } };
    if (endDate)
        object.insert(QStringLiteral("endDate"), *endDate);
    return object;
}

std::optional<AnalyticsSessionInfo> AnalyticsSessionInfo::decode(const QJsonObject& object)
{
    const auto type = analyticsTypeOf(object);
    if (!type || !analyticsHasStrings(object, { "id" }) || !analyticsHasNumbers(object, { "startDate", "lastChanged" }))
        return std::nullopt;
    AnalyticsSessionInfo info;
    info.id = object.value(QLatin1String("id")).toString();
    info.type = *type;
    info.startDate = object.value(QLatin1String("startDate")).toDouble();
    info.lastChanged = object.value(QLatin1String("lastChanged")).toDouble();
    if (object.contains(QLatin1String("endDate"))) {
        if (!object.value(QLatin1String("endDate")).isDouble())
            return std::nullopt;
        info.endDate = object.value(QLatin1String("endDate")).toDouble();
    }
    return info;
}

QJsonObject AnalyticsLoggingInfo::encode() const
{
    return { { QStringLiteral("name"), name }, { QStringLiteral("type"), rawValue(type) },
        { QStringLiteral("count"), count } };
}

std::optional<AnalyticsLoggingInfo> AnalyticsLoggingInfo::decode(const QJsonObject& object)
{
    const auto type = analyticsTypeOf(object);
    const auto count = analyticsCountOf(object);
    if (!type || !count || !analyticsHasStrings(object, { "name" }))
        return std::nullopt;
    return AnalyticsLoggingInfo { object.value(QLatin1String("name")).toString(), *type, *count };
}

QJsonObject AnalyticsLoggingInfoWithDuration::encode() const
{
    return { { QStringLiteral("name"), name }, { QStringLiteral("type"), rawValue(type) },
        { QStringLiteral("count"), count }, { QStringLiteral("duration"), duration } };
}

std::optional<AnalyticsLoggingInfoWithDuration> AnalyticsLoggingInfoWithDuration::decode(const QJsonObject& object)
{
    const auto type = analyticsTypeOf(object);
    const auto count = analyticsCountOf(object);
    if (!type || !count || !analyticsHasStrings(object, { "name" }) || !analyticsHasNumbers(object, { "duration" }))
        return std::nullopt;
    return AnalyticsLoggingInfoWithDuration { object.value(QLatin1String("name")).toString(), *type, *count,
        object.value(QLatin1String("duration")).toDouble(), std::nullopt };
}

QJsonObject jsonObjectDictionary(const AnalyticsRecord& record)
{
    return std::visit([](const auto& held) { return jsonObjectDictionary(held); }, record);
}

QByteArray analyticsSessionsBody(const QList<QByteArray>& sessionTexts)
{
    QByteArray body("{\"sessions\":[");
    for (qsizetype index = 0; index < sessionTexts.size(); ++index) {
        if (index > 0)
            body += ',';
        body += sessionTexts[index];
    }
    body += "]}";
    return body;
}
