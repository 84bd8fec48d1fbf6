/*
 * Holds a frame's time range, converts it to and from JSON and loads its picture on demand. The
 * dictionary functions go through the JSON ones, so the key rules live in one place. fromJson uses
 * the constructor that derives url, and image() later reads that file and caches the result. The
 * lock covers the cached picture only, not the public fields, and changing uuid later does not
 * update url.
 */
#include "services/StillFrameTimeRange.h"

#include "platform/UuidText.h"
#include "services/PackageFiles.h"

#include <QDir>

StillFrameTimeRange::StillFrameTimeRange(
    MediaTime start, MediaTime duration, std::optional<QUuid> uuid, const QString& packageFolder)
    : start(start)
    , duration(duration)
    , uuid(uuid)
{
    if (uuid && !packageFolder.isEmpty())
        url = QUrl::fromLocalFile(filePath(packageFolder, *uuid));
}

// Written out because a std::mutex cannot be copied; the copy's picture starts as not yet read.
StillFrameTimeRange::StillFrameTimeRange(const StillFrameTimeRange& other)
    : start(other.start)
    , duration(other.duration)
    , uuid(other.uuid)
    , url(other.url)
{
}

StillFrameTimeRange& StillFrameTimeRange::operator=(const StillFrameTimeRange& other)
{
    // Assigning a frame to itself would otherwise drop a picture already read.
    if (this == &other)
        return *this;
    start = other.start;
    duration = other.duration;
    uuid = other.uuid;
    url = other.url;
    const std::lock_guard lock(m_imageLock);
    // The new url may name another file, so the next image() must read again.
    m_image.reset();
    return *this;
}

bool StillFrameTimeRange::contains(const MediaTime& time) const
{
    // With start 2 s and duration 3 s, both 2 s and 5 s are inside, so a range that begins at 5 s
    // shares that moment.
    return MediaTime::compare(start, time) <= 0 && MediaTime::compare(time, start + duration) <= 0;
}

std::optional<QImage> StillFrameTimeRange::image() const
{
    const std::lock_guard lock(m_imageLock);
    // The outer optional tells whether a read was tried, the inner one whether it gave a picture,
    // so a failed read is not repeated. The lock is held while reading, so a second thread waits
    // instead of reading the file twice.
    if (!m_image) {
        // "<package>/stillFrames/<uuid>": a link out of the package is not followed.
        // emplace: assigning an empty inner optional would empty the outer one.
        if (url.isLocalFile())
            m_image.emplace(PackageFiles::readPicture(url.toLocalFile(), PackageFiles::packageOfEntry(url.toLocalFile())));
        else
            m_image.emplace(std::nullopt);
    }
    return *m_image;
}

QString StillFrameTimeRange::filePath(const QString& packageFolder, const QUuid& uuid)
{
    return QDir(packageFolder).filePath(
        QLatin1String(folderName) + QLatin1Char('/') + upperCaseUuidText(uuid));
}

QVariantMap StillFrameTimeRange::dictionary() const
{
    return jsonObject().toVariantMap();
}

QJsonObject StillFrameTimeRange::jsonObject() const
{
    // Set in a copy of a record with the keys already there: cheaper than inserting them, for thousands of frames.
    static const QJsonObject plain { { "start", 0.0 }, { "duration", 0.0 } };
    static const QJsonObject identified { { "start", 0.0 }, { "duration", 0.0 }, { "uuid", QString() } };
    // An implicitly shared copy: the first insert detaches it and leaves the static record
    // unchanged.
    QJsonObject result = uuid ? identified : plain;
    result.insert(u"start", start.seconds());
    result.insert(u"duration", duration.seconds());
    if (uuid)
        result.insert(u"uuid", upperCaseUuidText(*uuid));
    return result;
}

std::shared_ptr<StillFrameTimeRange> StillFrameTimeRange::fromDictionary(
    const QVariantMap& dictionary, const QString& packageFolder)
{
    return fromJson(QJsonObject::fromVariantMap(dictionary), packageFolder);
}

std::shared_ptr<StillFrameTimeRange> StillFrameTimeRange::fromJson(
    const QJsonObject& dictionary, const QString& packageFolder)
{
    const QJsonValue start = dictionary.value(u"start");
    const QJsonValue duration = dictionary.value(u"duration");
    // Numbers written as text, such as "1.5", are refused as well.
    if (!start.isDouble() || !duration.isDouble())
        return nullptr;
    std::optional<QUuid> uuid;
    if (const QJsonValue text = dictionary.value(u"uuid"); text.isString()) {
        const QUuid parsed(text.toString());
        if (!parsed.isNull())
            uuid = parsed;
    }
    // A time of 1.5 s becomes 900000 units of 1/600000 s.
    return std::make_shared<StillFrameTimeRange>(MediaTime::fromSeconds(start.toDouble(), timescale),
        MediaTime::fromSeconds(duration.toDouble(), timescale), uuid, uuid ? packageFolder : QString());
}
