/*
 * Chooses highlights by time or by how often they occur. VPRange tests candidates against a fixed
 * span, VPOverlap against the times of a named row, and VPExclusive keeps what occurs once among
 * its inputs. The first two draw their candidates from candidatesOf(), and outputOf() bases a
 * result on the first input. VPOverlap has two paths, a searched index for candidates of one kind
 * and a pass over all pairs for the rest, and both must apply the same matching rules. Without
 * inputs, the three nodes return an ignored record.
 */
#include "reports/VPRange.h"

#include "platform/Localized.h"
#include "services/VariantExtensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace {

// Both tables are indexed by VPRangeType and must keep its order. These texts are matched against
// stored parameters; the titles below serve only for display.
constexpr std::array<const char*, 4> rangeTypeNames
    = { "Contain", "Intersect", "IntersectWithStart", "IntersectWithEnd" };
constexpr std::array<const char*, 4> rangeTypeTitles
    = { "Contain", "Intersect", "Intersect with start", "Intersect with end" };

VPRangeType rangeTypeOf(const QVariantMap& params)
{
    // A missing, non-text or unknown type counts as contain.
    const QVariant stored = params.value(QStringLiteral("rangeType"));
    return isStringValue(stored) ? VPRange::rangeType(stored.toString()).value_or(VPRangeType::contain)
                                 : VPRangeType::contain;
}

std::vector<std::shared_ptr<VPData>> present(std::vector<std::shared_ptr<VPData>> records)
{
    std::erase(records, nullptr);
    return records;
}

// Joins the selections of the inputs if each has one, otherwise takes all highlights of the first
// input's source. One input without a selection is enough for that, and the other inputs'
// selections then play no part. The joined list can hold a highlight more than once. `inputs` must
// not be empty.
ReportHighlightList candidatesOf(const std::vector<std::shared_ptr<VPData>>& inputs)
{
    const bool allChosen
        = std::all_of(inputs.begin(), inputs.end(), [](const auto& input) { return input->highlights; });
    if (!allChosen) {
        const ReportSourceSnapshot* source = inputs.front()->timeline;
        return source ? source->allHighlights() : ReportHighlightList();
    }
    ReportHighlightList candidates;
    for (const auto& input : inputs)
        candidates.insert(candidates.end(), input->highlights->begin(), input->highlights->end());
    return candidates;
}

std::shared_ptr<VPData> outputOf(const std::shared_ptr<VPData>& first, ReportHighlightList kept)
{
    return VPData::copying(first.get(), std::move(kept), first->timeline, true);
}

// The kinds VPOverlap reduces to distinct highlights, and the only ones a reference in a
// multi-project source may have.
bool isMatchableKind(HighlightProtocol::Kind kind)
{
    return kind == HighlightProtocol::Kind::highlight || kind == HighlightProtocol::Kind::playlistHighlight;
}

// How often each highlight occurs, by identity and kind: the objects are aligned, so the kind fits in the low bits
// of the key. Open addressing over a power-of-two table, as lists of several thousand highlights are common.
class IdentityCounts {
public:
    explicit IdentityCounts(std::size_t expected)
    {
        // At least two slots per expected key leave free ones, which end the search in slot(). The
        // mask is the table size less one: 20 expected keys need 40 slots, so it grows from 15 to
        // 31 to 63. No more distinct keys than expected may be added.
        while (m_mask + 1 < 2 * expected)
            m_mask = 2 * m_mask + 1;
        m_slots.assign(m_mask + 1, { 0, 0 });
    }

    // 0 stands for a highlight without identity and also marks a free slot, so callers test the
    // key before they add or count it. One object under two kinds has two keys.
    static std::uintptr_t keyOf(const ReportHighlightRecord& highlight)
    {
        return highlight.identity
            ? reinterpret_cast<std::uintptr_t>(highlight.identity) | static_cast<std::uintptr_t>(highlight.kind)
            : 0;
    }

