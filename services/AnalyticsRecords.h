#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <concepts>
#include <optional>
#include <variant>

// The records of usage analytics and their keyed JSON form: members named as the fields, times as seconds since
// 1970 with fractions, counts as integers, an absent value left out (never null). Reading needs every member but
// "endDate" and a known "type".

enum class AnalyticsLogType { appInfo, sessionInfo, button };
QString rawValue(AnalyticsLogType type);
std::optional<AnalyticsLogType> analyticsLogTypeFromRawValue(const QString& text);

// Facts of one run of the application, built once.
struct AnalyticsAppInfo {
    QString id;
    AnalyticsLogType type = AnalyticsLogType::appInfo;
    QString deviceId;
    QString appName;
    QString appVersion;
    QString systemVersion;
    double startDate = 0;
    QString languageCode;
    QString regionCode;
    QString skin;

    // This run's facts, now.
    static AnalyticsAppInfo current();
    QJsonObject encode() const;
    static std::optional<AnalyticsAppInfo> decode(const QJsonObject& object);
};

// One usage session; open while `endDate` is absent.
struct AnalyticsSessionInfo {
    QString id;
    AnalyticsLogType type = AnalyticsLogType::sessionInfo;
    double startDate = 0;
    std::optional<double> endDate;
    double lastChanged = 0;

    QJsonObject encode() const;
    static std::optional<AnalyticsSessionInfo> decode(const QJsonObject& object);
};

// A counted event.
struct AnalyticsLoggingInfo {
    QString name;
    AnalyticsLogType type = AnalyticsLogType::button;
    qint64 count = 1;

    QJsonObject encode() const;
    static std::optional<AnalyticsLoggingInfo> decode(const QJsonObject& object);
};

// A counted activity with its accumulated seconds; `date`, the start of the interval open now, is never written.
struct AnalyticsLoggingInfoWithDuration {
    QString name;
    AnalyticsLogType type = AnalyticsLogType::button;
    qint64 count = 1;
    double duration = 0;
    std::optional<double> date;

    QJsonObject encode() const;
    static std::optional<AnalyticsLoggingInfoWithDuration> decode(const QJsonObject& object);
};

// What the manager keeps per key; kinds are told apart by the alternative held.
using AnalyticsRecord = std::variant<AnalyticsSessionInfo, AnalyticsLoggingInfo, AnalyticsLoggingInfoWithDuration>;

template <typename Record>
concept AnalyticsJsonProtocol = requires(const Record& record, const QJsonObject& object)
{
    {
        record.encode()
        } -> std::same_as<QJsonObject>;
    {
        Record::decode(object)
        } -> std::same_as<std::optional<Record>>;
};

// The record's JSON object; an empty object when it cannot be encoded.
template <AnalyticsJsonProtocol Record> QJsonObject jsonObjectDictionary(const Record& record)
{
    return record.encode();
}
QJsonObject jsonObjectDictionary(const AnalyticsRecord& record);

// The upload body: {"sessions":[ then the files' texts joined by "," then ]}, nothing added or removed.
QByteArray analyticsSessionsBody(const QList<QByteArray>& sessionTexts);

// The current time as seconds since 1970 with fraction.
double analyticsNow();
