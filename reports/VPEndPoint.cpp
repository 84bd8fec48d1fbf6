/*
 * Turns records into measured, labelled results for report items, and also serves the conditional
 * blocks as their measuring tool. The constructor settles filter and label choice from the
 * parameters. evaluate() then works in three passes: it finds the largest highlight list and, for
 * percentages, the total to divide by; it measures a copy of each input; and for percentages it
 * removes results of exactly 100. Calculated values left by earlier blocks take precedence over
 * what the highlight list itself would give.
 */
#include "reports/VPEndPoint.h"

#include "platform/Localized.h"

#include <QHash>
#include <QStringList>

#include <cmath>

namespace {

// storedName and filterType convert between index and enum value, so this order, that of
// filterKeys and that of VPEndPointFilterType must match.
constexpr std::array<const char*, 8> filterNames = { "Count", "Count %", "Duration", "Duration average", "Duration %",
    "Highlight name", "Event name", "Highlight duration" };
// The keys are format strings: "%%" shows as "%".
constexpr std::array<const char*, 8> filterKeys = { "Count", "Count %%", "Duration", "Duration average", "Duration %%",
    "Highlight name", "Event name", "Highlight duration" };
// Runs parallel to labelKeys and VPEndPointLabelType; a new entry needs the same place in all
// three.
constexpr std::array<const char*, 4> labelNames = { "Automatic", "Highlight", "Event", "Label" };
constexpr std::array<const char*, 4> labelKeys
    = { "Automatically name", "Use highlight names", "Use event names", "Use label names" };

template <std::size_t size>
std::optional<std::size_t> indexOf(const std::array<const char*, size>& names, const QString& text)
{
    for (std::size_t index = 0; index < size; ++index) {
        if (text == QLatin1String(names[index]))
            return index;
    }
    return std::nullopt;
}

// Keeps NaN and infinity, which a calculated count or duration may carry, out of the results.
double measuredOrZero(double value)
{
    return std::isfinite(value) ? value : 0;
}

// Only timeline highlights and playlist items are the same highlight in two lists.
bool isMatchable(const ReportHighlightRecord& highlight)
{
    return highlight.kind == HighlightProtocol::Kind::highlight
        || highlight.kind == HighlightProtocol::Kind::playlistHighlight;
}

// An explicitly chosen label source that has no text shows as one space, not as the automatic
// label.
QString orSpace(const std::optional<QString>& text)
{
    return text.value_or(QStringLiteral(" "));
}

} // namespace

QString VPEndPoint::storedName(VPEndPointFilterType filter)
{
    return QString::fromLatin1(filterNames.at(static_cast<std::size_t>(filter)));
}

std::optional<VPEndPointFilterType> VPEndPoint::filterType(const QString& storedName)
{
    const auto index = indexOf(filterNames, storedName);
    return index ? std::optional(static_cast<VPEndPointFilterType>(*index)) : std::nullopt;
}

QString VPEndPoint::localizedName(VPEndPointFilterType filter)
{
    return formatString(
        localized(filterKeys.at(static_cast<std::size_t>(filter)), "name of an end point filter type for VP Blocks"),
        {});
}

QString VPEndPoint::storedName(VPEndPointLabelType label)
{
    return QString::fromLatin1(labelNames.at(static_cast<std::size_t>(label)));
}

std::optional<VPEndPointLabelType> VPEndPoint::labelType(const QString& storedName)
{
    const auto index = indexOf(labelNames, storedName);
    return index ? std::optional(static_cast<VPEndPointLabelType>(*index)) : std::nullopt;
}

QString VPEndPoint::localizedName(VPEndPointLabelType label)
{
    return localized(labelKeys.at(static_cast<std::size_t>(label)), "name of an end point label type for VP Blocks");
}

