/*
 * Sorts and cuts either the highlights of one record or a list of whole records. The constructor
 * turns the stored parameters into an order, a start of at least 1 and a limit of at least 0, and
 * window() relies on those ranges. evaluate() first narrows its inputs with VPData::bestScored,
 * then sorts by keys worked out beforehand, or by name for the count orders of a single record,
 * and keeps what window() returns.
 */
#include "reports/VPLimit.h"

#include "platform/Localized.h"
#include "services/VariantExtensions.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Indexed by VPLimitSortType, so the order must match the enum. A changed text no longer matches
// what is stored, and such a block falls back to start time ascending.
constexpr std::array<const char*, 8> limitTypeNames = { "Count (asc)", "Count (desc)", "Duration (asc)",
    "Duration (desc)", "Start time (asc)", "Start time (desc)", "End time (asc)", "End time (desc)" };

// The stored number cut toward zero and raised to `lowest`; 1 when it is no number. Done on the double, so no value
// (NaN, 1e300) reaches an integer conversion it does not fit.
std::int64_t wholeNumber(const QVariant& stored, std::int64_t lowest)
{
    if (!isNumberValue(stored))
        return 1;
    // With a lowest of 1, 2.9 gives 2 and 0.9 gives 1; with a lowest of 0, -3 gives 0, which means
    // no limit.
    const double value = std::trunc(stored.toDouble());
    if (std::isnan(value))
        return 1;
    if (value < static_cast<double>(lowest))
        return lowest;
    // 0x1p63 is two to the 63rd, the first double past the 64-bit range. The largest integer
    // itself has no exact double, so the test is made against this value.
    if (value >= 0x1p63)
        return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(value);
}

bool isDescending(VPLimitSortType type)
{
    // Holds because the enum alternates ascending and descending from 0: durationDesc is 3, hence
    // odd. New orders must be added in such pairs.
    return static_cast<int>(type) % 2 == 1;
}

// Strictly before, by the order's direction; a key that is not a number goes last.
bool keyBefore(double a, double b, bool descending)
{
    // NaN is dealt with before the comparison because std::stable_sort needs a consistent order.
    // Testing `a` first makes two NaN keys equal, so they keep their places.
    if (std::isnan(a))
        return false;
    if (std::isnan(b))
        return true;
    return descending ? a > b : a < b;
}

// The key of a whole record. Both time directions use the smallest time: ends of 8 and 5 give 5,
// also for the descending order. A record without highlights has key 0 and so comes before
// positive keys when ascending.
double recordKey(VPLimitSortType type, const VPData& record)
{
    if (!record.highlights || record.highlights->empty())
        return 0;
    const ReportHighlightList& highlights = *record.highlights;
    switch (type) {
    case VPLimitSortType::countAsc:
    case VPLimitSortType::countDesc:
        return static_cast<double>(highlights.size());
    case VPLimitSortType::durationAsc:
    case VPLimitSortType::durationDesc:
        return totalDuration(highlights);
    case VPLimitSortType::startTimeAsc:
    case VPLimitSortType::startTimeDesc:
    case VPLimitSortType::endTimeAsc:
    case VPLimitSortType::endTimeDesc:
        break;
    }
    const bool byStart = type == VPLimitSortType::startTimeAsc || type == VPLimitSortType::startTimeDesc;
    // std::fmin passes over NaN, so one untimed highlight does not spoil the key; if no highlight
    // has a time, the key stays infinite.
    double smallest = INFINITY;
    for (const ReportHighlightRecord* highlight : highlights)
        smallest = std::fmin(smallest, byStart ? highlight->start : highlight->end);
    return smallest;
}

// The count orders do not come here, as evaluate() compares names for them; the default case
// serves the two end-time orders.
double highlightKey(VPLimitSortType type, const ReportHighlightRecord& highlight)
{
    switch (type) {
    case VPLimitSortType::durationAsc:
    case VPLimitSortType::durationDesc:
        return highlight.duration();
    case VPLimitSortType::startTimeAsc:
    case VPLimitSortType::startTimeDesc:
        return highlight.start;
    default:
        break;
    }
    return highlight.end;
}

// Entries start − 1 up to the limit (or the end), within the list.
template <typename Entry>
std::vector<Entry> window(const std::vector<Entry>& sorted, std::int64_t start, std::int64_t limit)
{
    const auto size = static_cast<std::int64_t>(sorted.size());
    const std::int64_t first = start - 1;
    if (first >= size)
        return {};
    // The limit is compared with what remains, because first + limit could overflow for a limit at
    // the 64-bit maximum. With five entries, start 2 and limit 3, first is 1 and 3 is below 4, so
    // the second to fourth entries are kept.
    const std::int64_t end = limit > 0 && limit < size - first ? first + limit : size;
    return { sorted.begin() + first, sorted.begin() + end };
}

} // namespace

