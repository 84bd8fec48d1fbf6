#pragma once

#include "drawing/DrawingToolObjectTrackingRect.h"

#include <QObject>
#include <QPointer>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QUuid>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class AnimatedDrawing;
class DrawingToolObjectTrackingFrames;
class ObjectTracker;
class PlayerTrackingSettings;

// One spotlight followed by a tracking run: a copy of what the run needs of it, and what the run found.
struct DrawingToolObjectTrackingObject {
    QUuid identity;
    QRectF spotlightRect;
    // The player's box handed to the tracker, and the spotlight's origin relative to it.
    QRectF detectedRect;
    QPointF offset;
    // Recent heights of the player's anchor (box bottom + height × anchor y), oldest first.
    std::vector<double> yOffsets;
    long long lastSuccesfullFrame = 0;
    QPointF lastDetectedOrigin { -1000, -1000 };

    struct Keyframe {
        double seconds = 0;
        QPointF origin;
    };
    // The spotlight's origins the run found, in time order.
    std::vector<Keyframe> keyframes;
    // Where the spotlight's animation ends: the time its player was first lost for good, else the run's end.
    std::optional<double> endSeconds;
};

// A still frame of the tracked video (in its seconds): the players stand still through it.
struct DrawingToolObjectTrackingHold {
    double start = 0;
    double duration = 0;
};

// Spotlights following their players through a highlight's video, from the frame they were placed on: one CSRT
// tracker per spotlight on every frame after it; a spotlight's origin becomes a keyframe at the settings'
// interval when the tracker is sure enough, and after the settings' gap when it is less sure. A player the tracker
// is unsure of for longer than the gap is lost: its spotlight ends where it was last found and the others go on.
// The run works on its own copies on a thread of its own; its progress and end reach the main thread by the
// object's signals, and the keyframes are written into the drawing there in one step (`applyTo`). Cancelling keeps
// what was found.
class DrawingToolObjectTracking : public QObject {
    Q_OBJECT
public:
    // Reads the first frame and starts a tracker per spotlight on it; nothing without spotlights, without a first
    // frame, or when no tracker can start. Without settings the default ones.
    static std::unique_ptr<DrawingToolObjectTracking> make(std::unique_ptr<DrawingToolObjectTrackingFrames> frames,
        std::vector<DrawingToolObjectTrackingObject> objects, std::shared_ptr<const PlayerTrackingSettings> settings,
        std::vector<DrawingToolObjectTrackingHold> holds);
    // Stops the run and waits for its thread.
    ~DrawingToolObjectTracking() override;
    // The box a spotlight's tracker starts on, in fractions like the spotlight: the settings measure it in the
    // pixels of a frame of `frameSize` (a player four widths tall).
    static QRectF markerRect(const PlayerTrackingSettings& settings, const QRectF& spotlight, const QSizeF& frameSize);

    // Set by the owner (any thread); the run looks at it before each frame.
    std::atomic<bool> cancelRequested { false };

    double startSeconds() const { return m_startSeconds; }
    double duration() const { return m_duration; }
    // The whole run on the caller's thread; `progress` gets each frame's time and boxes.
    void track(const std::function<void(double seconds, const std::vector<DrawingToolObjectTrackingRect>&)>& progress
        = {});
    // The run on its own thread: `advanced` while it runs (the latest frame, at most every progressIntervalMs and
    // never queued up behind a busy main thread), `finished` once at its end. Main thread.
    static constexpr int progressIntervalMs = 250;
    void start();
    bool isRunning() const { return m_thread.joinable() && !m_done; }
    // After the run: the objects with what was found, and whether it was cancelled.
    const std::vector<DrawingToolObjectTrackingObject>& objects() const { return m_objects; }
    bool wasCancelled() const { return m_cancelled; }

    // Writes the found origins as keyframes of the spotlights' animations (split at each time, size kept) and
    // ends each animation at its end; keyframes the spotlights had after the start are dropped first. Spotlights
    // no longer in the drawing are skipped. Main thread.
    void applyTo(AnimatedDrawing& drawing) const;

signals:
    void advanced(double seconds, const std::vector<DrawingToolObjectTrackingRect>& boxes);
    void finished();

private:
    DrawingToolObjectTracking() = default;
    void postProgress(double seconds, const std::vector<DrawingToolObjectTrackingRect>& boxes);

    std::unique_ptr<DrawingToolObjectTrackingFrames> m_frames;
    std::vector<DrawingToolObjectTrackingObject> m_objects;
    std::vector<std::unique_ptr<ObjectTracker>> m_trackers;
    std::shared_ptr<const PlayerTrackingSettings> m_settings;
    std::vector<DrawingToolObjectTrackingHold> m_holds;
    double m_startSeconds = 0;
    double m_duration = 0;
    double m_frameRate = 25;
    bool m_cancelled = false;
    std::atomic<bool> m_done { false };
    std::thread m_thread;

    std::mutex m_progressMutex;
    bool m_progressPosted = false;
    // When the last progress was handed over; the run's thread only.
    std::optional<std::chrono::steady_clock::time_point> m_lastProgress;
    // The run itself as the main thread sees it: a hand-off that arrives after the run was dropped does nothing.
    QPointer<DrawingToolObjectTracking> m_self;
    double m_progressSeconds = 0;
    std::vector<DrawingToolObjectTrackingRect> m_progressBoxes;
};