VPEndPoint::VPEndPoint(
    std::vector<std::shared_ptr<VPData>> inputs, const QVariantMap& params, VPEndPointType endPointType)
    : m_inputs(std::move(inputs))
    , m_endPointType(endPointType)
{
    const QVariant filter = params.value(QStringLiteral("filter"));
    // An unknown text becomes Count on either kind of end point; a Background one stays without a
    // filter just when the parameter is missing or not a text.
    if (filter.typeId() == QMetaType::QString)
        m_filter = filterType(filter.toString()).value_or(VPEndPointFilterType::Count);
    else if (endPointType == VPEndPointType::Default)
        m_filter = VPEndPointFilterType::Count;
    const QVariant label = params.value(QStringLiteral("label"));
    if (label.typeId() == QMetaType::QString)
        m_endPointLabel = labelType(label.toString());
}

std::vector<std::shared_ptr<VPData>> VPEndPoint::evaluate() const
{
    // The main set is the first of the longest lists; every other list is tested for lying within it.
    const ReportHighlightList* main = nullptr;
    // Like main, these point into lists owned by the records in m_inputs, so they stay valid
    // throughout the call.
    std::vector<const ReportHighlightList*> others;
    const bool percentage
        = m_filter == VPEndPointFilterType::CountPercentage || m_filter == VPEndPointFilterType::DurationPercentage;
    std::size_t allCount = 0;
    double allDuration = 0;
    for (const auto& input : m_inputs) {
        // An absent list takes no part in the totals, though its record still gets a result below.
        if (!input->highlights)
            continue;
        const ReportHighlightList& list = *input->highlights;
        allCount += list.size();
        if (m_filter == VPEndPointFilterType::DurationPercentage)
            allDuration += totalDuration(list);
        if (!main) {
            // Only a strictly longer list takes over. With lengths 3, 5 and 5, the first 5 becomes
            // the main set, and the 3 and the second 5 go to the others.
            main = &list;
        } else if (list.size() > main->size()) {
            others.push_back(main);
            main = &list;
        } else {
            others.push_back(&list);
        }
    }

    double total = 0;
    if (percentage) {
        // Each highlight of the others takes one occurrence of the same highlight out of the main set.
        bool within = true;
        if (main) {
            // Counts occurrences instead of noting mere presence, because a list may hold a
            // highlight several times, as the timed event block produces. With A, A, B as the main
            // set, the others A and A, B lie within it; one more A would not.
            QHash<const HighlightProtocol*, int> left;
            for (const ReportHighlightRecord* highlight : *main) {
                if (isMatchable(*highlight))
                    ++left[highlight->object.get()];
            }
            for (const ReportHighlightList* other : others) {
                for (const ReportHighlightRecord* highlight : *other) {
                    // A highlight of another kind is treated as not found, so a single one in the
                    // others makes the inputs count as separate sets.
                    const auto found = isMatchable(*highlight) ? left.find(highlight->object.get()) : left.end();
                    if (found == left.end() || found.value() == 0) {
                        within = false;
                        break;
                    }
                    --found.value();
                }
                // The inner break leaves just one list; this one ends the search, as a single miss
                // decides the matter.
                if (!within)
                    break;
            }
        }
        // Lists of 10 and 4, without calculated counts, give 100 and 40 when the 4 lie within the
        // 10, as the total is 10. Otherwise it is 14, and they give about 71.4 and 28.6.
        if (m_filter == VPEndPointFilterType::CountPercentage)
            total = static_cast<double>(within ? (main ? main->size() : 0) : allCount);
        else
            total = within ? (main ? totalDuration(*main) : 0.0) : allDuration;
    }

    std::vector<std::shared_ptr<VPData>> output;
    output.reserve(m_inputs.size());
    for (const auto& input : m_inputs) {
        // Calculated values are kept because the measuring below reads them first.
        auto measured = VPData::copying(input.get(), input->highlights, input->timeline, false);
        const ReportHighlightRecord* first
            = measured->highlights && !measured->highlights->empty() ? measured->highlights->front() : nullptr;
        const QString firstName = first ? first->name : QString();
        // The record's own label wins, then the event's name, then the first highlight's name;
        // without highlights the last is empty.
        const QString defaultLabel = measured->label.value_or(measured->eventLabelName.value_or(firstName));
        const std::size_t highlightCount = measured->highlights ? measured->highlights->size() : 0;
        // A record from VPData::number(12) has an empty list but still counts 12.
        const double count = measured->calculatedCount.value_or(static_cast<double>(highlightCount));
        // Only the duration filters read the total, a pass over every highlight.
        const auto duration = [&measured] {
            return measured->calculatedDuration.value_or(
                measured->highlights ? totalDuration(*measured->highlights) : 0.0);
        };

        double value = 0;
        QString label = defaultLabel;
        // Without a filter the value stays 0 and the label automatic, as for HighlightDuration;
        // the result's own filter field stays absent.
        switch (m_filter.value_or(VPEndPointFilterType::HighlightDuration)) {
        case VPEndPointFilterType::Count:
            value = count;
            break;
        case VPEndPointFilterType::CountPercentage:
            // The total comes from list sizes alone, so it can be 0 although a calculated count
            // exists; the percentage is then 0.
            value = total > 0 ? count / total * 100 : 0;
            break;
        case VPEndPointFilterType::Duration:
            value = duration();
            break;
        case VPEndPointFilterType::DurationAverage:
            // Divides by the length of the list, not by a calculated count, so a record with an
            // empty list averages 0 whatever its calculated duration.
            value = highlightCount > 0 ? duration() / static_cast<double>(highlightCount) : 0;
            break;
        case VPEndPointFilterType::DurationPercentage:
            value = total > 0 ? duration() / total * 100 : 0;
            break;
        // The name filters choose a label and leave the value at 0.
        case VPEndPointFilterType::HighlightName:
            label = measured->label.value_or(firstName);
            break;
        case VPEndPointFilterType::EventName:
            if (measured->label || measured->eventLabelName) {
                label = measured->label.value_or(measured->eventLabelName.value_or(QString()));
            } else {
                // Without a label or event label, the first highlight speaks for the record: its
                // events A and B give "A,B".
                QStringList names;
                if (first) {
                    for (const auto& event : first->events)
                        names.append(event.name);
                }
                label = names.join(QLatin1Char(','));
            }
            break;
        case VPEndPointFilterType::HighlightDuration:
            break;
        }
        value = measuredOrZero(value);
        // Runs after the filter's switch, so a chosen label source overrides the label set there;
        // Automatic or no choice keeps it.
        switch (m_endPointLabel.value_or(VPEndPointLabelType::Automatic)) {
        case VPEndPointLabelType::Highlight:
            label = orSpace(measured->highlightName);
            break;
        case VPEndPointLabelType::Event:
            label = orSpace(measured->eventLabelName);
            break;
        case VPEndPointLabelType::Label:
            label = orSpace(measured->label);
            break;
        case VPEndPointLabelType::Automatic:
            break;
        }

        auto result = std::make_shared<VPResultData>();
        result->label = label;
        result->emptyLabelCharts = measured->highlightName;
        result->value = value;
        result->color = measured->color;
        if (first)
            result->highlightColor = first->color;
        result->opacity = measured->opacity;
        result->filter = m_filter;
        result->endPointType = m_endPointType;
        result->conditionalScore = measured->conditionalScore;
        if (measured->highlights) {
            // Built only for a present list, so the result still tells "nothing chosen" from
            // "chosen but empty".
            std::vector<std::shared_ptr<HighlightProtocol>> highlights;
            highlights.reserve(measured->highlights->size());
            for (const ReportHighlightRecord* highlight : *measured->highlights)
                highlights.push_back(highlight->object);
            result->highlights = std::move(highlights);
        }
        // Attached to the copy, so the input, which other blocks may share, gets no result.
        measured->result = std::move(result);
        output.push_back(std::move(measured));
    }

    if (percentage && !output.empty()) {
        std::vector<std::shared_ptr<VPData>> kept;
        for (const auto& record : output) {
            // Drops the main set's own 100, which says nothing beside its parts: 100 and 40 leave
            // 40. The output can therefore be shorter than the inputs and must not be matched to
            // them by position.
            if (record->result->value != 100)
                kept.push_back(record);
        }
        // When all inputs measure 100, as with two equal lists, the first alone remains, so inputs
        // never end in an empty output.
        if (kept.empty())
            kept.push_back(output.front());
        output = std::move(kept);
    }
    return output;
}
