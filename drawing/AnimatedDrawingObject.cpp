/*
 * Holds the keyframes of one drawing and works out how it looks at a given time. drawingObject
 * finds the keyframe whose span holds the time and blends it toward its successor into one reused
 * display copy, so a result that has to last must be copied before the next lookup. The editing
 * methods cut spans, insert copies made through the stored form and refresh the list with
 * renumber, on whose order, indices and outer times the lookups rely. Connectors are built with a
 * single keyframe and resolved against the spotlights of the same drawing.
 */
#include "drawing/AnimatedDrawingObject.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingTool.h"
#include "platform/LayerAnimation.h"
#include "platform/ShapeLayer.h"

#include <QMetaType>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

constexpr double gap = AnimatedDrawingObject::keyframeGap;

std::shared_ptr<DrawingObject> copyOfKeyframe(const DrawingObject& object)
{
    return DrawingObject::make(object.dictionary());
}

bool isConnector(const std::shared_ptr<DrawingObject>& object)
{
    return object && DrawingKind::is(object->type(), DrawingKind::connector);
}

// Two missing tools count as equal and one missing tool as a difference; otherwise the uuid
// decides.
bool toolsDiffer(const std::shared_ptr<DrawingTool>& a, const std::shared_ptr<DrawingTool>& b)
{
    return (a == nullptr) != (b == nullptr) || (a && b && a->uuid != b->uuid);
}

// The spotlights a connector joins, by the identities of its stored form.
std::optional<std::pair<QUuid, QUuid>> connectorEnds(const DrawingObject& connector)
{
    const QVariantMap stored = connector.dictionary();
    const QUuid from = QUuid::fromString(stored.value(QStringLiteral("objectStart")).toString());
    const QUuid to = QUuid::fromString(stored.value(QStringLiteral("objectEnd")).toString());
    // Both identities are needed: a connector with one unreadable end counts as having none.
    if (from.isNull() || to.isNull())
        return std::nullopt;
    return std::make_pair(from, to);
}

} // namespace

