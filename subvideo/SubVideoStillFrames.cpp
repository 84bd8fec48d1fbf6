/*
 * Adds and removes holds in an entry's still frame list and shifts the times of its drawings to
 * match. Both operations copy the list, change it, hand it back through `setStillFrames`, and then
 * walk the animated drawings, if there are any. Holds are stored by media time while drawings use
 * playback time, so the list must stay sorted by start: the conversions in both directions add up
 * the holds that come earlier in it.
 */
#include "subvideo/SubVideoStillFrames.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolDelegate.h"
#include "subvideo/SubVideoHighlight.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace SubVideoStillFrames {

namespace {

void sortByStart(StillFrameList& stillFrames)
{
    // Stable, so holds with equal starts keep the order in which they were added.
    std::stable_sort(stillFrames.begin(), stillFrames.end(),
        [](const auto& a, const auto& b) { return MediaTime::compare(a->start, b->start) < 0; });
}

} // namespace

void addStillFrame(SubVideoHighlight& entry, const std::vector<std::shared_ptr<DrawingObject>>& drawingObjects,
    const std::optional<QUuid>& imageUUID, double time, double duration)
{
    StillFrameList stillFrames = entry.stillFrames();
    // The media time of `time`: the holds that lie before it do not count.
    double mediaStart = time;
    // `x` is `time` less the holds passed so far, which makes it comparable with the media starts.
    // With a hold of 3 s at media time 2, playback time 10 gives x = 7 and a media start of 7.
    double x = time;
    double held = 0;
    for (const auto& still : stillFrames) {
        if (x > still->start.seconds()) {
            held += still->durationSeconds();
            x -= still->durationSeconds();
        }
    }
    mediaStart = time - held;
    const QString package = entry.documentURL().value_or(QString());
    stillFrames.push_back(std::make_shared<StillFrameTimeRange>(
        MediaTime::fromSeconds(mediaStart, StillFrameTimeRange::timescale),
        MediaTime::fromSeconds(duration, StillFrameTimeRange::timescale), imageUUID, package));
    sortByStart(stillFrames);
    entry.setStillFrames(stillFrames);

    const auto drawing = entry.animatedDrawing();
    if (!drawing)
        return;
    for (const auto& animated : drawing->objects) {
        // With several keyframes there is no single span to move or stretch, so the whole drawing
        // is left to `insertPause`.
        if (animated->objects.size() > 1) {
            animated->insertPause(duration, time);
            continue;
        }
        bool changed = false;
        for (const auto& object : drawingObjects) {
            // The tool shows copies: the stored keyframe is the one to change, which exports and saves read.
            const auto keyframe = std::find_if(animated->objects.begin(), animated->objects.end(),
                [&](const auto& stored) { return DrawingObject::isSameObject(stored.get(), object.get()); });
            if (keyframe == animated->objects.end())
                continue;
            DrawingObject& stored = **keyframe;
            // The closeness test must come first, since a drawing begun just after `time` would
            // otherwise be moved. For a hold of 3 s at 10, a drawing at 10.05–12 becomes 10–13,
            // one at 12–15 becomes 15–18 and one at 8–12 becomes 8–15.
            if (std::abs(stored.start - time) < 0.1) {
                // Drawn on the still frame: it lasts as long as the hold.
                stored.start = time;
                stored.end = time + duration;
            } else if (stored.start > time) {
                stored.start += duration;
                stored.end += duration;
            } else if (stored.end > time) {
                stored.end += duration;
            } else {
                continue;
            }
            // The tool's copy takes over the new times, so that what is shown agrees with what is
            // stored.
            if (object.get() != &stored) {
                object->start = stored.start;
                object->end = stored.end;
            }
            animated->renumber();
            changed = true;
        }
        // Reached when no tool object matched the keyframe, or when the matching drawing had
        // already ended by `time`.
        if (!changed)
            animated->insertPause(duration, time);
    }
}

bool removeStillFrame(SubVideoHighlight& entry, const StillFrameTimeRange& stillFrame, double from, double to)
{
    StillFrameList stillFrames = entry.stillFrames();
    const auto found = std::find_if(
        stillFrames.begin(), stillFrames.end(), [&](const auto& still) { return *still == stillFrame; });
    if (found == stillFrames.end())
        return false;
    // The file's URL is read before the erase, which invalidates `found`.
    if (const QUrl& url = (*found)->url; url.isLocalFile())
        QFile::remove(url.toLocalFile()); // a file that stays is no reason to keep the hold
    stillFrames.erase(found);
    entry.setStillFrames(stillFrames);

    const auto drawing = entry.animatedDrawing();
    if (!drawing)
        return true;
    // Without an enabled tool the drawings made on the hold are not removed here; they go through
    // the re-timing below like the others.
    const std::shared_ptr<DrawingTool> tool = entry.drawingTool;
    if (tool && tool->isEnabled()) {
        for (const auto& object : drawing->objectsFrom(from, to)) {
            tool->remove(*object, false);
            if (auto shown = tool->animatedDrawing())
                shown->remove(*object);
            tool->updateSelection(false);
        }
        if (auto delegate = tool->delegate.lock())
            delegate->drawingsDidChange();
    }
    // `stillFrame` is read again after the entry's list was replaced, so the caller must keep it
    // alive throughout the call.
    const double duration = stillFrame.durationSeconds();
    for (const auto& animated : drawing->objects) {
        // `from` and `to` still include the hold. With a hold at 10–13, a drawing at 15–18 returns
        // to 12–15, and a single keyframe at 8–15 shrinks to 8–12.
        if (animated->start > from) {
            for (const auto& keyframe : animated->objects) {
                keyframe->start -= duration;
                keyframe->end -= duration;
            }
            animated->renumber();
        } else if (animated->objects.size() == 1 && animated->start < from && animated->end > to) {
            animated->objects.front()->end -= duration;
            animated->renumber();
        } else {
            // The hold was inserted on the playback axis, at `from`.
            animated->removePause(duration, from);
        }
    }
    drawing->removeEmptyObjects();
    return true;
}

// Inverse of the conversion in `addStillFrame`: with holds of 3 s at media time 2 and 1 s at 7,
// index 1 gives 10–11. An index past the end gives an empty span at the sum of all holds.
std::pair<double, double> playbackSpan(const StillFrameList& stillFrames, size_t index)
{
    double held = 0;
    for (size_t i = 0; i < index && i < stillFrames.size(); ++i)
        held += stillFrames[i]->durationSeconds();
    const double from = index < stillFrames.size() ? stillFrames[index]->start.seconds() + held : held;
    const double duration = index < stillFrames.size() ? stillFrames[index]->durationSeconds() : 0;
    return { from, from + duration };
}

} // namespace SubVideoStillFrames
