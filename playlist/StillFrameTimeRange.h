#pragma once

#include <QUrl>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

// A still picture inserted into a highlight for one angle; `url` is its image file
// (empty when it has none).
class StillFrameTimeRange {
public:
    QUrl url;
};

// Still frames of a highlight, per angle layout; the frames are shared with copies of the highlight.
using StillFramesInAngle = std::map<QUuid, std::vector<std::shared_ptr<StillFrameTimeRange>>>;