    // The count after adding one.
    int add(std::uintptr_t key) { return ++slot(key).second; }
    int count(std::uintptr_t key) { return slot(key).second; }

private:
    std::pair<std::uintptr_t, int>& slot(std::uintptr_t key)
    {
        // Keys that differ only in the low three bits start at the same slot; the loop below tells
        // them apart by stepping on, wrapping round at the table's end.
        std::size_t index = static_cast<std::size_t>(((key >> 3) * 0x9E3779B97F4A7C15ULL) >> 32) & m_mask;
        while (m_slots[index].first != 0 && m_slots[index].first != key)
            index = (index + 1) & m_mask;
        // Also written for a mere count(), so asking for an unknown key takes up a slot.
        m_slots[index].first = key;
        return m_slots[index];
    }

    std::size_t m_mask = 15;
    std::vector<std::pair<std::uintptr_t, int>> m_slots;
};

// Each highlight once, first occurrence kept.
ReportHighlightList distinctHighlights(const ReportHighlightList& highlights)
{
    IdentityCounts seen(highlights.size());
    ReportHighlightList kept;
    kept.reserve(highlights.size());
    for (const ReportHighlightRecord* highlight : highlights) {
        // Highlights without identity are dropped, as repeats of them could not be recognised.
        const std::uintptr_t key = IdentityCounts::keyOf(*highlight);
        if (key && seen.add(key) == 1)
            kept.push_back(highlight);
    }
    return kept;
}

// The references sorted by start with the largest end so far: whether some reference starts at or before x and
// ends at or after y is one binary search.
class ReferenceIndex {
public:
    // The times must not be NaN, or the sort has no consistent order; VPOverlap filters them out
    // first.
    explicit ReferenceIndex(std::vector<std::pair<double, double>> references)
    {
        std::sort(references.begin(), references.end());
        m_starts.reserve(references.size());
        m_largestEnd.reserve(references.size());
        double largest = -INFINITY;
        for (const auto& [start, end] : references) {
            // References 0 to 10 and 2 to 4 give the starts 0, 2 and the largest ends 10, 10.
            largest = std::max(largest, end);
            m_starts.push_back(start);
            m_largestEnd.push_back(largest);
        }
    }

    bool anyStartsByEndsFrom(double x, double y) const
    {
        // The entry before the first start past x sums up every reference that starts at or before
        // x. With the two references above, x = 3 and y = 9 land on the second entry, whose
        // largest end of 10 is enough, thanks to the first reference.
        const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), x);
        return after != m_starts.begin() && m_largestEnd[static_cast<std::size_t>(after - m_starts.begin() - 1)] >= y;
    }

    // Puts each type as "starts by x, ends from y". A candidate from 5 to 8 intersects a reference
    // that starts by 8 and ends from 5. For timed candidates the answer must equal
    // VPRange::relates() holding for at least one reference, so a change to either has to be made
    // in both.
    bool relatesToAny(VPRangeType type, double start, double end) const
    {
        // With NaN as x the binary search would run to the end and treat every reference as
        // started.
        if (std::isnan(start) || std::isnan(end))
            return false;
        switch (type) {
        case VPRangeType::contain:
            return anyStartsByEndsFrom(start, end);
        case VPRangeType::intersect:
            return anyStartsByEndsFrom(end, start);
        case VPRangeType::intersectWithStart:
            return anyStartsByEndsFrom(start, start);
        case VPRangeType::intersectWithEnd:
            break;
        }
        return anyStartsByEndsFrom(end, end);
    }

private:
    std::vector<double> m_starts;
    std::vector<double> m_largestEnd;
};

// A reference of a multi-project source takes candidates of its own project: of its kind, or counted by it.
bool isOfReference(const ReportHighlightRecord& candidate, const ReportHighlightRecord& reference, bool multiProject)
{
    if (!multiProject)
        return true;
    if (!isMatchableKind(reference.kind) || candidate.project != reference.project)
        return false;
    return candidate.kind == reference.kind || candidate.kind == HighlightProtocol::Kind::multiProjectHighlight;
}

} // namespace