QString VPLimit::storedName(VPLimitSortType type)
{
    return QString::fromLatin1(limitTypeNames.at(static_cast<std::size_t>(type)));
}

std::optional<VPLimitSortType> VPLimit::sortType(const QString& storedName)
{
    return storedCase<VPLimitSortType>(limitTypeNames, storedName);
}

QString VPLimit::localizedName(VPLimitSortType type)
{
    return localized(limitTypeNames.at(static_cast<std::size_t>(type)), "type of sort type in VP Block Limit");
}

VPLimit::VPLimit(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params)
{
    // evaluate() reads its inputs without a null check.
    std::erase(records, nullptr);
    inputs = std::move(records);
    const QVariant stored = params.value(QStringLiteral("limitSortType"));
    if (isStringValue(stored))
        type = sortType(stored.toString()).value_or(VPLimitSortType::startTimeAsc);
    start = wholeNumber(params.value(QStringLiteral("startValue")), 1);
    limit = wholeNumber(params.value(QStringLiteral("limitValue")), 0);
}

std::shared_ptr<VPData> VPLimit::evaluate()
{
    // No input at all gives an empty selection, while inputs that all drop out in bestScored give
    // an ignored record.
    if (inputs.empty())
        return VPData::copying(nullptr, ReportHighlightList(), nullptr, true);
    inputs = VPData::bestScored(inputs);
    if (inputs.empty())
        return VPData::ignoring(true);
    const bool descending = isDescending(type);

    // A single record with unset highlights takes the path for several records and comes out with
    // an empty selection.
    if (inputs.size() == 1 && inputs.front()->highlights) {
        const VPData& record = *inputs.front();
        ReportHighlightList sorted = *record.highlights;
        if (type == VPLimitSortType::countAsc || type == VPLimitSortType::countDesc) {
            const QCollator collator { QLocale() };
            // Descending turns the test round instead of reversing the sorted list, so highlights
            // of equal name keep the order they came in.
            std::stable_sort(sorted.begin(), sorted.end(), [&collator, descending](const auto* a, const auto* b) {
                const int order = collator.compare(a->name, b->name);
                return descending ? order > 0 : order < 0;
            });
        } else {
            std::vector<std::pair<double, const ReportHighlightRecord*>> keyed;
            keyed.reserve(sorted.size());
            for (const ReportHighlightRecord* highlight : sorted)
                keyed.emplace_back(highlightKey(type, *highlight), highlight);
            std::stable_sort(keyed.begin(), keyed.end(),
                [descending](const auto& a, const auto& b) { return keyBefore(a.first, b.first, descending); });
            for (std::size_t index = 0; index < keyed.size(); ++index)
                sorted[index] = keyed[index].second;
        }
        ReportHighlightList kept = window(sorted, start, limit);
        // The record's calculated values describe all of its highlights (a Combine's sum, a constant): they go
        // with the record only while it keeps every one.
        const bool keepsAll = kept.size() == sorted.size();
        // Comparing sizes is enough, as window() only cuts. Start 1 with limit 0 keeps everything.
        return VPData::copying(&record, std::move(kept), record.timeline, !keepsAll);
    }

    std::vector<std::pair<double, std::shared_ptr<VPData>>> keyed;
    keyed.reserve(inputs.size());
    for (const auto& record : inputs)
        keyed.emplace_back(recordKey(type, *record), record);
    std::stable_sort(keyed.begin(), keyed.end(),
        [descending](const auto& a, const auto& b) { return keyBefore(a.first, b.first, descending); });
    // Start and limit count records here, not highlights: with limit 1, a record of twenty
    // highlights comes through whole.
    const auto kept = window(keyed, start, limit);
    ReportHighlightList highlights;
    for (const auto& [key, record] : kept) {
        if (record->highlights)
            highlights.insert(highlights.end(), record->highlights->begin(), record->highlights->end());
    }
    // The output builds on the first record kept, or on none when the window is empty. The source
    // is taken from the inputs, so blocks below can still read it in that case.
    const VPData* source = kept.empty() ? nullptr : kept.front().second.get();
    return VPData::copying(source, std::move(highlights), inputs.front()->timeline, true);
}
