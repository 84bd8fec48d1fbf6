#pragma once

#include "timeline/HighlightProtocol.h"

#include <memory>
#include <vector>

class Highlight;
class MultiProject;
class MultiProjectEvent;

// A highlight of one project of a multi-project report, as reports count it: its name is its row name in
// placeholder form ("Reds attack" → "[Team] attack" with Team = Reds), so that the rows of every project meet under
// one name; everything else, numbered names included, is the wrapped highlight's, and edits go to it and its
// project. Main thread.
class MultiProjectHighlight : public HighlightProtocol, public std::enable_shared_from_this<MultiProjectHighlight> {
public:
    using EventList = std::vector<std::shared_ptr<MultiProjectEvent>>;

    // With one event wrapper per event of the highlight, in its order, made when first asked for: a report wraps
    // every highlight of its projects and reads the events of few.
    static std::shared_ptr<MultiProjectHighlight> create(
        std::shared_ptr<Highlight> highlight, std::shared_ptr<MultiProject> multiProject);

    const std::shared_ptr<Highlight>& highlight() const { return m_highlight; }
    const std::shared_ptr<MultiProject>& multiProject() const { return m_multiProject; }
    const EventList& events() const;

    Kind highlightKind() const override { return Kind::multiProjectHighlight; }
    double start() const override;
    double end() const override;
    double durationIncludingStillFrames() const override;
    QColor color() const override;
    QString rowName() const override;
    QString name() const override;
    QString numberedName() const override;
    std::optional<QString> comment() const override;

    const StillFramesInAngle& stillFramesInAngle() const override;
    void setStillFramesInAngle(StillFramesInAngle stillFrames) override;
    void modifyStillFramesInAngle(const std::function<void(StillFramesInAngle&)>& change) override;
    const std::optional<AnimatedDrawingInAngle>& animatedDrawingInAngle() const override;
    void setAnimatedDrawingInAngle(std::optional<AnimatedDrawingInAngle> drawings) override;
    void modifyAnimatedDrawingInAngle(
        const std::function<void(std::optional<AnimatedDrawingInAngle>&)>& change) override;

    std::shared_ptr<AngleLayout> angleLayout() const override;
    std::shared_ptr<AngleLayouts> angleLayouts() const override;
    std::shared_ptr<const PlayerTrackingSettings> playerTrackingSettings() const override;
    void selectAngleLayout(const std::shared_ptr<AngleLayout>& layout) override;
    TimeRange timeRange(bool resizing) const override;
    void editComment(const std::optional<QString>& comment) override;
    void setStartAndEnd(double start, double end) override;
    void saveDocument() override;
    void retimeAnnotations(double startShift, double endShift, double length) override;

    std::vector<std::shared_ptr<const EventProtocol>> allEvents() const override;
    void addClipEvent(const QString& name) override;
    void addClipTimedEvent(const QString& name, double relativeTime) override;

private:
    struct Made {};

public:
    // Through `create` only.
    MultiProjectHighlight(Made, std::shared_ptr<Highlight> highlight, std::shared_ptr<MultiProject> multiProject);

private:
    void wrapEvents() const;

    std::shared_ptr<Highlight> m_highlight;
    std::shared_ptr<MultiProject> m_multiProject;
    mutable EventList m_events;
    mutable bool m_eventsWrapped = false;
};
