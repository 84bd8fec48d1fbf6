/*
 * Puts the timeline's rows, names, highlights and still frames in order, and answers two questions
 * about a highlight's row name. Because the sorts are stable, elements that compare equal keep the
 * order they came in. Sorting highlights by row and start is the one with several stages: it
 * numbers the distinct names, ranks those numbers by collation, sorts by rank and start, and then
 * writes the list back.
 */
#include "timeline/TimelineOrderings.h"

#include "services/StringExtensions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <unordered_map>

void sortNames(QStringList& names)
{
    sortLocalizedStandard(names);
}

void sortEventRows(std::vector<std::shared_ptr<Row>>& rows)
{
    sortRowsByName(rows, false);
}

void sortRowsByName(std::vector<std::shared_ptr<Row>>& rows, bool ascending)
{
    std::stable_sort(rows.begin(), rows.end(), [ascending](const auto& a, const auto& b) {
        const int order = localizedStandardCompare(a->name(), b->name());
        // Descending order swaps the test instead of reversing a sorted list, so rows with equal
        // names keep their order in both directions.
        return ascending ? order < 0 : order > 0;
    });
}

void sortHighlightsByStart(std::vector<std::shared_ptr<Highlight>>& highlights)
{
    std::stable_sort(
        highlights.begin(), highlights.end(), [](const auto& a, const auto& b) { return a->start() < b->start(); });
}

void sortHighlightsByRowAndStart(std::vector<std::shared_ptr<Highlight>>& highlights)
{
    // The distinct row names are few: put them in the locale's order once and sort by that rank, then by start.
    std::vector<QString> names;
    // The number is the name's position in `names`, given by first appearance; it says nothing
    // about collation until `rank` translates it.
    std::vector<std::pair<std::size_t, std::shared_ptr<Highlight>>> ranked;
    ranked.reserve(highlights.size());
    {
        std::unordered_map<QString, std::size_t> nameIndex;
        for (auto& highlight : highlights) {
            const QString name = highlight->rowName();
            // A new name takes the next free number and a known one returns its own: rows B, A, B
            // give 0, 1, 0 and `names` = [B, A].
            const auto [it, added] = nameIndex.try_emplace(name, names.size());
            if (added)
                names.push_back(name);
            // The pointers are moved out, so `highlights` holds nulls until the last loop fills
            // every slot again.
            ranked.emplace_back(it->second, std::move(highlight));
        }
    }
    QCollator collator(QLocale::system());
    collator.setNumericMode(false);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<std::size_t> byName(names.size());
    for (std::size_t index = 0; index < byName.size(); ++index)
        byName[index] = index;
    std::stable_sort(byName.begin(), byName.end(),
        [&](std::size_t a, std::size_t b) { return collator.compare(names[a], names[b]) < 0; });
    // The inverse of `byName`: for `names` = [B, A], `byName` is [1, 0], so B gets rank 1 and A
    // rank 0. Names that differ in text but collate as equal still get separate ranks, which keeps
    // their highlights from mixing.
    std::vector<std::size_t> rank(names.size());
    for (std::size_t place = 0; place < byName.size(); ++place)
        rank[byName[place]] = place;

    std::stable_sort(ranked.begin(), ranked.end(), [&rank](const auto& a, const auto& b) {
        if (a.first != b.first)
            return rank[a.first] < rank[b.first];
        return a.second->start() < b.second->start();
    });
    for (std::size_t index = 0; index < ranked.size(); ++index)
        highlights[index] = std::move(ranked[index].second);
}

void sortStillFrames(StillFrameList& stillFrames)
{
    std::stable_sort(
        stillFrames.begin(), stillFrames.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
}

std::vector<std::shared_ptr<Highlight>> highlightsInSameRow(
    const std::vector<std::shared_ptr<Highlight>>& highlights, const Highlight& highlight)
{
    // The optional keeps a highlight without a row apart from one whose row has an empty name.
    const auto rowNameOf = [](const Highlight& h) -> std::optional<QString> {
        if (auto row = h.row())
            return row->name();
        return std::nullopt;
    };
    const std::optional<QString> wanted = rowNameOf(highlight);
    std::vector<std::shared_ptr<Highlight>> result;
    for (const auto& candidate : highlights) {
        if (rowNameOf(*candidate) == wanted)
            result.push_back(candidate);
    }
    return result;
}

std::optional<qsizetype> rowNameIndex(const QStringList& names, const Highlight& highlight)
{
    const auto row = highlight.row();
    const qsizetype index = names.indexOf(row ? row->name() : QString());
    if (index < 0)
        return std::nullopt;
    return index;
}
