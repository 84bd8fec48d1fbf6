#pragma once

#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingToolHighlight.h"
#include "media/TimeRange.h"
#include "services/StillFrameTimeRange.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class PlayerTrackingSettings;
class AngleLayout;
class AngleLayouts;
class EventProtocol;

// What players, the drawing tool, the exporter and reports need of a clip, whatever kind it is (timeline
// highlight, playlist item, multi-project highlight, sub-video entry). The per-layout annotations are keyed by the
// uuid of an AngleLayout; "the current layout" below is the clip's effective angleLayout().
class HighlightProtocol : public DrawingToolHighlight {
public:
    enum class Kind { highlight, playlistHighlight, multiProjectHighlight, subVideoHighlight, other };

    virtual ~HighlightProtocol() = default;

    virtual Kind highlightKind() const = 0;
    virtual double start() const = 0;
    virtual double end() const = 0;
    virtual double duration() const { return end() - start(); }
    double durationIncludingStillFrames() const override = 0;
    virtual QColor color() const = 0;
    virtual QString rowName() const = 0;
    virtual QString name() const = 0;
    virtual QString numberedName() const = 0;
    // The title shown over the video and the numbered title of lists.
    virtual QString overlayTitle() const { return name(); }
    virtual QString listTitle() const { return numberedName(); }
    virtual std::optional<QString> comment() const = 0;

    virtual const StillFramesInAngle& stillFramesInAngle() const = 0;
    virtual void setStillFramesInAngle(StillFramesInAngle stillFrames) = 0;
    virtual void modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change) = 0;
    virtual const std::optional<AnimatedDrawingInAngle>& animatedDrawingInAngle() const = 0;
    virtual void setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings) = 0;
    virtual void modifyAnimatedDrawingInAngle(const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change)
        = 0;

    virtual std::shared_ptr<AngleLayout> angleLayout() const = 0;
    // Never null.
    virtual std::shared_ptr<AngleLayouts> angleLayouts() const = 0;
    // The tracking numbers of the clip's sport; never null.
    virtual std::shared_ptr<const PlayerTrackingSettings> playerTrackingSettings() const = 0;
    virtual void selectAngleLayout(const std::shared_ptr<AngleLayout>& layout) = 0;
    // The clip's range in its source media at timescale 600000; `resizing` asks for the range a resize may
    // reach (a sub-video entry widens by its resize rooms, a stand-alone playlist item leaves its trims off).
    virtual TimeRange timeRange(bool resizing) const = 0;
    virtual void editComment(const std::optional<QString>& comment) = 0;
    virtual void setStartAndEnd(double start, double end) = 0;
    virtual void saveDocument() = 0;
    // The common re-timing after a trim; a wrapper hands it on to the clip it wraps.
    virtual void retimeAnnotations(double startShift, double endShift, double length);

    virtual std::vector<std::shared_ptr<const EventProtocol>> allEvents() const { return {}; }
    // An untimed event by name, as the kind adds it; nothing for kinds without events of their own.
    virtual void addClipEvent(const QString& name) { (void)name; }
    // A timed event at `relativeTime` seconds after the clip's start, as the kind stores it.
    virtual void addClipTimedEvent(const QString& name, double relativeTime)
    {
        (void)name;
        (void)relativeTime;
    }

    // Under the current layout; without one the first entry of the table (empty when there is none).
    StillFrameList stillFramesInCurrentAngle() const;
    // Stores under the current layout; without one nothing.
    void setStillFramesInCurrentAngle(const StillFrameList& stillFrames);
    std::shared_ptr<AnimatedDrawing> animatedDrawingInCurrentAngle() const override;
    // Stores under the current layout, or with null removes that entry; without a current layout nothing.
    void setAnimatedDrawingInCurrentAngle(const std::shared_ptr<AnimatedDrawing>& drawing) override;
    // Same object of the same kind (timeline, playlist or sub-video highlights only).
    bool isSameHighlight(const HighlightProtocol* other) const;
    bool isSameDrawingHighlight(const DrawingToolHighlight& other) const override;

    static double totalDuration(const std::vector<std::shared_ptr<HighlightProtocol>>& clips);
    // Distinct track ids of the positions of the clips' effective layouts, in no particular order.
    static std::vector<std::int32_t> usedVideoTrackIDs(const std::vector<std::shared_ptr<HighlightProtocol>>& clips);
};
