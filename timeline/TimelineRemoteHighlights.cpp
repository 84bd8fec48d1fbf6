// Highlights received from companion devices, checked before they enter the model; the rest of Timeline is in
// Timeline.cpp.

#include "timeline/Timeline.h"

#include "remote/RemoteHighlight.h"
#include "services/Logging.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineHost.h"
#include "timeline/TimelineOrderings.h"

#include <QHash>

#include <cmath>
#include <utility>

namespace {

// QString sizes count UTF-16 units, so a character that needs a surrogate pair counts twice
// towards these limits.
constexpr qsizetype maximumNameLength = 1024;
constexpr qsizetype maximumCommentLength = 100000;
constexpr std::size_t maximumEventCount = 10000;
// Far beyond any match or combined project (about 11 days); a peer's times past it are no video's.
constexpr double maximumSeconds = 1e6;

// Why a received highlight cannot enter the model, or nothing when it can.
std::optional<QString> invalidReason(const RemoteHighlight& received)
{
    // This has to come first: comparisons with NaN are false, so a NaN time would slip through
    // both tests below.
    if (!std::isfinite(received.start) || !std::isfinite(received.end))
        return QStringLiteral("time is not finite");
    // Equal times pass, so a highlight of zero length is accepted.
    if (received.start > received.end)
        return QStringLiteral("start lies after end");
    // The limit holds on both sides of zero; a moderately negative time is let through.
    if (std::fabs(received.start) > maximumSeconds || std::fabs(received.end) > maximumSeconds)
        return QStringLiteral("time out of range");
    if (received.name.size() > maximumNameLength)
        return QStringLiteral("row name too long");
    if (received.comment && received.comment->size() > maximumCommentLength)
        return QStringLiteral("comment too long");
    if (received.events.size() > maximumEventCount)
        return QStringLiteral("too many events");
    for (const auto& event : received.events) {
        if (event.name.size() > maximumNameLength)
            return QStringLiteral("event name too long");
        // An event without a time is valid; only a time that is present gets tested.
        if (event.time && (!std::isfinite(*event.time) || std::fabs(*event.time) > maximumSeconds))
            return QStringLiteral("event time is not finite or out of range");
    }
    return std::nullopt;
}

// Logs the reason for a refusal under the caller's name, so callers only have to skip the
// highlight.
bool acceptable(const RemoteHighlight& received, const char* operation)
{
    const auto reason = invalidReason(received);
    if (reason)
        logInternal(QStringLiteral("Timeline"),
            QStringLiteral("%1 :: dropped a received highlight: %2").arg(QLatin1String(operation), *reason));
    return !reason;
}

} // namespace

// Builds the highlight with its comment and events but puts it into no list. The values are taken
// as they are, so callers run `acceptable` first. The highlight has to exist before its events,
// because each event is constructed with a link back to it.
std::shared_ptr<Highlight> Timeline::makeRemoteHighlight(
    const std::shared_ptr<Row>& row, const RemoteHighlight& received)
{
    auto highlight = std::make_shared<Highlight>(row, received.start, received.end, std::optional<QUuid>());
    highlight->storeComment(received.comment);
    auto& events = highlight->mutableEvents();
    for (const auto& event : received.events) {
        events.push_back(event.time ? std::make_shared<Event>(event.name, *event.time, highlight)
                                    : std::make_shared<Event>(event.name, highlight));
    }
    return highlight;
}

std::shared_ptr<Highlight> Timeline::addRemoteHighlight(const RemoteHighlight& received, bool allowOverlap)
{
    // An empty row name is refused before `acceptable` runs and so leaves no log entry.
    if (received.name.isEmpty() || !acceptable(received, "addRemoteHighlight"))
        return nullptr;
    if (!rowNamed(received.name))
        addRow(received.name, received.color, true);
    // Looked up again after the possible add, so a row that could not be created ends here with
    // null.
    const auto row = rowNamed(received.name);
    if (!row)
        return nullptr;
    RowAddOptions options;
    options.allowOverlap = allowOverlap;
    return row->addHighlight(makeRemoteHighlight(row, received), options);
}

// Groups the highlights by row name first, so that each row is locked, sorted, cleaned up and
// announced once however many highlights it receives. Names A, B, A give two groups, A with the
// first and third highlight and B with the second. Unlike the single add, this writes to the row's
// list directly and does not go through the row's `addHighlight`.
void Timeline::addRemoteHighlights(const std::vector<RemoteHighlight>& received)
{
    // The vector keeps the groups in order of first arrival, and the hash gives a name's position
    // in it. The pointers refer into `received`, which must stay unchanged during the call.
    std::vector<std::pair<QString, std::vector<const RemoteHighlight*>>> byName;
    QHash<QString, std::size_t> entryOfName;
    for (const auto& each : received) {
        if (each.name.isEmpty() || !acceptable(each, "addRemoteHighlights"))
            continue;
        auto entry = entryOfName.find(each.name);
        if (entry == entryOfName.end()) {
            if (!rowNamed(each.name))
                addRow(each.name, each.color, true);
            // The position is taken before the group is appended, so it is exactly the index the
            // new group gets.
            entry = entryOfName.insert(each.name, byName.size());
            byName.emplace_back(each.name, std::vector<const RemoteHighlight*>());
        }
        byName[*entry].second.push_back(&each);
    }

    // Stays false when every highlight was dropped or no row was found, and then no change is
    // reported.
    bool changedAny = false;
    for (const auto& [name, highlights] : byName) {
        const auto row = rowNamed(name);
        if (!row)
            continue;
        // The highlights are built before the lock is taken, which keeps the write section down to
        // the list itself.
        HighlightList made;
        made.reserve(highlights.size());
        for (const auto* each : highlights)
            made.push_back(makeRemoteHighlight(row, *each));
        // Appending, sorting and cleaning up happen in one write section, so a reader that takes
        // the lock cannot meet the list half done. As the sort is stable, a received highlight
        // lands behind an existing one with the same start.
        row->readWriteLock().write([&] {
            auto& list = row->mutableHighlights();
            list.insert(list.end(), made.begin(), made.end());
            sortHighlightsByStart(list);
            row->cleanUpHighlights();
        });
        // Called once the write section is over, so subscribers are not run from inside it.
        notifySubscriptions(*row);
        changedAny = true;
    }
    // The received highlights must reach the saved project.
    if (changedAny)
        didChange({ .tellsCompanions = true });
}

void Timeline::removeRemoteHighlight(const RemoteHighlight& received)
{
    // A refused highlight removes nothing, yet the refresh below still runs.
    if (acceptable(received, "removeRemoteHighlight")) {
        // The row removes the one closest match within its tolerance.
        if (const auto row = rowNamed(received.name))
            row->removeHighlight(received.start, received.end);
    }
    // Shown again also when nothing matched.
    if (auto* owner = document())
        owner->refreshTimeline(false);
}