QString VPRange::storedName(VPRangeType type)
{
    return QString::fromLatin1(rangeTypeNames.at(static_cast<std::size_t>(type)));
}

std::optional<VPRangeType> VPRange::rangeType(const QString& storedName)
{
    return storedCase<VPRangeType>(rangeTypeNames, storedName);
}

QString VPRange::localizedName(VPRangeType type)
{
    return localized(rangeTypeTitles.at(static_cast<std::size_t>(type)), "Name of the type for VP Range");
}

// `start` and `end` are the highlight's, `from` and `to` the range's. Bounds are inclusive: a
// highlight from 5 to 10 intersects a range from 10 to 20. Comparisons with NaN are false, so a
// time that is missing fails the tests that use it.
bool VPRange::relates(VPRangeType type, double start, double end, double from, double to)
{
    switch (type) {
    case VPRangeType::contain:
        return from <= start && end <= to;
    case VPRangeType::intersect:
        return start <= to && end >= from;
    case VPRangeType::intersectWithStart:
        return from <= start && start <= to;
    case VPRangeType::intersectWithEnd:
        break;
    }
    return from <= end && end <= to;
}

std::unique_ptr<VPRange> VPRange::make(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params)
{
    const QVariant start = params.value(QStringLiteral("start"));
    const QVariant end = params.value(QStringLiteral("end"));
    if (!isNumberValue(start) || !isNumberValue(end))
        return nullptr;
    auto node = std::make_unique<VPRange>();
    node->inputs = present(std::move(records));
    node->type = rangeTypeOf(params);
    node->start = start.toDouble();
    node->end = end.toDouble();
    return node;
}

std::shared_ptr<VPData> VPRange::evaluate()
{
    if (inputs.empty())
        return VPData::ignoring(true);
    ReportHighlightList kept;
    // A highlight that several inputs carry is tested and kept once per occurrence; nothing is
    // made distinct here.
    for (const ReportHighlightRecord* highlight : candidatesOf(inputs)) {
        if (relates(type, highlight->start, highlight->end, start, end))
            kept.push_back(highlight);
    }
    return outputOf(inputs.front(), std::move(kept));
}

std::unique_ptr<VPOverlap> VPOverlap::make(std::vector<std::shared_ptr<VPData>> records, const QVariantMap& params)
{
    const QVariant name = params.value(QStringLiteral("name"));
    if (!isStringValue(name))
        return nullptr;
    auto node = std::make_unique<VPOverlap>();
    node->inputs = present(std::move(records));
    node->type = rangeTypeOf(params);
    node->highlightName = name.toString();
    return node;
}

