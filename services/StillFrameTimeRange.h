#pragma once

#include "media/MediaTime.h"

#include <QImage>
#include <QJsonObject>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

// A still picture inserted into a highlight for one angle layout: it holds the clip at `start` for `duration`.
// `url` is its image file, "stillFrames/<UPPER-UUID>" inside the package (empty when it has no identity or no
// package); it is derived once, when the frame is made. Highlights and the playlist items made from them share
// frame objects, and so their files. Equality compares start and duration only.
class StillFrameTimeRange {
public:
    static constexpr std::int32_t timescale = 600000;
    static constexpr const char* folderName = "stillFrames";

    StillFrameTimeRange() = default;
    // The file location comes from the identity and the package folder when both are given.
    StillFrameTimeRange(MediaTime start, MediaTime duration, std::optional<QUuid> uuid, const QString& packageFolder);
    // A copy has the same fields and a picture of its own, read again on first use.
    StillFrameTimeRange(const StillFrameTimeRange& other);
    StillFrameTimeRange& operator=(const StillFrameTimeRange& other);

    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();
    std::optional<QUuid> uuid;
    QUrl url;

    double durationSeconds() const { return duration.seconds(); }
    // Both ends included.
    bool contains(const MediaTime& time) const;
    bool operator==(const StillFrameTimeRange& other) const
    {
        return start == other.start && duration == other.duration;
    }

    // The picture of `url`, read at the first call and kept, also when there is none; any thread.
    std::optional<QImage> image() const;

    // The file of a frame with that identity in a package.
    static QString filePath(const QString& packageFolder, const QUuid& uuid);

    // {"start": seconds, "duration": seconds} plus "uuid" (upper-case text) when there is one.
    QVariantMap dictionary() const;
    // The same as JSON, as timeline and playlist files store it.
    QJsonObject jsonObject() const;
    // Nothing unless "start" and "duration" are numbers; times on the 600000 grid. A missing or malformed "uuid"
    // gives a frame without identity and file.
    static std::shared_ptr<StillFrameTimeRange> fromDictionary(const QVariantMap& dictionary, const QString& packageFolder);
    static std::shared_ptr<StillFrameTimeRange> fromJson(const QJsonObject& dictionary, const QString& packageFolder);

private:
    mutable std::mutex m_imageLock;
    mutable std::optional<std::optional<QImage>> m_image;
};

using StillFrameList = std::vector<std::shared_ptr<StillFrameTimeRange>>;

// Still frames of a highlight, per angle layout; the frames are shared with copies of the highlight.
using StillFramesInAngle = std::map<QUuid, StillFrameList>;
