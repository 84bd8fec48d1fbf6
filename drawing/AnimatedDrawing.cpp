/*
 * Manages the animated objects of one drawing: finds them by keyframe, removes them with what
 * depends on them, stores them and fits them to a moved highlight. The keyframes inside an object
 * belong to AnimatedDrawingObject, whose renumber must run after keyframe times change here,
 * because start, end and animatedIndex are derived there. The largest part, retime, works in a
 * fixed order: still frames first, since their kept and dropped durations feed the later sums,
 * then the new end, then the new start.
 */
#include "drawing/AnimatedDrawing.h"

#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectSpotlightConnector.h"

#include <QMetaType>

#include <algorithm>

namespace {

constexpr double retimeGap = AnimatedDrawingObject::keyframeGap;
// Still-frame starts move by amounts of this time scale.
constexpr std::int32_t stillFrameShiftScale = 10000000;

// Sums the still frames that start strictly before `time`; empty entries are passed over. With 2 s
// at 3 and 4 s at 8, time 5 gives 2, and so does time 8.
double stillFramesBefore(const StillFrameList& frames, double time)
{
    double total = 0;
    for (const auto& frame : frames) {
        if (frame && frame->start.seconds() < time)
            total += frame->durationSeconds();
    }
    return total;
}

double totalStillFrames(const StillFrameList& frames)
{
    double total = 0;
    for (const auto& frame : frames) {
        if (frame)
            total += frame->durationSeconds();
    }
    return total;
}

// The first keyframe whose span holds the time, ends included.
std::shared_ptr<DrawingObject> firstSpanning(const AnimatedDrawingObject& animated, double time)
{
    // Where two spans share a moment, the earlier keyframe in the list wins.
    for (const auto& keyframe : animated.objects) {
        if (keyframe->start <= time && time <= keyframe->end)
            return keyframe;
    }
    return nullptr;
}

// The copy matters because the object handed in may be the display copy, which the next lookup
// overwrites. When no object can be made from the stored form, the same object is returned.
std::shared_ptr<DrawingObject> copyOrSelf(const std::shared_ptr<DrawingObject>& object)
{
    auto copy = DrawingObject::make(object->dictionary());
    return copy ? copy : object;
}

} // namespace

bool AnimatedDrawing::isAnimated(const DrawingObject& object) const
{
    for (const auto& animated : objects) {
        if (animated->containsKeyframe(object) && animated->objects.size() > 1)
            return true;
    }
    return false;
}

void AnimatedDrawing::add(const std::shared_ptr<DrawingObject>& object, double start, double end)
{
    if (!object)
        return;
    object->start = start;
    object->end = end;
    objects.push_back(std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { object }));
}

void AnimatedDrawing::remove(const DrawingObject& object)
{
    const auto found = animatedObject(object);
    if (!found)
        return;
    // The object may be one of the keyframes leaving: keep it alive through the loop.
    const auto keyframes = found->objects;
    for (const auto& keyframe : keyframes)
        keyframe->removeFromTool();
    // For kinds other than connectors the display copy stands outside the keyframe list, so the
    // loop above does not reach it.
    if (found->cloneObject)
        found->cloneObject->removeFromTool();
    std::erase_if(objects, [&](const auto& animated) { return animated->containsKeyframe(object); });
    // Only a removed spotlight can leave connectors without an end, so other kinds are done here.
    if (!DrawingKind::is(object.type(), DrawingKind::spotlight))
        return;
    // A connector is never kept with one end: stored, it could not be drawn again.
    const auto joinsRemoved = [&](const std::shared_ptr<AnimatedDrawingObject>& animated) {
        const auto* connector = animated->objects.empty()
            ? nullptr
            : dynamic_cast<const DrawingObjectSpotlightConnector*>(animated->objects.front().get());
        return connector && connector->joins(object);
    };
    for (const auto& animated : objects) {
        if (joinsRemoved(animated))
            animated->objects.front()->removeFromTool();
    }
    std::erase_if(objects, joinsRemoved);
}

void AnimatedDrawing::removeEmptyObjects()
{
    std::erase_if(objects, [](const auto& animated) { return animated->objects.empty(); });
}

std::shared_ptr<AnimatedDrawingObject> AnimatedDrawing::animatedObject(const DrawingObject& containing) const
{
    for (const auto& animated : objects) {
        if (animated->containsKeyframe(containing))
            return animated;
    }
    return nullptr;
}

