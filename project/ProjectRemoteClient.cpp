// A capture project that follows another Mac's web hook: the sender's highlights, counted from the start of its
// current capture run, are placed on this timeline by the offset of the two capture starts. Nothing arrives
// before this project records; what falls before its current run is dropped. Main thread.

#include "project/ProjectDocument.h"

#include "platform/Dispatch.h"
#include "remote/RemoteClient.h"
#include "remote/RemoteConnection.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "video/MainVideo.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

// Edits and deletions find their highlight by start and end within this; the margin keeps a difference of
// exactly 0.05 s outside however its decimal times round.
constexpr double matchTolerance = 0.05 - 1e-9;

bool matches(double start, double end, const RemoteHighlight& record)
{
    return std::fabs(start - record.start) < matchTolerance && std::fabs(end - record.end) < matchTolerance;
}

bool matches(const Highlight& highlight, const RemoteHighlight& record)
{
    return matches(highlight.start(), highlight.end(), record);
}

// The first of the timeline's rows with exactly this name.
std::shared_ptr<Row> firstRowNamed(Timeline& timeline, const QString& name)
{
    for (const auto& row : timeline.rows()) {
        if (row->name() == name)
            return row;
    }
    return nullptr;
}

// Whether the row of the record's name holds one at the record's times already: a reconnection's snapshot brings
// the highlights again.
bool alreadyPlaced(Timeline& timeline, const RemoteHighlight& record)
{
    const auto row = firstRowNamed(timeline, record.name);
    if (!row)
        return false;
    return row->readWriteLock().read([&] {
        for (const auto& highlight : row->highlights()) {
            if (matches(*highlight, record))
                return true;
        }
        return false;
    });
}

// `alreadyPlaced` for a whole snapshot: each named row's spans are read once and sorted by start, so that a
// reconnection's snapshot of a long run is checked in n log n, not against every highlight of its row in turn.
class PlacedSpans {
public:
    explicit PlacedSpans(Timeline& timeline)
    {
        for (const auto& row : timeline.rows()) {
            if (m_rows.contains(row->name()))
                continue;
            auto& spans = m_rows[row->name()];
            row->readWriteLock().read([&] {
                spans.reserve(row->highlights().size());
                for (const auto& highlight : row->highlights())
                    spans.emplace_back(highlight->start(), highlight->end());
            });
            std::sort(spans.begin(), spans.end());
        }
    }
    bool contains(const RemoteHighlight& record) const
    {
        const auto row = m_rows.constFind(record.name);
        if (row == m_rows.constEnd())
            return false;
        const auto& spans = *row;
        const std::pair from(record.start - matchTolerance, -std::numeric_limits<double>::infinity());
        for (auto each = std::lower_bound(spans.begin(), spans.end(), from);
             each != spans.end() && each->first < record.start + matchTolerance; ++each) {
            if (matches(each->first, each->second, record))
                return true;
        }
        return false;
    }

private:
    QHash<QString, std::vector<std::pair<double, double>>> m_rows;
};

} // namespace

void ProjectDocument::setRemoteClient(std::shared_ptr<RemoteClient> client)
{
    if (m_remoteClient && m_remoteClient != client)
        m_remoteClient->disconnect();
    m_remoteClient = std::move(client);
    if (m_remoteClient)
        m_remoteClient->setDelegate(this);
}

std::optional<double> ProjectDocument::remoteCaptureTimeOffset()
{
    if (!m_remoteClient)
        return std::nullopt;
    const MainVideo* video = mainVideo();
    const auto& localStart = video->captureStartTime();
    // Cached for this recording: another local start (or none) computes it again.
    if (const auto& cached = m_remoteClient->timeDiff();
        cached && localStart && cached->localCaptureStartMs == localStart->toMSecsSinceEpoch())
        return cached->seconds;
    const auto& senderStart = m_remoteClient->captureStart();
    if (!senderStart || !video->recording() || !localStart)
        return std::nullopt;
    const double offset
        = *senderStart - double(localStart->toMSecsSinceEpoch()) / 1000.0 + video->previousCaptureDuration();
    m_remoteClient->setTimeDiff(RemoteClient::TimeDiff { offset, localStart->toMSecsSinceEpoch() });
    return offset;
}

