/*
 * Follows players from the frame their spotlights were placed on and turns the boxes found into
 * spotlight positions over time. `make` consumes that first frame and starts the trackers, `track`
 * reads the frames after it and fills in each object's keyframes and end, and `applyTo` writes
 * them into the drawing afterwards. Objects, trackers and the per-player lists in `track` share
 * one index, so a lost player leaves a null tracker in its place. While the run has its own
 * thread, progress crosses to the main thread under a mutex, and the results are to be read after
 * `finished`.
 */
#include "drawing/DrawingToolObjectTracking.h"

#include "detection/ObjectTracker.h"
#include "detection/PlayerTrackingSettings.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"
#include "platform/Dispatch.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Keeps a NaN or infinite coordinate, which one bad box would bring into the mean, from becoming a
// keyframe position.
bool finitePoint(const QPointF& point)
{
    return std::isfinite(point.x()) && std::isfinite(point.y());
}

} // namespace

std::unique_ptr<DrawingToolObjectTracking> DrawingToolObjectTracking::make(
    std::unique_ptr<DrawingToolObjectTrackingFrames> frames, std::vector<DrawingToolObjectTrackingObject> objects,
    std::shared_ptr<const PlayerTrackingSettings> settings, std::vector<DrawingToolObjectTrackingHold> holds)
{
    if (!frames || objects.empty())
        return nullptr;
    // The frame the spotlights were placed on: the trackers start on it, tracking proper with the next.
    const auto first = frames->nextFrame();
    if (!first || first->image.isNull())
        return nullptr;
    std::unique_ptr<DrawingToolObjectTracking> run(new DrawingToolObjectTracking);
    run->m_settings = settings ? std::move(settings) : std::make_shared<PlayerTrackingDefault>();
    const ObjectTracker::Frame pixels(first->image);
    const QSizeF frameSize = first->image.size();
    for (auto& object : objects) {
        // Spotlights are in fractions of the frame but the settings measure in pixels, so both
        // calls scale up and the results are scaled back: on a 1920 × 1080 frame, 0.1 is 192
        // pixels across but 108 down.
        object.detectedRect = markerRect(*run->m_settings, object.spotlightRect, frameSize);
        const QRectF& rect = object.spotlightRect;
        const QPointF offset = run->m_settings->markerOffset(QRectF(rect.x() * frameSize.width(),
            rect.y() * frameSize.height(), rect.width() * frameSize.width(), rect.height() * frameSize.height()));
        object.offset = QPointF(offset.x() / frameSize.width(), offset.y() / frameSize.height());
        // A tracker that did not start is stored as null, not left out, so that the indices of
        // trackers and objects stay matched.
        run->m_trackers.push_back(ObjectTracker::start(pixels, object.detectedRect));
    }
    if (std::none_of(run->m_trackers.begin(), run->m_trackers.end(), [](const auto& tracker) { return tracker != nullptr; }))
        return nullptr;
    run->m_objects = std::move(objects);
    run->m_startSeconds = first->seconds;
    // Rate and duration are read before `frames` is moved into the run on the way out.
    run->m_frameRate = frames->frameRate();
    run->m_duration = frames->duration();
    run->m_frames = std::move(frames);
    run->m_holds = std::move(holds);
    return run;
}

QRectF DrawingToolObjectTracking::markerRect(
    const PlayerTrackingSettings& settings, const QRectF& spotlight, const QSizeF& frameSize)
{
    const double width = frameSize.width();
    const double height = frameSize.height();
    const QRectF marker = settings.markerRect(QRectF(
        spotlight.x() * width, spotlight.y() * height, spotlight.width() * width, spotlight.height() * height));
    return QRectF(marker.x() / width, marker.y() / height, marker.width() / width, marker.height() / height);
}

DrawingToolObjectTracking::~DrawingToolObjectTracking()
{
    // The flag comes before the join, or the wait would last for the rest of the video. The join
    // has to happen here because the thread uses the members, and destroying a joinable
    // std::thread terminates the program.
    cancelRequested = true;
    if (m_thread.joinable())
        m_thread.join();
}

