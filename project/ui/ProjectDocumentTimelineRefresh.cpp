// The body of the timeline refresh: tells the observers of the timeline and redraws the window's timeline pane.

#include "project/ProjectDocument.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineTitles.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"

void ProjectDocument::refreshTimelineNow(bool redraw)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::timelineChanged), m_timeline.get(),
        { { QStringLiteral("redraw"), redraw } });
    auto* pane = dynamic_cast<TimelineViewController*>(timelinePane());
    if (!pane)
        return;
    if (redraw) {
        if (TimelineView* view = pane->timelineView())
            view->reloadAppearance();
        if (TimelineTitles* titles = pane->timelineTitles())
            titles->reloadPreferences();
    }
    pane->refreshAll();
}