std::shared_ptr<VPData> VPOverlap::evaluate()
{
    if (inputs.empty())
        return VPData::ignoring(true);
    const std::shared_ptr<VPData>& first = inputs.front();
    const ReportHighlightList candidates = candidatesOf(inputs);
    // Without a row name there is nothing to test against, so the candidates pass as they are,
    // repeats included. A named row that is missing or empty gives an empty selection instead.
    if (highlightName.isEmpty())
        return VPData::copying(first.get(), candidates, first->timeline, false);
    const ReportSourceSnapshot* source = first->timeline;
    const auto references = source ? source->rowHighlights(highlightName) : std::nullopt;
    if (!references || references->empty())
        return VPData::copying(first.get(), ReportHighlightList(), first->timeline, false);
    // References were found, so `source` is not null from here on.
    const bool multiProject = source->kind() == ReportSourceSnapshot::Kind::multiProject;

    // Candidates all of one kind come out each once, so a reference index per project does: each candidate is one
    // search instead of a pass over every reference.
    const auto kind = candidates.empty() ? HighlightProtocol::Kind::highlight : candidates.front()->kind;
    // An empty candidate list also counts as one kind and comes out empty.
    const bool oneKind = isMatchableKind(kind)
        && std::all_of(candidates.begin(), candidates.end(), [kind](const auto* c) { return c->kind == kind; });
    if (oneKind) {
        std::unordered_map<int, std::vector<std::pair<double, double>>> byProject;
        for (const ReportHighlightRecord* reference : *references) {
            const bool timed = !std::isnan(reference->start) && !std::isnan(reference->end);
            // In a multi-project source only references of the candidates' kind and project count,
            // as in isOfReference(). Otherwise all references share the key 0.
            if (timed && (!multiProject || reference->kind == kind))
                byProject[multiProject ? reference->project : 0].emplace_back(reference->start, reference->end);
        }
        std::unordered_map<int, ReferenceIndex> indexes;
        for (auto& [project, times] : byProject)
            indexes.emplace(project, ReferenceIndex(std::move(times)));
        // Spares the lookup per candidate when one index serves all. If no reference was usable it
        // stays null, and the lookup then finds nothing.
        const ReferenceIndex* single = indexes.size() == 1 && !multiProject ? &indexes.begin()->second : nullptr;
        ReportHighlightList kept;
        for (const ReportHighlightRecord* candidate : candidates) {
            const ReferenceIndex* index = single;
            if (!index) {
                const auto found = indexes.find(multiProject ? candidate->project : 0);
                index = found == indexes.end() ? nullptr : &found->second;
            }
            if (index && index->relatesToAny(type, candidate->start, candidate->end))
                kept.push_back(candidate);
        }
        // An index search keeps a candidate at most once however many references match; the
        // repeats removed here come from the joined inputs.
        return outputOf(first, distinctHighlights(kept));
    }

    ReportHighlightList collected;
    // The result follows the order of the references, then of the candidates. A candidate that
    // matches two references is collected twice, and stays so when the collected kinds are mixed.
    for (const ReportHighlightRecord* reference : *references) {
        for (const ReportHighlightRecord* candidate : candidates) {
            if (isOfReference(*candidate, *reference, multiProject)
                && VPRange::relates(type, candidate->start, candidate->end, reference->start, reference->end))
                collected.push_back(candidate);
        }
    }
    // Mixed candidates can come down to a single kind once matched, and are then made distinct as
    // on the indexed path. Kind::other skips this for an empty list.
    const auto collectedKind = collected.empty() ? HighlightProtocol::Kind::other : collected.front()->kind;
    if (isMatchableKind(collectedKind)
        && std::all_of(
            collected.begin(), collected.end(), [collectedKind](const auto* c) { return c->kind == collectedKind; }))
        collected = distinctHighlights(collected);
    return outputOf(first, std::move(collected));
}

VPExclusive::VPExclusive(std::vector<std::shared_ptr<VPData>> records)
{
    inputs = present(std::move(records));
}

std::shared_ptr<VPData> VPExclusive::evaluate()
{
    if (inputs.empty())
        return VPData::ignoring(true);
    ReportHighlightList all;
    // An input with unset highlights adds nothing; VPExecute fills in those straight from the
    // Timeline block beforehand.
    for (const auto& input : inputs) {
        if (input->highlights)
            all.insert(all.end(), input->highlights->begin(), input->highlights->end());
    }
    std::vector<std::uintptr_t> keys;
    keys.reserve(all.size());
    IdentityCounts counts(all.size());
    // All counting comes before any choice, as a later input may repeat an earlier highlight.
    // Inputs with A, B and B, C count A once, B twice and C once, so A and C remain. A repeat
    // within one input excludes a highlight just the same.
    for (const ReportHighlightRecord* highlight : all) {
        // Stored even when 0, so that `keys` and `all` share their indexes.
        keys.push_back(IdentityCounts::keyOf(*highlight));
        if (keys.back())
            counts.add(keys.back());
    }
    ReportHighlightList kept;
    // Goes through `all` again, so the result keeps the order of the inputs; highlights without
    // identity are left out.
    for (std::size_t index = 0; index < all.size(); ++index) {
        if (keys[index] && counts.count(keys[index]) == 1)
            kept.push_back(all[index]);
    }
    return outputOf(inputs.front(), std::move(kept));
}
