#include "services/StillFrameTimeRange.h"

#include "services/VariantExtensions.h"

QVariantMap StillFrameTimeRange::dictionary() const
{
    return jsonObject().toVariantMap();
}

QJsonObject StillFrameTimeRange::jsonObject() const
{
    QJsonObject result { { QLatin1String("start"), start.seconds() }, { QLatin1String("duration"), duration.seconds() } };
    if (uuid)
        result.insert(QLatin1String("uuid"), uuid->toString(QUuid::WithoutBraces).toUpper());
    return result;
}

std::shared_ptr<StillFrameTimeRange> StillFrameTimeRange::fromDictionary(
    const QVariantMap& dictionary, const QUrl& projectUrl)
{
    const QVariant start = dictionary.value(QStringLiteral("start"));
    const QVariant duration = dictionary.value(QStringLiteral("duration"));
    if (!isNumberValue(start) || !isNumberValue(duration))
        return nullptr;
    auto frame = std::make_shared<StillFrameTimeRange>();
    frame->start = MediaTime::fromSeconds(start.toDouble(), timescale);
    frame->duration = MediaTime::fromSeconds(duration.toDouble(), timescale);
    const QVariant uuid = dictionary.value(QStringLiteral("uuid"));
    if (isStringValue(uuid)) {
        const QUuid parsed(uuid.toString());
        if (!parsed.isNull())
            frame->uuid = parsed;
    }
    frame->url = projectUrl;
    return frame;
}
