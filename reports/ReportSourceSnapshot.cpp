#include "reports/ReportSourceSnapshot.h"

#include "services/StringExtensions.h"

double totalDuration(const ReportHighlightList& highlights)
{
    double total = 0;
    for (const ReportHighlightRecord* highlight : highlights)
        total += highlight->duration();
    return total;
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