// Runs once per object, since the trackers and the frames are released at its end. Each pass reads
// one frame, updates the trackers still alive, then judges each by its confidence: lost, worth a
// height sample, or due for a keyframe.
void DrawingToolObjectTracking::track(
    const std::function<void(double, const std::vector<DrawingToolObjectTrackingRect>&)>& progress)
{
    const PlayerTrackingSettings& settings = *m_settings;
    // A positive interval and gap even for slow videos.
    const long long interval = std::max(1, settings.heightStep(m_frameRate));
    const long long gap = std::max(1, settings.widthStep(m_frameRate));
    const double anchor = settings.anchor().y();
    // At least one sample is kept: with zero, each height would be erased right after it was added
    // and `originOf` would give nothing.
    const std::size_t samples = std::size_t(std::max(1, settings.sampleCount()));
    // Frames since each player was last found with enough confidence, and where that was.
    std::vector<long long> unsureSince(m_objects.size(), -1);
    // Starting from the run's start, a player who is not once found surely gets an animation that
    // ends there.
    std::vector<double> lastSureSeconds(m_objects.size(), m_startSeconds);
    // A spotlight's origin from its box, once the player's height has been sampled.
    const auto originOf = [&](const DrawingToolObjectTrackingObject& object, const QRectF& box) -> std::optional<QPointF> {
        if (object.yOffsets.empty())
            return std::nullopt;
        // The mean steadies the height while x follows the box directly. Heights of 0.80, 0.82 and
        // 0.84 average 0.82; with a started box 0.30 tall and a y offset of 0.01 the origin's y is
        // 0.53.
        const double mean = std::accumulate(object.yOffsets.begin(), object.yOffsets.end(), 0.0)
            / double(object.yOffsets.size());
        // The started box's height, not the one found: the tracker's scale estimate drifts on a player of one
        // colour, while the middle it samples stays put.
        const QPointF origin(box.x() - object.offset.x(), mean - object.detectedRect.height() + object.offset.y());
        return finitePoint(origin) ? std::optional(origin) : std::nullopt;
    };
    std::vector<QRectF> lastBoxes(m_objects.size());
    for (std::size_t index = 0; index < m_objects.size(); ++index) {
        lastBoxes[index] = m_objects[index].detectedRect;
        // A spotlight whose tracker did not start ends at once and gets no keyframes; the others
        // are still followed.
        if (!m_trackers[index])
            m_objects[index].endSeconds = m_startSeconds;
    }

    long long frameNumber = 0;
    double lastSeconds = m_startSeconds;
    while (!cancelRequested) {
        // Once the last player is lost, the rest of the video is not read.
        const bool anyTracked = std::any_of(m_trackers.begin(), m_trackers.end(), [](const auto& t) { return t != nullptr; });
        if (!anyTracked)
            break;
        auto frame = m_frames->nextFrame();
        if (!frame || frame->image.isNull())
            break;
        const double t = frame->seconds;
        lastSeconds = t;
        ++frameNumber;

        // In a hold the players stand still: the origin is kept over it, and nothing is tracked.
        const auto hold = std::find_if(m_holds.begin(), m_holds.end(),
            [&](const auto& h) { return h.start <= t && t <= h.start + h.duration; });
        if (hold != m_holds.end()) {
            for (std::size_t index = 0; index < m_objects.size(); ++index) {
                auto& object = m_objects[index];
                if (!m_trackers[index])
                    continue;
                if (const auto origin = originOf(object, lastBoxes[index])) {
                    // Both ends of the hold get the same origin, so the spotlight rests between
                    // them. The time check keeps the keyframes in order and adds each end once:
                    // for a hold from 4 s lasting 2 s, the first frame inside adds 4 and 6, and
                    // later ones add nothing.
                    for (const double at : { hold->start, hold->start + hold->duration }) {
                        if (object.keyframes.empty() || object.keyframes.back().seconds < at)
                            object.keyframes.push_back({ at, *origin });
                    }
                }
            }
            continue;
        }

        // The frame is prepared once and shared by all the trackers.
        const ObjectTracker::Frame pixels(frame->image);
        std::vector<DrawingToolObjectTrackingRect> boxes;
        for (std::size_t index = 0; index < m_objects.size(); ++index) {
            auto& tracker = m_trackers[index];
            if (!tracker)
                continue;
            auto& object = m_objects[index];
            const ObjectTracker::Observation found = tracker->update(pixels);
            const double c = found.confidence;
            // On the fourth frame, half of the vertical shift since the start goes into the
            // offset: a box that moved from 0.40 to 0.42 adds 0.01, which `originOf` then applies
            // to the origins after it.
            if (frameNumber == 4)
                object.offset.ry() += (found.box.y() - object.detectedRect.y()) * 0.5;
            // Unsure boxes are reported too, with their confidence, because this comes before the
            // checks below.
            boxes.push_back({ found.box, c });
            if (c < settings.lostConfidence()) {
                if (unsureSince[index] < 0)
                    unsureSince[index] = frameNumber;
                // Unsure for longer than the gap: the player is gone; the spotlight ends where it was last found.
                if (frameNumber - unsureSince[index] > gap) {
                    object.endSeconds = lastSureSeconds[index];
                    tracker.reset();
                }
                continue;
            }
            unsureSince[index] = -1;
            lastSureSeconds[index] = t;
            if (c > settings.sampleConfidence()) {
                lastBoxes[index] = found.box;
                object.yOffsets.push_back(found.box.y() + found.box.height() * anchor);
                if (object.yOffsets.size() > samples)
                    object.yOffsets.erase(object.yOffsets.begin());
            }
            // The first condition gives the regular keyframes; the second lets a weaker result
            // through when the last keyframe is too old. With a gap of 25 and a keyframe at frame
            // 10, confidence above 0.2 is enough from frame 36 on.
            const bool due = (frameNumber % interval == 0 && c > settings.keyframeConfidence())
                || (frameNumber - object.lastSuccesfullFrame > gap && c > 0.2);
            if (!due)
                continue;
            const auto origin = originOf(object, found.box);
            if (!origin)
                continue;
            // A player standing still adds no keyframe and leaves `lastSuccesfullFrame` alone, so
            // once the gap has passed, each frame stays due until the origin changes. The initial
            // origin of -1000 lets the first one count as a change.
            if (*origin != object.lastDetectedOrigin) {
                object.keyframes.push_back({ t, *origin });
                object.lastSuccesfullFrame = frameNumber;
            }
            object.lastDetectedOrigin = *origin;
        }
        if (progress)
            progress(t, boxes);
    }
    m_cancelled = cancelRequested;
    // A run to the end ends the animations still going at the video's end, a cancelled one where it stopped.
    const double end = m_cancelled ? lastSeconds : std::max(m_duration, lastSeconds);
    // Lost players already have their end and keep it.
    for (std::size_t index = 0; index < m_objects.size(); ++index) {
        if (!m_objects[index].endSeconds)
            m_objects[index].endSeconds = end;
    }
    m_trackers.clear();
    m_frames.reset();
}