std::optional<RemoteHighlight> ProjectDocument::shiftedRemoteHighlight(RemoteHighlight record)
{
    const auto offset = remoteCaptureTimeOffset();
    if (!offset)
        return std::nullopt;
    record.start += *offset;
    record.end += *offset;
    // Far-off times from the sender (or its capture start) can sum to infinity.
    if (!std::isfinite(record.start) || !std::isfinite(record.end))
        return std::nullopt;
    const double previous = mainVideo()->previousCaptureDuration();
    if (!(record.start >= previous && record.start >= 0))
        return std::nullopt;
    return record;
}

void ProjectDocument::applyRemoteHighlightAdd(RemoteHighlight record)
{
    const auto shifted = shiftedRemoteHighlight(std::move(record));
    if (!shifted || alreadyPlaced(*m_timeline, *shifted))
        return;
    m_timeline->addRemoteHighlight(*shifted, false);
    refreshTimeline(false);
}

void ProjectDocument::applyRemoteHighlights(std::vector<RemoteHighlight> records)
{
    if (!remoteCaptureTimeOffset())
        return;
    const PlacedSpans placed(*m_timeline);
    std::vector<RemoteHighlight> kept;
    kept.reserve(records.size());
    for (auto& each : records) {
        auto shifted = shiftedRemoteHighlight(std::move(each));
        if (shifted && !placed.contains(*shifted))
            kept.push_back(std::move(*shifted));
    }
    if (!kept.empty())
        m_timeline->addRemoteHighlights(kept);
}

void ProjectDocument::applyRemoteHighlightEdit(RemoteHighlight before, RemoteHighlight after)
{
    const auto old = shiftedRemoteHighlight(std::move(before));
    if (!old)
        return;
    const auto changed = shiftedRemoteHighlight(std::move(after));
    if (!changed)
        return;
    // Written straight into the highlight, so the timeline's own intake rule is applied here.
    for (const auto& event : changed->events) {
        if (event.time && !std::isfinite(*event.time))
            return;
    }
    const auto row = firstRowNamed(*m_timeline, old->name);
    if (!row)
        return;
    const auto highlight = row->readWriteLock().read([&]() -> std::shared_ptr<Highlight> {
        for (const auto& each : row->highlights()) {
            if (matches(*each, *old))
                return each;
        }
        return nullptr;
    });
    if (!highlight)
        return;
    // Applied directly, without undo: the edit is the sender's, and the highlight keeps its row.
    row->readWriteLock().write([&] {
        highlight->storeStart(changed->start);
        highlight->storeEnd(changed->end);
        highlight->storeComment(changed->comment);
        row->highlightTimesChanged();
    });
    Highlight::EventList events;
    for (const auto& event : changed->events) {
        events.push_back(event.time ? std::make_shared<Event>(event.name, *event.time, highlight)
                                    : std::make_shared<Event>(event.name, highlight));
    }
    highlight->setEvents(std::move(events));
    refreshTimeline(false);
}

void ProjectDocument::applyRemoteHighlightDelete(RemoteHighlight record)
{
    const auto shifted = shiftedRemoteHighlight(std::move(record));
    if (!shifted)
        return;
    if (const auto row = firstRowNamed(*m_timeline, shifted->name))
        row->removeHighlight(shifted->start, shifted->end);
    refreshTimeline(false);
}

void ProjectDocument::applyRemoteRowEdit(const QString& oldName, const QString& newName, const QColor& color)
{
    if (oldName != newName)
        m_timeline->renameRow(oldName, newName);
    if (const auto row = firstRowNamed(*m_timeline, newName))
        row->setColor(color);
    refreshTimeline(false);
}

void ProjectDocument::deleteRemoteRow(const QString& name)
{
    if (m_timeline->rowNamed(name))
        m_timeline->removeRow(name);
    refreshTimeline(false);
}

void ProjectDocument::applyRemoteStartCapture()
{
    if (mainVideo()->recording() || !captureMode())
        return;
    runOnMain([weak = QPointer<ProjectDocument>(this)] {
        if (weak && !weak->mainVideo()->recording() && weak->captureMode())
            weak->mainVideo()->startRecording();
    });
}

void ProjectDocument::applyRemotePauseCapture(RemoteClient& client)
{
    if (!mainVideo()->recording() || !captureMode())
        return;
    client.clearCapture();
    mainVideo()->stopRecording();
}
