#pragma once

#include <QUuid>

#include <memory>

class Timeline;

// The data source of a report: here a project timeline, whose uuid it takes so the report can tell a change of its
// own source. The rows handed out to the blocks and the playlist and multi-project sources come with the queries.
// Main thread only.
class ReportTimeline {
public:
    // Nothing without a timeline.
    static std::shared_ptr<ReportTimeline> withTimeline(std::shared_ptr<Timeline> timeline);

    explicit ReportTimeline(std::shared_ptr<Timeline> timeline);

    const QUuid& uuid() const { return m_uuid; }
    const std::shared_ptr<Timeline>& timeline() const { return m_timeline; }

    // Lets go of the source; the uuid stays.
    void empty();

private:
    QUuid m_uuid;
    std::shared_ptr<Timeline> m_timeline;
};