bool AnimatedDrawing::hasAnimatedObject(const DrawingObject& withIDOf) const
{
    // Compares the uniqueID of the first keyframe alone, where animatedObject tests every keyframe
    // with isSameObject.
    return std::any_of(objects.begin(), objects.end(), [&](const auto& animated) {
        return !animated->objects.empty() && animated->objects.front()->uniqueID == withIDOf.uniqueID;
    });
}

std::vector<std::shared_ptr<DrawingObject>> AnimatedDrawing::objectsFrom(double from, double to) const
{
    // Only end points are tested: for 2 to 4, a span of 1–3 counts, while one of 1–5 does not.
    const auto within = [&](double time) { return from <= time && time <= to; };
    std::vector<std::shared_ptr<DrawingObject>> result;
    for (const auto& animated : objects) {
        if (!within(animated->start) && !within(animated->end))
            continue;
        for (const auto& keyframe : animated->objects) {
            if (within(keyframe->start) || within(keyframe->end))
                result.push_back(keyframe);
        }
    }
    return result;
}

void AnimatedDrawing::deselectAll()
{
    for (const auto& animated : objects)
        animated->deselectAll();
}

std::optional<QVariantList> AnimatedDrawing::dictionaries() const
{
    if (objects.empty())
        return std::nullopt;
    // Pointers are sorted, so the drawing's own order stays as it is. The sort is stable: objects
    // of equal z-position keep their order, and one without keyframes counts as 0.
    std::vector<const AnimatedDrawingObject*> ordered;
    ordered.reserve(objects.size());
    for (const auto& animated : objects)
        ordered.push_back(animated.get());
    const auto z = [](const AnimatedDrawingObject* animated) {
        return animated->objects.empty() ? 0.0 : animated->objects.front()->defaultZPosition();
    };
    std::stable_sort(ordered.begin(), ordered.end(), [&](const auto* a, const auto* b) { return z(a) > z(b); });
    QVariantList result;
    result.reserve(static_cast<qsizetype>(ordered.size()));
    for (const auto* animated : ordered)
        result.append(QVariant(animated->dictionaries()));
    return result;
}

std::shared_ptr<AnimatedDrawing> AnimatedDrawing::fromDictionaries(const QVariantList& dictionaries)
{
    auto drawing = std::make_shared<AnimatedDrawing>();
    drawing->objects.reserve(static_cast<std::size_t>(dictionaries.size()));
    for (const QVariant& element : dictionaries) {
        if (element.metaType().id() != QMetaType::QVariantList)
            continue;
        if (auto animated = AnimatedDrawingObject::fromDictionaries(element.toList()))
            drawing->objects.push_back(std::move(animated));
    }
    if (drawing->objects.empty())
        return nullptr;
    return drawing;
}

