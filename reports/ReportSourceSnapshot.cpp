/*
 * Answers a report's questions about highlights from rows held in memory, for a timeline, a
 * playlist or several projects at once. A query first checks the demand: a row outside it gives no
 * result, and the attempt is remembered in a flag. The lists over all rows are built on first use,
 * both together, and kept for later calls; a playlist brings its own. Row queries look names up
 * per project, after placeholders are replaced with that project's variables. Two snapshots can
 * also be compared by content, to tell whether they would read the same.
 */
#include "reports/ReportSourceSnapshot.h"

#include "reports/ReportRowRecords.h"
#include "services/StringExtensions.h"

#include <algorithm>

// Each entry counts in full: a highlight listed twice adds its duration twice, and overlapping
// ones are not merged. An empty list gives 0, and null entries are not allowed.
double totalDuration(const ReportHighlightList& highlights)
{
    double total = 0;
    for (const ReportHighlightRecord* highlight : highlights)
        total += highlight->duration();
    return total;
}

namespace {

bool sameEvent(const ReportHighlightRecord::Event& a, const ReportHighlightRecord::Event& b)
{
    return a.name == b.name && a.time == b.time && a.ownName == b.ownName;
}

// Compares by value, since two snapshots hold separate records. The wrapped pointer takes no part
// in the comparison.
bool sameRecord(const ReportHighlightRecord& a, const ReportHighlightRecord& b)
{
    return a.object == b.object && a.kind == b.kind && a.start == b.start && a.end == b.end && a.name == b.name
        && a.color == b.color && a.project == b.project && a.identity == b.identity
        && std::equal(a.events.begin(), a.events.end(), b.events.begin(), b.events.end(), sameEvent);
}

bool sameList(const ReportHighlightList& a, const ReportHighlightList& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
        [](const ReportHighlightRecord* x, const ReportHighlightRecord* y) { return sameRecord(*x, *y); });
}

} // namespace

// True only when every compared part is equal. Several projects always give false, even for a
// snapshot compared with itself, so a caller has to treat such a source as changed.
bool ReportSourceSnapshot::readsAs(const ReportSourceSnapshot& other) const
{
    // The equal project counts checked here keep the index into other.m_projects in range in the
    // loop below.
    if (!(m_demand == other.m_demand) || m_kind != other.m_kind || m_kind == Kind::multiProject || m_windowStart != other.m_windowStart
        || m_windowEnd != other.m_windowEnd || m_projects.size() != other.m_projects.size()
        || !std::equal(m_records.begin(), m_records.end(), other.m_records.begin(), other.m_records.end(), sameRecord))
        return false;
    // A playlist's lists do not come from its rows, so they are compared directly. With a demand
    // short of every row both accessors return the empty list, which compares equal, and both
    // snapshots get their read-beyond flag set.
    if (m_kind == Kind::playlist && (!sameList(allHighlights(), other.allHighlights())
            || !sameList(highlightsByTime(), other.highlightsByTime())))
        return false;
    for (std::size_t index = 0; index < m_projects.size(); ++index) {
        const Project& own = m_projects[index];
        const Project& theirs = other.m_projects[index];
        if (own.variables != theirs.variables || own.firstRowByName.size() != theirs.firstRowByName.size())
            return false;
        // A timeline's rows: the lists of every highlight and of the first rows follow from them.
        const auto sameRows = [](const std::shared_ptr<const ReportRowRecords>& a,
                                  const std::shared_ptr<const ReportRowRecords>& b) {
            // Rows shared by both snapshots are equal without a look at their records.
            return a == b
                || (a->rowName == b->rowName
                    && std::equal(a->own.begin(), a->own.end(), b->own.begin(), b->own.end(), sameRecord));
        };
        if (!std::equal(own.rows.begin(), own.rows.end(), theirs.rows.begin(), theirs.rows.end(), sameRows))
            return false;
        // The sizes were found equal above, so finding each own name on the other side proves that
        // both hold the same names.
        if (m_kind == Kind::playlist) {
            for (auto row = own.firstRowByName.constBegin(); row != own.firstRowByName.constEnd(); ++row) {
                const auto found = theirs.firstRowByName.constFind(row.key());
                if (found == theirs.firstRowByName.constEnd() || !sameList(*row.value(), **found))
                    return false;
            }
        }
    }
    return true;
}

// Not a plain test: a false answer also records that something outside the demand was asked for.
// Call it only when the answer really depends on every row.
bool ReportSourceSnapshot::holdsEveryRow() const
{
    if (m_demand.isEveryRow())
        return true;
    // Relaxed order is enough for the flag itself, but it publishes no other data to a thread that
    // reads it.
    m_readBeyond.store(true, std::memory_order_relaxed);
    return false;
}

// Counts stored records, not list entries, so a record that appears in several lists is counted
// once.
std::size_t ReportSourceSnapshot::recordCount() const
{
    std::size_t count = m_records.size();
    for (const Project& project : m_projects) {
        for (const auto& row : project.rows)
            count += row->own.size() + row->wrapped.size();
    }
    return count;
}

const ReportHighlightList& ReportSourceSnapshot::allHighlights() const
{
    static const ReportHighlightList none;
    if (!holdsEveryRow())
        return none;
    // Both list accessors share this once-flag, so whichever is called first fills both lists, and
    // a concurrent caller waits until they are complete. The returned reference lives as long as
    // the snapshot.
    std::call_once(m_listsMade, [this] { makeLists(); });
    return m_all;
}

