#pragma once

#include "detection/SportDetectorType.h"
#include "platform/Document.h"
#include "project/TimelineSorting.h"
#include "video/AngleLayouts.h"

#include <QUuid>

#include <memory>

class RemoteDispatch;
class Timeline;
enum class TimelineMode : int;

// The analysis project. For now it holds what the timeline model reaches through its weak back link: the
// current timeline, the mode and row sorting, the remote dispatch, the refresh of the timeline display, and,
// through the base, the undo manager and the edited state. Main thread only.
class ProjectDocument : public Document {
public:
    static constexpr const char* typeName = "Qorl Project";

    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    const QUuid& uuid() const { return m_uuid; }
    // The package's folder of still-frame images; empty while the project has no file.
    QString stillFramesFolder() const;
    // Always present while the document exists.
    const std::shared_ptr<Timeline>& timeline() const { return m_timeline; }
    const std::shared_ptr<RemoteDispatch>& remoteDispatch() const { return m_remoteDispatch; }

    TimelineMode mode() const { return m_mode; }
    void setMode(TimelineMode mode) { m_mode = mode; }
    TimelineSorting sorting() const { return m_sorting; }
    void setSorting(TimelineSorting sorting) { m_sorting = sorting; }

    // The layouts of the project until its angle model exists; never null.
    const std::shared_ptr<AngleLayouts>& angleLayouts() const { return m_angleLayouts; }
    const std::shared_ptr<AngleLayout>& currentAngleLayout() const { return m_currentAngleLayout; }
    void setCurrentAngleLayout(std::shared_ptr<AngleLayout> layout) { m_currentAngleLayout = std::move(layout); }
    const std::shared_ptr<AngleLayout>& currentSubVideoAngleLayout() const { return m_currentSubVideoAngleLayout; }
    // Keeps the current one when the new one has the same identity.
    void setCurrentSubVideoAngleLayout(std::shared_ptr<AngleLayout> layout);

    SportDetectorType detectedSport() const { return m_detectedSport; }
    int detectedSportVersion() const { return m_detectedSportVersion; }

    // Saves the package when the project has a file; an untitled project waits for its first save-as.
    void saveDocument();

    // Returns at once; on a later turn of the main loop, when the document still exists, posts "timelineChanged"
    // with the timeline as object, which the timeline pane observes. `redraw` asks the pane for a full redraw
    // first.
    void refreshTimeline(bool redraw);
    // Sorts the rows by `sorting` and refreshes; does nothing at all for the manual order.
    void applySorting();

private:
    QUuid m_uuid;
    TimelineSorting m_sorting = TimelineSorting::manual;
    std::shared_ptr<Timeline> m_timeline;
    TimelineMode m_mode;
    std::shared_ptr<RemoteDispatch> m_remoteDispatch;
    std::shared_ptr<AngleLayouts> m_angleLayouts;
    std::shared_ptr<AngleLayout> m_currentAngleLayout;
    std::shared_ptr<AngleLayout> m_currentSubVideoAngleLayout;
    SportDetectorType m_detectedSport = SportDetectorType::Default;
    int m_detectedSportVersion = 0;
};
