// The event queries of a report's data source.
#include "reports/ReportSourceSnapshot.h"

#include <algorithm>

namespace {

using Record = ReportHighlightRecord;

// How many events of the kind answer to the name; `placeholder` matches the multi-project placeholder form, else
// the name the project stored.
std::size_t matchingEvents(const Record& highlight, const QString& name, bool timed, bool placeholder)
{
    // An event with a time counts only when timed is true and one without only when it is false,
    // so the two kinds are never mixed in one count.
    return static_cast<std::size_t>(
        std::count_if(highlight.events.begin(), highlight.events.end(), [&](const Record::Event& event) {
            return event.time.has_value() == timed && (placeholder ? event.name : event.ownName) == name;
        }));
}

} // namespace

bool ReportSourceSnapshot::isBracketName(const QString& name)
{
    // Only the presence of both brackets is tested, not their order or what lies between them, so
    // "]a[" passes too.
    return name.contains(QLatin1Char('[')) && name.contains(QLatin1Char(']'));
}

QString ReportSourceSnapshot::placeholderName(const QString& name, const QHash<QString, QString>& variables)
{
    // QHash gives its keys in no fixed order. Sorting makes the result repeatable when values
    // overlap: with A = "Red" and B = "Red Team", the name "Red Team" becomes "[A] Team", and B no
    // longer finds its value.
    QStringList keys = variables.keys();
    std::sort(keys.begin(), keys.end());
    QString result = name;
    for (const QString& key : keys) {
        const QString& value = variables.value(key);
        // An empty search string would match at every position and scatter the placeholder through
        // the name.
        if (!value.isEmpty())
            result.replace(value, QLatin1Char('[') + key + QLatin1Char(']'), Qt::CaseSensitive);
    }
    return result;
}

ReportHighlightList ReportSourceSnapshot::highlightsWithEvent(const QString& name) const
{
    const bool placeholder = m_kind == Kind::multiProject && isBracketName(name);
    ReportHighlightList found;
    for (const Record* highlight : highlightsByTime()) {
        const std::size_t matches = matchingEvents(*highlight, name, false, placeholder);
        // A timeline lists the highlight once per matching event, so two equal untimed events give
        // two entries that both count in a total; the other kinds list it once.
        if (matches > 0)
            found.insert(found.end(), m_kind == Kind::timeline ? matches : 1, highlight);
    }
    return found;
}

ReportHighlightList ReportSourceSnapshot::highlightsWithTimedEvent(const QString& name) const
{
    const bool placeholder = m_kind == Kind::multiProject && isBracketName(name);
    ReportHighlightList found;
    const ReportHighlightList& byTime = highlightsByTime();
    // Unlike the untimed query, this lists a highlight once on every kind of source, however many
    // of its timed events match.
    std::copy_if(byTime.begin(), byTime.end(), std::back_inserter(found),
        [&](const Record* highlight) { return matchingEvents(*highlight, name, true, placeholder) > 0; });
    return found;
}

ReportHighlightList ReportSourceSnapshot::filterHighlightsByEvent(
    const ReportHighlightList& highlights, const QString& name) const
{
    ReportHighlightList found;
    if (m_kind == Kind::multiProject && isBracketName(name)) {
        for (const Record* highlight : highlights) {
            // The result holds the multi-project record, which may not be the pointer passed in:
            // any other highlight is followed to the one it wraps, and skipped when it wraps none.
            const Record* counted = highlight->kind == HighlightProtocol::Kind::multiProjectHighlight
                ? highlight
                : highlight->wrapped;
            if (counted && matchingEvents(*counted, name, false, true) > 0)
                found.push_back(counted);
        }
        return found;
    }
    // The comparison here is with event.name on every kind of source, not with ownName. Order and
    // repeated entries of the input are kept.
    std::copy_if(highlights.begin(), highlights.end(), std::back_inserter(found),
        [&](const Record* highlight) { return matchingEvents(*highlight, name, false, true) > 0; });
    return found;
}
