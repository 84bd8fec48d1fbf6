// The orderings of a playlist's items: by name, colour or start, level by level.
#include "playlist/Playlist.h"

#include "playlist/PlaylistHighlight.h"
#include "services/ColorExtensions.h"

#include <QCollator>

#include <algorithm>
#include <utility>

namespace {

// Sort keys computed once per item: a collation key, or (hue, brightness) with greys and unconvertible colours
// at hue 0 (so the order stays a strict weak order), or the start.
template <typename Key>
Playlist::ItemList sortedByKey(
    const Playlist::ItemList& items, const std::function<Key(const PlaylistHighlight&)>& keyOf, bool ascending)
{
    // keyOf runs here and not in the comparison, as a collation key costs far more to build than
    // to compare.
    std::vector<std::pair<Key, std::shared_ptr<PlaylistHighlight>>> keyed;
    keyed.reserve(items.size());
    for (const auto& item : items)
        keyed.emplace_back(keyOf(*item), item);
    // Descending swaps the operands instead of reversing the result, so items with equal keys keep
    // their incoming order in both directions.
    std::stable_sort(keyed.begin(), keyed.end(),
        [ascending](const auto& a, const auto& b) { return ascending ? a.first < b.first : b.first < a.first; });
    Playlist::ItemList result;
    result.reserve(keyed.size());
    for (auto& entry : keyed)
        result.push_back(std::move(entry.second));
    return result;
}

std::pair<double, double> hueAndBrightness(const QColor& color)
{
    // An invalid colour lands beside the greys, at brightness 1.
    if (!color.isValid())
        return { 0.0, 1.0 };
    const QColor rgb = color.toRgb();
    // hsvHueF gives -1 for a grey. Raised to 0, greys share the hue of pure red and the brightness
    // decides between them.
    return { std::max(0.0f, rgb.toHsv().hsvHueF()), brightness(rgb) };
}

} // namespace

// Order -1 ascends. For colour and start every other value descends; by name only 1 does, and
// other values return the list as it came, as an unknown key does.
Playlist::ItemList Playlist::sortedItems(ItemList items, const QString& key, int order)
{
    if (key == QLatin1String("name")) {
        // The C locale collates byte by byte, without numbers: the root rules of English serve instead.
        QLocale locale;
        if (locale.language() == QLocale::C)
            locale = QLocale(QLocale::English);
        QCollator collator(locale);
        // With numeric mode "Clip 2" comes before "Clip 10".
        collator.setNumericMode(true);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        if (order != -1 && order != 1)
            return items;
        return sortedByKey<QCollatorSortKey>(
            items, [&](const PlaylistHighlight& item) { return collator.sortKey(item.name()); }, order == -1);
    }
    if (key == QLatin1String("color")) {
        return sortedByKey<std::pair<double, double>>(
            items, [](const PlaylistHighlight& item) { return hueAndBrightness(item.color()); }, order == -1);
    }
    if (key == QLatin1String("starttime")) {
        return sortedByKey<double>(items, [](const PlaylistHighlight& item) { return item.start(); }, order == -1);
    }
    return items;
}

// A null group stands for the top level. The sorted level is stored before the descent, which
// walks the local copy and so does not depend on the stored list.
void Playlist::sortLevel(
    const std::shared_ptr<PlaylistHighlight>& group, const QString& key, int order, bool recursive)
{
    ItemList level;
    if (group) {
        level = sortedItems(group->children(), key, order);
        group->storeChildren(level);
    } else {
        level = sortedItems(highlights(), key, order);
        setHighlights(level);
    }
    if (!recursive)
        return;
    for (const auto& item : level) {
        if (item->type == PlaylistHighlightItemType::Header)
            sortLevel(item, key, order, true);
    }
}

// With groups, the direct children of those headers are sorted and nested headers keep their inner
// order; null entries and other items are skipped. Without groups the whole tree is sorted.
void Playlist::sortItems(const QString& key, int order, const std::optional<ItemList>& groups)
{
    if (groups) {
        for (const auto& group : *groups) {
            if (group && group->type == PlaylistHighlightItemType::Header)
                sortLevel(group, key, order, false);
        }
    } else {
        sortLevel(nullptr, key, order, true);
    }
    // Companions and the save are told once, after the last level, so they never see a half-sorted
    // tree.
    sendRefreshToCompanions();
    scheduleSave(true);
}
