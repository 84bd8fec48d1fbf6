#pragma once

#include "services/StillFrameTimeRange.h"

#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

class DrawingObject;
class SubVideoHighlight;

// Still frames of a sub-video entry: a hold of the picture at a time, stored on the wrapped highlight for its
// current layout, with its animated drawings re-timed around the hold. Two time axes meet here: a still frame's
// `start` is a time of the highlight's video; drawings run on the playback axis, which includes the holds before
// them. Main thread only.
namespace SubVideoStillFrames {

// A hold of `duration` seconds at playback time `time` (from the entry's start). Drawings after it move later,
// drawings over it are stretched, and among `drawingObjects` (the tool's objects) one drawn within 0.1 s of `time`
// lasts exactly as long as the hold. `imageUUID` names the still's picture in the package.
void addStillFrame(SubVideoHighlight& entry, const std::vector<std::shared_ptr<DrawingObject>>& drawingObjects,
    const std::optional<QUuid>& imageUUID, double time, double duration);

// Takes out the still frame equal to `stillFrame` (same start and duration), its picture file and the drawings made
// on it (with an enabled drawing tool), and moves later drawings back. `from`–`to` is its span on the playback
// axis. False when the entry has no such still frame (nothing changes).
bool removeStillFrame(SubVideoHighlight& entry, const StillFrameTimeRange& stillFrame, double from, double to);

// The playback span of the entry's still frame `index` (its media start plus the holds before it).
std::pair<double, double> playbackSpan(const StillFrameList& stillFrames, size_t index);

} // namespace SubVideoStillFrames
