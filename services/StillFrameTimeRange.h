#pragma once

#include "media/MediaTime.h"

#include <QJsonObject>
#include <QUrl>
#include <QUuid>
#include <QVariantMap>

#include <map>
#include <memory>
#include <optional>
#include <vector>

// A still picture inserted into a highlight for one angle layout: it holds the clip at `start` for `duration`.
// `url` is its image file (empty when it has none); `uuid` names the image inside a project package.
class StillFrameTimeRange {
public:
    static constexpr std::int32_t timescale = 600000;

    MediaTime start = MediaTime::zero();
    MediaTime duration = MediaTime::zero();
    std::optional<QUuid> uuid;
    QUrl url;

    double durationSeconds() const { return duration.seconds(); }

    // {"start": seconds, "duration": seconds} plus "uuid" (text) when there is one.
    QVariantMap dictionary() const;
    // The same as JSON, as playlist files store it.
    QJsonObject jsonObject() const;
    // Nothing unless "start" and "duration" are numbers; `projectUrl` is kept to find the image in the package.
    static std::shared_ptr<StillFrameTimeRange> fromDictionary(const QVariantMap& dictionary, const QUrl& projectUrl);
};

using StillFrameList = std::vector<std::shared_ptr<StillFrameTimeRange>>;

// Still frames of a highlight, per angle layout; the frames are shared with copies of the highlight.
using StillFramesInAngle = std::map<QUuid, StillFrameList>;