void DrawingToolObjectTracking::postProgress(double seconds, const std::vector<DrawingToolObjectTrackingRect>& boxes)
{
    // A few a second are enough for the progress and the boxes over the video; every frame would repaint the
    // overlay at the tracker's pace.
    const auto now = std::chrono::steady_clock::now();
    if (m_lastProgress && now - *m_lastProgress < std::chrono::milliseconds(progressIntervalMs))
        return;
    std::lock_guard lock(m_progressMutex);
    m_progressSeconds = seconds;
    m_progressBoxes = boxes;
    // A hand-off still waiting on the main thread picks up the values just stored, so no second
    // one is posted.
    if (m_progressPosted)
        return;
    m_progressPosted = true;
    m_lastProgress = now;
    // Only the latest frame is handed over: a busy main thread is never queued up behind the run.
    runOnMain([self = m_self] {
        if (!self)
            return;
        double at = 0;
        std::vector<DrawingToolObjectTrackingRect> latest;
        {
            // The lock is released before the signal is emitted, so a slow slot does not hold up
            // the run.
            std::lock_guard lock(self->m_progressMutex);
            self->m_progressPosted = false;
            at = self->m_progressSeconds;
            latest = std::move(self->m_progressBoxes);
        }
        emit self->advanced(at, latest);
    });
}

void DrawingToolObjectTracking::start()
{
    if (m_thread.joinable())
        return;
    // Set before the thread starts, because the thread copies it into its hand-offs.
    m_self = this;
    m_thread = std::thread([this] {
        track([this](double seconds, const std::vector<DrawingToolObjectTrackingRect>& boxes) {
            postProgress(seconds, boxes);
        });
        m_done = true;
        runOnMain([self = m_self] {
            if (!self)
                return;
            // Joining before `finished` is emitted makes the thread's writes to the objects
            // visible to the slots. The wait is short, as posting this was the thread's last step.
            if (self->m_thread.joinable())
                self->m_thread.join();
            emit self->finished();
        });
    });
}

void DrawingToolObjectTracking::applyTo(AnimatedDrawing& drawing) const
{
    for (const auto& object : m_objects) {
        std::shared_ptr<AnimatedDrawingObject> animated;
        for (const auto& candidate : drawing.objects) {
            // The animation is found by the identity of any of its keyframes.
            if (std::any_of(candidate->objects.begin(), candidate->objects.end(),
                    [&](const auto& keyframe) { return keyframe->uniqueID == object.identity; })) {
                animated = candidate;
                break;
            }
        }
        if (!animated || animated->objects.empty())
            continue;
        // The run's positions replace whatever the spotlight did after the start.
        auto& keyframes = animated->objects;
        const double start = m_startSeconds;
        // The first keyframe is kept even if it starts later, so `keyframes.back()` below has an
        // element to return.
        keyframes.erase(std::remove_if(keyframes.begin() + 1, keyframes.end(),
                            [&](const auto& keyframe) { return keyframe->start > start; }),
            keyframes.end());
        // The last keyframe is stretched over the whole run so that the found times fall inside it
        // and can be split off; `endAnimation` below then cuts the animation back to its real end.
        keyframes.back()->end = std::max({ keyframes.back()->end, m_duration, object.endSeconds.value_or(0) });
        animated->renumber();
        for (const auto& keyframe : object.keyframes) {
            const auto edited = animated->editableKeyframe(keyframe.seconds);
            if (!edited)
                continue;
            const QRectF rect = edited->rect();
            edited->setRect(QRectF(keyframe.origin, rect.size()));
            edited->isSelected = false;
        }
        if (object.endSeconds)
            animated->endAnimation(*object.endSeconds - AnimatedDrawingObject::keyframeGap);
        animated->deselectAll();
    }
}
