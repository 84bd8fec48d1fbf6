#pragma once

#include "timeline/HighlightProtocol.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class Angles;
class DrawingTool;
class Highlight;

// One clip of a sub-video window or of an export: a highlight of any kind placed at `start` on the composition's
// time axis. It answers the clip interface itself: start, end and the durations are composition times; the
// comment, the times of the source, the drawings and saving go to the wrapped highlight and its document. The
// entry does not own the highlight's model: that stays with its row, playlist or report. Main thread.
class SubVideoHighlight : public HighlightProtocol, public std::enable_shared_from_this<SubVideoHighlight> {
public:
    using List = std::vector<std::shared_ptr<SubVideoHighlight>>;

    SubVideoHighlight(std::shared_ptr<HighlightProtocol> highlight, double start);

    // A list of entries comes back as it is; anything else is wrapped anew, end to end as the composition has them.
    static List wrap(const std::vector<std::shared_ptr<HighlightProtocol>>& highlights);
    // The video tracks the entries' effective layouts show, each once, in no particular order.
    static std::vector<std::int32_t> usedVideoTrackIDs(const List& entries);

    const std::shared_ptr<HighlightProtocol>& highlight() const { return m_highlight; }
    void setHighlight(std::shared_ptr<HighlightProtocol> highlight) { m_highlight = std::move(highlight); }
    void setStart(double start) { m_start = start; }

    bool markForRemoval = false;
    // How far the clip may grow before its start and after its end while the window resizes it.
    std::optional<double> resizeStart;
    std::optional<double> resizeEnd;
    std::shared_ptr<DrawingTool> drawingTool;

    // --- composition times
    double start() const override { return m_start; }
    double end() const override { return m_start + duration(); }
    // A clip that begins before its video (negative start) counts from 0: its length is the wrapped end.
    double duration() const override;
    // The clip plus the holds of its still frames (none for a clip that begins before its video).
    double playbackDuration() const;
    double durationIncludingStillFrames() const override { return playbackDuration(); }
    double videoStart() const;
    double videoEnd() const;
    TimeRange timeRange(bool resizing) const override;

    // --- derived from the wrapped highlight
    std::shared_ptr<Angles> angles() const;
    // True when the current layout carries still frames or animated objects.
    bool hasDrawings() const;
    // The package of the document that owns the wrapped highlight; nothing when it is gone or has no file.
    std::optional<QString> documentURL() const;
    // The current layout's still frames by start (equal starts keep their stored order).
    StillFrameList stillFrames() const;
    void setStillFrames(const StillFrameList& stillFrames) { setStillFramesInCurrentAngle(stillFrames); }
    // The timeline highlight just before the wrapped one in its row; nothing for the first and other kinds.
    std::shared_ptr<Highlight> previousHighlightInRow() const;
    std::shared_ptr<AnimatedDrawing> animatedDrawing() const { return animatedDrawingInCurrentAngle(); }
    // The events of a wrapped timeline highlight or playlist item in their stored order; none for other kinds.
    std::vector<std::shared_ptr<const EventProtocol>> events() const { return allEvents(); }

    // --- the clip interface, handed on
    Kind highlightKind() const override { return Kind::subVideoHighlight; }
    QColor color() const override { return m_highlight->color(); }
    QString rowName() const override { return m_highlight->rowName(); }
    QString name() const override { return m_highlight->name(); }
    QString numberedName() const override { return m_highlight->numberedName(); }
    QString overlayTitle() const override { return m_highlight->overlayTitle(); }
    QString listTitle() const override { return m_highlight->listTitle(); }
    std::optional<QString> comment() const override { return m_highlight->comment(); }
    const StillFramesInAngle& stillFramesInAngle() const override { return m_highlight->stillFramesInAngle(); }
    void setStillFramesInAngle(StillFramesInAngle stillFrames) override;
    void modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change) override;
    const std::optional<AnimatedDrawingInAngle>& animatedDrawingInAngle() const override;
    void setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings) override;
    void modifyAnimatedDrawingInAngle(
        const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change) override;
    std::shared_ptr<AngleLayout> angleLayout() const override { return m_highlight->angleLayout(); }
    std::shared_ptr<AngleLayouts> angleLayouts() const override { return m_highlight->angleLayouts(); }
    std::shared_ptr<const PlayerTrackingSettings> playerTrackingSettings() const override;
    void selectAngleLayout(const std::shared_ptr<AngleLayout>& layout) override;
    void editComment(const std::optional<QString>& comment) override { m_highlight->editComment(comment); }
    void setStartAndEnd(double start, double end) override { m_highlight->setStartAndEnd(start, end); }
    void saveDocument() override { m_highlight->saveDocument(); }
    void retimeAnnotations(double startShift, double endShift, double length) override;
    std::vector<std::shared_ptr<const EventProtocol>> allEvents() const override;
    void addClipEvent(const QString& name) override { m_highlight->addClipEvent(name); }
    void addClipTimedEvent(const QString& name, double relativeTime) override
    {
        m_highlight->addClipTimedEvent(name, relativeTime);
    }

private:
    std::shared_ptr<HighlightProtocol> m_highlight;
    double m_start = 0;
};
