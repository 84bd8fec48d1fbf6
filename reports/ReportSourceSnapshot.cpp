#include "reports/ReportSourceSnapshot.h"

#include "services/StringExtensions.h"

#include <algorithm>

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

bool ReportSourceSnapshot::readsAs(const ReportSourceSnapshot& other) const
{
    if (m_kind != other.m_kind || m_kind == Kind::multiProject || m_windowStart != other.m_windowStart
        || m_windowEnd != other.m_windowEnd || m_projects.size() != other.m_projects.size()
        || !std::equal(m_records.begin(), m_records.end(), other.m_records.begin(), other.m_records.end(), sameRecord)
        || !sameList(m_all, other.m_all) || !sameList(m_byTime, other.m_byTime))
        return false;
    for (std::size_t index = 0; index < m_projects.size(); ++index) {
        const Project& own = m_projects[index];
        const Project& theirs = other.m_projects[index];
        if (own.variables != theirs.variables || own.firstRowByName.size() != theirs.firstRowByName.size())
            return false;
        for (auto row = own.firstRowByName.constBegin(); row != own.firstRowByName.constEnd(); ++row) {
            const auto found = theirs.firstRowByName.constFind(row.key());
            if (found == theirs.firstRowByName.constEnd() || !sameList(row.value(), found.value()))
                return false;
        }
    }
    return true;
}

std::optional<ReportHighlightList> ReportSourceSnapshot::rowHighlights(const QString& name) const
{
    switch (m_kind) {
    case Kind::empty:
        return std::nullopt;
    case Kind::timeline:
    case Kind::playlist: {
        if (m_projects.empty())
            return std::nullopt;
        const auto found = m_projects.front().firstRowByName.constFind(name);
        if (found == m_projects.front().firstRowByName.constEnd())
            return m_kind == Kind::playlist ? std::optional(ReportHighlightList()) : std::nullopt;
        return *found;
    }
    case Kind::multiProject:
        break;
    }
    ReportHighlightList highlights;
    for (const Project& project : m_projects) {
        const auto found = project.firstRowByName.constFind(projectName(name, project.variables));
        if (found != project.firstRowByName.constEnd())
            highlights.insert(highlights.end(), found->begin(), found->end());
    }
    return highlights;
}

ReportHighlightList ReportSourceSnapshot::restrictToTimeRange(const ReportHighlightList& highlights) const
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
    ReportHighlightList inside;
    inside.reserve(highlights.size());
    for (const ReportHighlightRecord* highlight : highlights) {
        if (highlight->kind != HighlightProtocol::Kind::highlight)
            return {};
        if (isInsideWindow(highlight->start, highlight->end, m_windowStart, m_windowEnd))
            inside.push_back(highlight);
    }
    return inside;
}

QString ReportSourceSnapshot::projectName(const QString& name, const QHash<QString, QString>& variables)
{
    QString result = name;
    for (const QString& token : tokens(name, QLatin1Char('['), QLatin1Char(']'))) {
        const auto value = variables.constFind(token);
        result.replace(QLatin1Char('[') + token + QLatin1Char(']'), value == variables.constEnd() ? token : *value);
    }
    return result;
}

bool ReportSourceSnapshot::isInsideWindow(
    double start, double end, std::optional<double> from, std::optional<double> to)
{
    return (!from || start > *from) && (!to || end < *to);
}
