// What the project does with each edit of its timeline: counts it, tells the companion apps, and posts
// "timelineChanged" once the current work is done; the explicit refresh of the timeline display shares that turn.
// The views follow the timeline's change signal themselves.

#include "project/ProjectDocument.h"

#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "remote/RemoteDispatch.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineChange.h"

#include <QPointer>

#include <utility>

void ProjectDocument::timelineDidChange(const TimelineChange& change)
{
    using Subject = TimelineChange::Subject;
    // Row and marker edits count through their undo steps; highlights and events also change without one (the
    // overlap rules, companion apps). What a reader filled in is no edit.
    if (!change.fromBatch && (change.subject == Subject::highlights || change.subject == Subject::events))
        updateChangeCount(ChangeType::changeDone);
    tellCompanions(change);

    scheduleTimelineRefresh(false, false);
}

void ProjectDocument::refreshTimeline(bool redraw)
{
    scheduleTimelineRefresh(true, redraw);
}

void ProjectDocument::scheduleTimelineRefresh(bool pane, bool redraw)
{
    if (!isMainThread()) {
        runOnMain([document = QPointer<ProjectDocument>(this), pane, redraw] {
            if (document)
                document->scheduleTimelineRefresh(pane, redraw);
        });
        return;
    }
    m_pendingRefresh.pane = m_pendingRefresh.pane || pane;
    m_pendingRefresh.redraw = m_pendingRefresh.redraw || redraw;
    if (m_pendingRefresh.queued)
        return;
    m_pendingRefresh.queued = true;
    runOnMain([document = QPointer<ProjectDocument>(this)] {
        if (!document)
            return;
        const PendingRefresh due = std::exchange(document->m_pendingRefresh, {});
        if (due.pane) {
            document->refreshTimelineNow(due.redraw);
            return;
        }
        NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::timelineChanged),
            document->m_timeline.get(), { { QStringLiteral("redraw"), false } });
    });
}

void ProjectDocument::tellCompanions(const TimelineChange& change)
{
    using Subject = TimelineChange::Subject;
    using Kind = TimelineChange::Kind;
    if (!change.tellsCompanions)
        return;
    RemoteDispatch& dispatch = *m_remoteDispatch;
    if (change.subject == Subject::rows && change.row) {
        if (change.kind == Kind::removed) {
            dispatch.rowDeleted(change.name);
            return;
        }
        if (change.kind == Kind::changed) {
            dispatch.dispatchAsync([weak = std::weak_ptr<RemoteDispatch>(m_remoteDispatch),
                                       previousName = change.previousName, name = change.name, color = change.color] {
                if (const auto remote = weak.lock())
                    remote->rowEdited(previousName, name, color);
            });
            return;
        }
    }
    if (change.subject == Subject::rows || change.subject == Subject::markers || !change.highlight) {
        dispatch.highlightsChanged();
        return;
    }
    switch (change.kind) {
    case Kind::added:
        if (dispatch.hasReceivers())
            dispatch.highlightAdded(change.highlight);
        return;
    case Kind::removed:
        dispatch.highlightDeleted(change.highlight);
        return;
    case Kind::changed:
        dispatch.highlightEdited(change.before ? change.before : change.highlight, change.highlight);
        return;
    }
}