const ReportHighlightList& ReportSourceSnapshot::highlightsByTime() const
{
    static const ReportHighlightList none;
    if (!holdsEveryRow())
        return none;
    std::call_once(m_listsMade, [this] { makeLists(); });
    return m_byTime;
}

// Appends without clearing, so a second run would double the lists; it must be reached only
// through the once-flag.
void ReportSourceSnapshot::makeLists() const
{
    // A playlist's are made with it.
    if (m_kind != Kind::timeline && m_kind != Kind::multiProject)
        return;
    // Both lists follow project order, then row order. The second is the first narrowed to the
    // window, not sorted by time.
    for (const Project& project : m_projects) {
        for (const auto& row : project.rows) {
            const ReportHighlightList& listed = m_kind == Kind::multiProject ? row->wrappedList : row->ownList;
            m_all.insert(m_all.end(), listed.begin(), listed.end());
            // A multi-project highlight is inside its project's window by the times of the highlight it wraps.
            for (std::size_t index = 0; index < listed.size(); ++index) {
                // The own records and the chosen list run in parallel: entry i of the list must
                // belong to own record i, and the list must not be longer.
                const ReportHighlightRecord& own = row->own[index];
                if (isInsideWindow(own.start, own.end, project.windowStart, project.windowEnd))
                    m_byTime.push_back(listed[index]);
            }
        }
    }
}

// No value means that the row cannot be answered for; an empty list means that it was answered and
// holds nothing.
std::optional<ReportHighlightList> ReportSourceSnapshot::rowHighlights(const QString& name) const
{
    // The demand is tested first, so asking for a demanded row never sets the read-beyond flag.
    if (!m_demand.includes(name) && !holdsEveryRow())
        return std::nullopt;
    switch (m_kind) {
    case Kind::empty:
        return std::nullopt;
    case Kind::timeline:
    case Kind::playlist: {
        if (m_projects.empty())
            return std::nullopt;
        const auto found = m_projects.front().firstRowByName.constFind(name);
        // A row missing from a playlist counts as an empty one, while on a timeline it is reported
        // as absent.
        if (found == m_projects.front().firstRowByName.constEnd())
            return m_kind == Kind::playlist ? std::optional(ReportHighlightList()) : std::nullopt;
        return **found;
    }
    case Kind::multiProject:
        break;
    }
    // Sized once: the lists of many projects are joined.
    std::vector<const ReportHighlightList*> rows;
    rows.reserve(m_projects.size());
    std::size_t size = 0;
    for (const Project& project : m_projects) {
        // The same name can lead to different rows: "[team] shots" finds "Reds shots" where team
        // is "Reds" and "Blues shots" where it is "Blues". A project without the row adds nothing,
        // and if none has it the result is an empty list.
        const auto found = project.firstRowByName.constFind(projectName(name, project.variables));
        if (found != project.firstRowByName.constEnd()) {
            rows.push_back(found->get());
            size += (*found)->size();
        }
    }
    ReportHighlightList highlights;
    highlights.reserve(size);
    for (const ReportHighlightList* row : rows)
        highlights.insert(highlights.end(), row->begin(), row->end());
    return highlights;
}

ReportHighlightList ReportSourceSnapshot::restrictToTimeRange(ReportHighlightList highlights) const
{
    switch (m_kind) {
    case Kind::empty:
        return {};
    case Kind::playlist:
    case Kind::multiProject:
        return highlights;
    case Kind::timeline:
        break;
    }
    // Filtered in place: the list is the caller's copy.
    if (std::any_of(highlights.begin(), highlights.end(), [](const ReportHighlightRecord* highlight) {
            // One record of another kind empties the whole result, rather than being dropped
            // alone.
            return highlight->kind != HighlightProtocol::Kind::highlight;
        }))
        return {};
    std::erase_if(highlights, [this](const ReportHighlightRecord* highlight) {
        return !isInsideWindow(highlight->start, highlight->end, m_windowStart, m_windowEnd);
    });
    return highlights;
}

QString ReportSourceSnapshot::projectName(const QString& name, const QHash<QString, QString>& variables)
{
    // Most names hold no placeholder: not split into characters for nothing.
    if (!name.contains(QLatin1Char('[')))
        return name;
    // The tokens are read from the unchanged name while the replacements go into the copy.
    QString result = name;
    for (const QString& token : tokens(name, QLatin1Char('['), QLatin1Char(']'))) {
        // An unknown variable loses only its brackets: without a value for team, "[team] shots"
        // becomes "team shots".
        const auto value = variables.constFind(token);
        result.replace(QLatin1Char('[') + token + QLatin1Char(']'), value == variables.constEnd() ? token : *value);
    }
    return result;
}

bool ReportSourceSnapshot::isInsideWindow(
    double start, double end, std::optional<double> from, std::optional<double> to)
{
    // Both bounds are exclusive and a missing one is open. With a window of 10 to 20, a highlight
    // from 10.5 to 19.5 is inside, while one from 10 to 15 or from 15 to 25 is not.
    return (!from || start > *from) && (!to || end < *to);
}