void sortDrawingObjectsByStart(std::vector<std::shared_ptr<DrawingObject>>& objects)
{
    // A stable sort, so keyframes with equal starts keep the order they were inserted in.
    std::stable_sort(objects.begin(), objects.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
}

AnimatedDrawingObject::AnimatedDrawingObject(std::vector<std::shared_ptr<DrawingObject>> keyframes)
{
    std::erase(keyframes, nullptr);
    if (keyframes.empty())
        return;
    const std::shared_ptr<DrawingObject> first = keyframes.front();
    // The display copy of other kinds is made at the first lookup between keyframes: most drawings read with a
    // project are never shown.
    if (isConnector(first)) {
        // A connector keeps just its first keyframe, which is also its display copy: setting its
        // spotlights later changes the stored keyframe itself.
        cloneObject = first;
        objects = { first };
    } else {
        objects = std::move(keyframes);
    }
    drawingTool = first->drawingTool();
    renumber();
}

std::shared_ptr<AnimatedDrawingObject> AnimatedDrawingObject::fromDictionaries(const QVariantList& dictionaries)
{
    std::vector<std::shared_ptr<DrawingObject>> keyframes;
    keyframes.reserve(static_cast<std::size_t>(dictionaries.size()));
    for (const QVariant& element : dictionaries) {
        if (element.metaType().id() != QMetaType::QVariantMap)
            continue;
        auto keyframe = DrawingObject::make(element.toMap());
        if (!keyframe)
            continue;
        if (!keyframes.empty()) {
            // The first readable keyframe decides the sorting order, and later ones that differ
            // are brought in line with it.
            const DrawingObjectSortingOrder order = keyframes.front()->sortingOrderPrefered();
            if (keyframe->sortingOrderPrefered() != order)
                keyframe->setSortingOrderPrefered(order);
        }
        keyframes.push_back(std::move(keyframe));
    }
    if (keyframes.empty())
        return nullptr;
    return std::make_shared<AnimatedDrawingObject>(std::move(keyframes));
}

// Has to run after keyframes are added, removed or given new times. `end` is that of the keyframe
// starting last, not the latest end of all: spans 0–5 and 2–3 give a start of 0 and an end of 3.
// Without keyframes both are 0.
void AnimatedDrawingObject::renumber()
{
    sortDrawingObjectsByStart(objects);
    start = objects.empty() ? 0 : objects.front()->start;
    end = objects.empty() ? 0 : objects.back()->end;
    for (std::size_t index = 0; index < objects.size(); ++index)
        objects[index]->animatedIndex = static_cast<int>(index);
}

void AnimatedDrawingObject::deselectAll()
{
    for (const auto& keyframe : objects) {
        keyframe->isSelected = false;
        const auto tool = keyframe->drawingTool();
        // While its tool is tracking, a keyframe only loses its selection flag; the tool's boxes
        // and layers stay.
        if (!tool || tool->isTracking)
            continue;
        tool->boundingBoxes.clear();
        tool->boundingBoxLayer()->removeAllSublayers();
        const auto listed = tool->objects();
        for (const auto& object : listed)
            object->updateLayers(false);
    }
}

// Gives the stored keyframe itself at its exact start or when none follows it, and otherwise the
// blended display copy. A time in the gap between two spans gives nothing, as does a keyframe that
// is the `excluding` one. Where spans touch, the earlier keyframe wins.
AnimatedDrawingObject::Shown AnimatedDrawingObject::drawingObject(double time, const DrawingObject* excluding)
{
    if (objects.empty())
        return {};
    const double at = time == 0 ? LayerAnimation::beginTimeAtZero : time;
    std::size_t index = 0;
    while (index < objects.size() && !(objects[index]->start <= at && at <= objects[index]->end))
        ++index;
    if (index == objects.size())
        return {};
    const std::shared_ptr<DrawingObject>& keyframe = objects[index];
    if (excluding && DrawingObject::isSameObject(keyframe.get(), excluding))
        return {};
    // A keyframe without a tool leaves the last known one in use.
    if (const auto tool = keyframe->drawingTool())
        drawingTool = tool;
    if (keyframe->start == at)
        return { keyframe, false };

    // The successor is the next keyframe in order unless an equal span comes first (a copy of this one).
    const std::shared_ptr<DrawingObject> next = nextKeyframe(*keyframe);
    if (!next) {
        if (isConnector(cloneObject))
            return resolveConnector(cloneObject, at, { keyframe, false });
        return { keyframe, false };
    }

    if (!cloneObject)
        cloneObject = objects.front()->clone();
    const std::shared_ptr<DrawingTool> tool = drawingTool.lock();
    if (toolsDiffer(cloneObject->drawingTool(), tool))
        cloneObject->setDrawingTool(tool);
    // A keyframe over 2–6 asked at 3 is a quarter of the way. The divisor cannot be zero here: a
    // time within the span but not at its start means that the end lies later.
    const double progress = (at - keyframe->start) / (keyframe->end - keyframe->start);
    cloneObject->interpolate(*keyframe, *next, progress);
    // The copy stands for one moment, so its start and end are equal. Its index points back to the
    // blended keyframe, which is how editableKeyframe finds the one to split.
    cloneObject->originalStart = keyframe->start;
    cloneObject->start = at;
    cloneObject->end = at;
    cloneObject->animatedIndex = keyframe->animatedIndex;
    if (isConnector(cloneObject))
        return resolveConnector(cloneObject, at, { cloneObject, true });
    return { cloneObject, true };
}

AnimatedDrawingObject::Shown AnimatedDrawingObject::resolveConnector(
    const std::shared_ptr<DrawingObject>& connector, double time, const Shown& unresolved)
{
    const auto tool = drawingTool.lock();
    const auto drawing = tool ? tool->animatedDrawing() : nullptr;
    const auto ends = connectorEnds(*connector);
    // Without a tool or drawing there is nowhere to look the spotlights up, so the caller's result
    // stands. With both, a connector whose ends cannot be read is not shown.
    if (!ends || !drawing)
        return tool && drawing ? Shown {} : unresolved;

    const auto spotlightAt = [&](const QUuid& identity) -> std::shared_ptr<DrawingObject> {
        for (const auto& animated : drawing->objects) {
            // Leaving out this object keeps the lookup from calling itself for the connector.
            if (animated.get() == this || animated->objects.empty() || animated->objects.front()->uniqueID != identity)
                continue;
            if (!(animated->start <= time && time <= animated->end))
                continue;
            if (auto shown = animated->drawingObject(time).object)
                return DrawingKind::is(shown->type(), DrawingKind::spotlight) ? shown : nullptr;
        }
        return nullptr;
    };
    const auto from = std::dynamic_pointer_cast<DrawingObjectSpotlight>(spotlightAt(ends->first));
    const auto to = std::dynamic_pointer_cast<DrawingObjectSpotlight>(spotlightAt(ends->second));
    if (!from || !to)
        return {};
    // One of two tests is enough: the connector's span lies within those of both spotlights, or
    // both spotlights span the asked time. A spotlight's display copy starts and ends at that
    // time, so it passes the second.
    const bool within = from->start <= connector->start && to->start <= connector->start && connector->end <= from->end
        && connector->end <= to->end;
    const bool bothShown = from->start <= time && time <= from->end && to->start <= time && time <= to->end;
    if (!within && !bothShown)
        return {};
    // Drawn between the spotlights as they are shown at this time.
    if (auto* joined = dynamic_cast<DrawingObjectSpotlightConnector*>(connector.get()))
        joined->setSpotlights(from, to);
    // Marked as a display copy even when it is the stored keyframe, which is why editableKeyframe
    // tests for a connector before it reads the flag.
    return { connector, true };
}

// Makes sure that a keyframe begins at `time`, splitting the one shown there if needed, and
// returns it selected. A keyframe that already starts there, or a connector, is returned as it is
// with the selection untouched.
std::shared_ptr<DrawingObject> AnimatedDrawingObject::editableKeyframe(double time)
{
    const Shown shown = drawingObject(time);
    const std::shared_ptr<DrawingObject> object = shown.object;
    if (!object)
        return nullptr;
    if (isConnector(object))
        return object;
    if (!shown.isDisplayCopy) {
        if (object->start == time)
            return object;
        if (object->start > time)
            return nullptr;
    }
    deselectAll();

    std::shared_ptr<DrawingObject> editable;
    if (shown.isDisplayCopy) {
        // An in-between state: it becomes a keyframe of its own from `time` to the successor, and that keyframe is
        // what the caller edits (edits of the display copy would be blended away at the next lookup).
        const auto index = static_cast<std::size_t>(object->animatedIndex.value_or(0));
        if (index >= objects.size())
            return nullptr;
        const std::shared_ptr<DrawingObject> spanning = objects[index];
        // Looked up before the times change, because nextKeyframe matches by span.
        const std::shared_ptr<DrawingObject> next = nextKeyframe(*spanning);
        auto copy = copyOfKeyframe(*object);
        if (!copy || !next)
            return nullptr;
        // With keyframes over 0–5 and from 6 on, an edit at 2 leaves 0 to 2 less a gap and adds 2
        // to 6 less a gap. The maximum keeps the new span from ending before it starts when the
        // successor is closer than a gap.
        copy->start = time;
        copy->end = std::max(time, next->start - gap);
        spanning->end = time - gap;
        // Edited within a gap of its start, the old keyframe has no span left and the new one
        // takes its place.
        if (spanning->end < spanning->start)
            std::erase(objects, spanning);
        addKeyframe(copy);
        editable = copy;
    } else {
        // The last keyframe, begun before `time` (or one that overlaps an earlier span).
        std::shared_ptr<DrawingObject> spanning;
        for (const auto& keyframe : objects) {
            if (keyframe->start < object->start && object->start < keyframe->end) {
                spanning = keyframe;
                break;
            }
        }
        const std::shared_ptr<DrawingObject> next = spanning ? nextKeyframe(*spanning) : nullptr;
        auto copy = copyOfKeyframe(*object);
        if (spanning && next && copy) {
            copy->start = time;
            copy->end = next->start - gap;
            spanning->end = time - gap;
            addKeyframe(copy);
            object->start = time;
            object->end = time;
        } else {
            if (!copy)
                return nullptr;
            // The copy takes the earlier part and the original goes on from `time`: 2–8 edited at
            // 5 becomes a copy from 2 to 5 less a gap and the original over 5–8, which is the one
            // returned.
            copy->start = object->start;
            object->start = time;
            copy->end = time - gap;
            addKeyframe(copy);
        }
        editable = object;
    }
    editable->originalStart = time;
    editable->isSelected = true;
    if (const auto tool = editable->drawingTool())
        tool->updateSelection(false);
    return editable;
}

void AnimatedDrawingObject::endAnimation(double time)
{
    if (objects.size() == 1) {
        const std::shared_ptr<DrawingObject> keyframe = objects.front();
        if (isConnector(keyframe)) {
            keyframe->end = time;
        } else if (time <= keyframe->start) {
            // Ended before it begins: nothing of it is left to show.
            objects.clear();
        } else if (auto copy = copyOfKeyframe(*keyframe)) {
            // The keyframe over 2–8 ended at 5 now runs to 5 less a gap, and a closing copy fills
            // that last gap, so the animation ends exactly at 5.
            keyframe->end = time - gap;
            copy->start = time - gap;
            copy->end = time;
            objects.push_back(copy);
        }
    } else {
        // The loop runs over a snapshot, because it erases from and adds to the list itself.
        const auto before = objects;
        for (const auto& keyframe : before) {
            if (keyframe->start > time + gap) {
                std::erase(objects, keyframe);
            } else if (keyframe->end > time) {
                keyframe->end = time - gap;
                if (auto copy = copyOfKeyframe(*keyframe)) {
                    copy->start = time - gap;
                    copy->end = time;
                    objects.push_back(copy);
                }
            }
        }
    }
    // No keyframe may end before it starts: such a one is never found, and is saved malformed.
    std::erase_if(objects, [time](const auto& keyframe) {
        return keyframe->start > time + gap || keyframe->end > time || keyframe->start > keyframe->end;
    });
    renumber();
}

// Example: a pause of 3 s at 5 in a lone keyframe over 2–8. The keyframe ends a gap before 5, a
// hold runs from 5 to 8 less two gaps, and a continuation from 8 less a gap to 11. A keyframe
// starting at 9 would move to 12.
void AnimatedDrawingObject::insertPause(double duration, double time)
{
    // Read before the spans move, since the same lookup afterwards could find another state or
    // none.
    const std::shared_ptr<DrawingObject> shown = drawingObject(time).object;
    const double oldEnd = end;
    bool held = false;
    for (const auto& keyframe : objects) {
        if (keyframe->start == time) {
            // Paused where it begins: the keyframe starts after the pause (ending it before its start would lose it).
            keyframe->start += duration;
            keyframe->end += duration;
        } else if (keyframe->start <= time && time <= keyframe->end) {
            keyframe->end = time - gap;
            held = true;
        } else if (keyframe->start >= time && keyframe->end >= time) {
            keyframe->start += duration;
            keyframe->end += duration;
        }
    }
    if (shown) {
        const double resume = time + duration - gap;
        const QVariantMap stored = shown->dictionary();
        // The hold and the continuation are separate objects made from one stored state, so
        // nothing changes on screen between them.
        if (auto hold = DrawingObject::make(stored)) {
            hold->start = time;
            hold->end = resume - gap;
            objects.push_back(hold);
        }
        // The state at `time` goes on after the pause: up to a gap before the first keyframe that ends later, or,
        // when none does, to the old end moved by the pause. A keyframe that was moved whole goes on by itself.
        if (held) {
            std::optional<double> until;
            for (const auto& keyframe : objects) {
                if (keyframe->end > resume) {
                    until = keyframe->end - gap;
                    break;
                }
            }
            if (!until)
                until = oldEnd + duration;
            if (auto continuation = DrawingObject::make(stored)) {
                continuation->start = resume;
                continuation->end = *until;
                objects.push_back(continuation);
            }
        }
    }
    renumber();
}

void AnimatedDrawingObject::removePause(double duration, double time)
{
    const auto before = objects;
    for (const auto& keyframe : before) {
        // The hold is recognised by its span with some tolerance, as insertPause ends it two gaps
        // before `time + duration`. For a pause of 3 s at 5, a span of 5.02–7.95 matches.
        if (std::abs(keyframe->start - time) < 0.1 && std::abs(keyframe->end - (time + duration)) < 0.1) {
            const double holdStart = keyframe->start;
            const double holdEnd = keyframe->end;
            std::erase_if(
                objects, [&](const auto& other) { return other->start == holdStart && other->end == holdEnd; });
        } else if (keyframe->start >= time && keyframe->end > time + duration) {
            // Later keyframes move back: after that pause, 12–14 returns to 9–11, and the
            // continuation begun a gap before 8 follows on at a gap before 5.
            keyframe->start -= duration;
            keyframe->end -= duration;
        }
    }
    renumber();
}

std::shared_ptr<DrawingObject> AnimatedDrawingObject::nextKeyframe(const DrawingObject& after) const
{
    for (std::size_t index = 0; index < objects.size(); ++index) {
        // The match is by equal times, not identity, so `after` may be a copy but must still have
        // the times of the listed keyframe. The last keyframe has no successor.
        if (objects[index]->start == after.start && objects[index]->end == after.end)
            return index + 1 < objects.size() ? objects[index + 1] : nullptr;
    }
    return nullptr;
}

void AnimatedDrawingObject::addKeyframe(const std::shared_ptr<DrawingObject>& keyframe)
{
    if (!keyframe)
        return;
    objects.push_back(keyframe);
    // The new keyframe may belong anywhere in the order, so the list is sorted and numbered again.
    renumber();
}

void AnimatedDrawingObject::addKeyframe(const std::shared_ptr<DrawingObject>& keyframe, double start, double end)
{
    if (!keyframe)
        return;
    keyframe->start = start;
    keyframe->end = end;
    addKeyframe(keyframe);
}

bool AnimatedDrawingObject::containsKeyframe(const DrawingObject& object) const
{
    return std::any_of(objects.begin(), objects.end(),
        [&](const auto& keyframe) { return DrawingObject::isSameObject(keyframe.get(), &object); });
}

QVariantList AnimatedDrawingObject::dictionaries() const
{
    QVariantList result;
    result.reserve(static_cast<qsizetype>(objects.size()));
    // Written in start order as long as renumber has followed the last change.
    for (const auto& keyframe : objects)
        result.append(keyframe->dictionary());
    return result;
}
