#include "reports/ReportTimeline.h"

#include "timeline/Timeline.h"

std::shared_ptr<ReportTimeline> ReportTimeline::withTimeline(std::shared_ptr<Timeline> timeline)
{
    if (!timeline)
        return nullptr;
    return std::make_shared<ReportTimeline>(std::move(timeline));
}

ReportTimeline::ReportTimeline(std::shared_ptr<Timeline> timeline)
    : m_uuid(timeline ? timeline->uuid() : QUuid::createUuid())
    , m_timeline(std::move(timeline))
{
}

void ReportTimeline::empty()
{
    m_timeline.reset();
}
