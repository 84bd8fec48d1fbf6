#include "timeline/TimelineOrderings.h"

#include "services/StringExtensions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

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
    QCollator collator(QLocale::system());
    collator.setNumericMode(false);
    collator.setCaseSensitivity(Qt::CaseSensitive);
    // Row names are looked up once, not on every comparison.
    std::vector<std::pair<QString, std::shared_ptr<Highlight>>> keyed;
    keyed.reserve(highlights.size());
    for (auto& highlight : highlights)
        keyed.emplace_back(highlight->rowName(), std::move(highlight));
    std::stable_sort(keyed.begin(), keyed.end(), [&collator](const auto& a, const auto& b) {
        if (a.first == b.first)
            return a.second->start() < b.second->start();
        return collator.compare(a.first, b.first) < 0;
    });
    for (std::size_t index = 0; index < keyed.size(); ++index)
        highlights[index] = std::move(keyed[index].second);
}

void sortStillFrames(StillFrameList& stillFrames)
{
    std::stable_sort(
        stillFrames.begin(), stillFrames.end(), [](const auto& a, const auto& b) { return a->start < b->start; });
}

std::vector<std::shared_ptr<Highlight>> highlightsInSameRow(
    const std::vector<std::shared_ptr<Highlight>>& highlights, const Highlight& highlight)
{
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
