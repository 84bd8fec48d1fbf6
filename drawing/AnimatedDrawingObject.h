#pragma once

#include <QVariantList>

#include <memory>
#include <vector>

class DrawingObject;
class DrawingTool;

// One drawn object over the time of a highlight: keyframes, each a whole drawing object over its own start–end
// span (seconds of the highlight's drawing clock), in start order and end to end with a gap of `keyframeGap`.
// Between a keyframe and its successor the object is shown as one reused display copy blended toward the
// successor. Every copy made here goes through the stored form and keeps the identity, so all keyframes of one
// object are the same object. Main thread only.
class AnimatedDrawingObject {
public:
    // 1/600000 s: a keyframe cut at t ends at t − gap.
    static constexpr double keyframeGap = 1.0 / 600000;

    // The object to show at a time; `isDisplayCopy` when it is the blended copy or a resolved connector.
    struct Shown {
        std::shared_ptr<DrawingObject> object;
        bool isDisplayCopy = false;
    };

    AnimatedDrawingObject() = default;
    // From keyframes; a spotlight connector first stands alone and is its own display copy.
    explicit AnimatedDrawingObject(std::vector<std::shared_ptr<DrawingObject>> keyframes);
    // One inner array of the stored form: entries that are no readable drawings are skipped; nothing when none is
    // left. Later keyframes take the first one's preferred sorting order.
    static std::shared_ptr<AnimatedDrawingObject> fromDictionaries(const QVariantList& dictionaries);

    double start = 0;
    double end = 0;
    bool shouldAnimateOut = false;
    std::vector<std::shared_ptr<DrawingObject>> objects;
    // The display copy blended between keyframes, from the first lookup that needs it on (a connector: itself).
    std::shared_ptr<DrawingObject> cloneObject;
    // The tool of the keyframe found last (weak: the tool's highlight owns this object).
    std::weak_ptr<DrawingTool> drawingTool;

    void deselectAll();
    // The keyframe spanning `time` as stored (also at its start and as the last one), the display copy blended
    // toward its successor in between, or nothing; nothing when the keyframe is `excluding` (by identity). Time 0
    // is looked up at the layer tree's begin-at-zero time.
    Shown drawingObject(double time, const DrawingObject* excluding = nullptr);
    std::shared_ptr<DrawingObject> displayObject(double time) { return drawingObject(time).object; }
    // The keyframe to edit at `time`, splitting the span there (the part before keeps the old state and ends a gap
    // before); selected. Nothing when the object begins after `time`.
    std::shared_ptr<DrawingObject> editableKeyframe(double time);
    // Shows the keyframe's own state up to `time` and nothing after; an object ended before it begins is left
    // without keyframes (its drawing then removes it).
    void endAnimation(double time);
    // Makes room for a still frame of `duration` at `time`: the state at `time` is held through it and the
    // animation goes on after it.
    void insertPause(double duration, double time);
    // Undoes insertPause: drops the hold (recognised within 0.1 s) and moves the later keyframes back.
    void removePause(double duration, double time);

    std::shared_ptr<DrawingObject> nextKeyframe(const DrawingObject& after) const;
    void addKeyframe(const std::shared_ptr<DrawingObject>& keyframe);
    void addKeyframe(const std::shared_ptr<DrawingObject>& keyframe, double start, double end);
    bool containsKeyframe(const DrawingObject& object) const;
    // The keyframes' dictionaries in keyframe order.
    QVariantList dictionaries() const;
    // Restores the order by start, `start` and `end`, and every keyframe's `animatedIndex`.
    void renumber();

private:
    Shown resolveConnector(const std::shared_ptr<DrawingObject>& connector, double time, const Shown& unresolved);
};

// Stable, by start.
void sortDrawingObjectsByStart(std::vector<std::shared_ptr<DrawingObject>>& objects);