// Example without still frames: a 10 s highlight that starts 3 s earlier and ends 2 s earlier has
// startShift 3 and endShift 2. Keyframes are cut at 8, then all move by 3. The end is cut first,
// while times still count from the old start.
std::optional<StillFrameList> AnimatedDrawing::retime(
    const std::optional<StillFrameList>& stillFrames, double startShift, double endShift, double length)
{
    const double a = startShift;
    const double b = endShift;
    if (a == 0 && b == 0)
        return std::nullopt;
    const double newEnd = length - b;
    // Positive when the start moved later: the stretch of the old clock that falls away at the
    // beginning.
    const double cut = -a;

    std::optional<StillFrameList> kept;
    // Durations of the still frames dropped before the new start; those dropped past the new end do not move the
    // keyframes at the beginning.
    double removedBefore = 0;
    if (stillFrames) {
        // This copies the list but not its frames, which both lists share, so a new start shows in
        // the caller's list too.
        kept = *stillFrames;
        if (!stillFrames->empty()) {
            // Walking backwards keeps the indices still to come valid when an entry is erased; the
            // loops over the objects below that erase do the same.
            for (auto index = kept->size(); index-- > 0;) {
                const auto& frame = (*kept)[index];
                if (!frame)
                    continue;
                const double start = frame->start.seconds();
                // With the start 2 s later, a still frame of 3 s at 1 is dropped and adds 3 to
                // removedBefore, while one at 5 moves to 3.
                if (start > newEnd || start < cut) {
                    if (start < cut)
                        removedBefore += frame->durationSeconds();
                    kept->erase(kept->begin() + static_cast<std::ptrdiff_t>(index));
                } else if (a > 0) {
                    frame->start = frame->start + MediaTime::fromSeconds(a, stillFrameShiftScale);
                } else if (a < 0) {
                    frame->start = frame->start - MediaTime::fromSeconds(cut, stillFrameShiftScale);
                }
            }
        }
    }
    const double keptDuration = kept ? totalStillFrames(*kept) : 0;

    if (b > 0) {
        // Keyframe times run on through still frames, so the kept durations are added: a video end
        // of 8 with 3 s of still frames is 11 on the drawing clock.
        const double newDrawingEnd = newEnd + keptDuration;
        for (auto index = objects.size(); index-- > 0;) {
            const std::shared_ptr<AnimatedDrawingObject> animated = objects[index];
            if (animated->end <= newDrawingEnd)
                continue;
            if (animated->start >= newDrawingEnd) {
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
                continue;
            }
            if (animated->objects.size() == 1) {
                animated->objects.front()->end = newDrawingEnd;
                animated->renumber();
                continue;
            }
            // The state at the new end is read before a keyframe changes, since the lookup blends
            // toward a successor that is about to go.
            const auto shown = animated->drawingObject(newDrawingEnd).object;
            const std::shared_ptr<DrawingObject> spanning = firstSpanning(*animated, newDrawingEnd);
            if (!shown || !spanning)
                continue;
            const double removedBeforeEnd = stillFrames ? stillFramesBefore(*stillFrames, newDrawingEnd) : 0;
            const double keptBeforeEnd = kept ? stillFramesBefore(*kept, newDrawingEnd) : 0;
            const double until = newDrawingEnd + removedBeforeEnd - keptBeforeEnd;
            const int spanningIndex = spanning->animatedIndex.value_or(0);
            const auto tail = copyOrSelf(shown);
            // The cut keyframe stops a gap early and the state read above becomes the last
            // keyframe. Without it the cut keyframe would have no successor to blend toward and
            // would stand still to the end.
            spanning->end = until - retimeGap;
            std::erase_if(animated->objects,
                [&](const auto& keyframe) { return keyframe->animatedIndex.value_or(0) > spanningIndex; });
            animated->addKeyframe(tail, until - retimeGap, until);
        }
    }

    if (a > 0) {
        // An earlier start cuts nothing: every keyframe moves later by the amount the still frames
        // moved.
        for (const auto& animated : objects) {
            for (const auto& keyframe : animated->objects) {
                keyframe->start += a;
                keyframe->end += a;
            }
            animated->renumber();
        }
    }

    if (a < 0) {
        const double keptBeforeCut = kept ? stillFramesBefore(*kept, cut) : 0;
        // A later start takes away the cut and the still frames dropped before it: 2 s cut and 3 s
        // dropped give -5, so a keyframe over 9–12 lands on 4–7.
        const double shift = a - removedBefore;
        const auto moveAll = [shift](AnimatedDrawingObject& animated) {
            for (const auto& keyframe : animated.objects) {
                // A start that would fall before the new beginning is held at 0, which shortens
                // the keyframe, as its end still moves by the full shift.
                keyframe->start = std::max(0.0, keyframe->start + shift);
                keyframe->end = keyframe->end + shift;
            }
            animated.renumber();
        };
        for (auto index = objects.size(); index-- > 0;) {
            const std::shared_ptr<AnimatedDrawingObject> animated = objects[index];
            if (animated->start >= cut) {
                moveAll(*animated);
                continue;
            }
            if (animated->end <= cut) {
                objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
                continue;
            }
            if (animated->objects.size() == 1) {
                const auto& keyframe = animated->objects.front();
                keyframe->start += a - keptBeforeCut;
                keyframe->end += a - keptBeforeCut;
                if (keyframe->end < 0) {
                    objects.erase(objects.begin() + static_cast<std::ptrdiff_t>(index));
                    continue;
                }
                keyframe->start = std::max(0.0, keyframe->start);
                animated->renumber();
                continue;
            }
            const auto shown = animated->drawingObject(cut).object;
            const std::shared_ptr<DrawingObject> spanning = firstSpanning(*animated, cut);
            if (shown && spanning) {
                const double spanStart = spanning->start;
                const double spanEnd = spanning->end;
                const QUuid identity = spanning->uniqueID;
                // The state at the cut replaces the keyframe running through it: with a cut at 2
                // and a keyframe over 1–4, the head covers 2–4 and, when no still frame was
                // dropped, ends up at 0–2.
                const auto head = copyOrSelf(shown);
                // Keyframes that ended by the cut go too; later ones stay as successors for the
                // head to blend toward.
                std::erase_if(animated->objects, [&](const auto& keyframe) {
                    return (keyframe->start == spanStart && keyframe->end == spanEnd && keyframe->uniqueID == identity)
                        || keyframe->end <= cut;
                });
                animated->addKeyframe(head, cut, spanEnd);
            }
            moveAll(*animated);
        }
    }
    return kept;
}
