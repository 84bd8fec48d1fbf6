/*
 * Turns the unselected items into four sorted lists of positions, one for each pairing of axis and
 * box kind, and answers range queries on them by binary search. The constructor does all the
 * measuring; near() then reads one list and returns indexes into the target list. The item count
 * and the selected pointers are kept so that madeFor() can compare them later.
 */
#include "reports/ui/ReportSnapTargets.h"

#include "reports/ReportItem.h"
#include "reports/ui/ReportView.h"

#include <algorithm>
#include <cmath>

namespace {

std::vector<const ReportItem*> identities(const std::vector<std::shared_ptr<ReportItem>>& items)
{
    std::vector<const ReportItem*> result;
    result.reserve(items.size());
    for (const auto& item : items)
        result.push_back(item.get());
    return result;
}

} // namespace

ReportSnapTargets::ReportSnapTargets(const std::vector<std::shared_ptr<ReportItem>>& items,
    const std::vector<std::shared_ptr<ReportItem>>& selected, double spacing)
    : m_itemCount(items.size())
    , m_selected(identities(selected))
{
    for (const auto& item : items) {
        // The item's own flag decides here; the `selected` list serves madeFor() alone.
        if (item->selected())
            continue;
        // Targets keep the order of `items`, so ascending indexes are also stack order.
        const int index = static_cast<int>(m_targets.size());
        m_targets.push_back({ ReportView::rotatedBoundingBox(*item), item->frame() });
        for (const bool turned : { true, false }) {
            const QRectF& box = turned ? m_targets.back().turned : m_targets.back().frame;
            // A box from 100 to 200 with a spacing of 10 gives 100, 150, 200, 90 and 210.
            const double xs[]
                = { box.left(), box.center().x(), box.right(), box.left() - spacing, box.right() + spacing };
            const double ys[]
                = { box.top(), box.center().y(), box.bottom(), box.top() - spacing, box.bottom() + spacing };
            // A position that is no number is near nothing (and would leave the order undefined).
            for (const double x : xs) {
                if (!std::isnan(x))
                    m_positions[0][turned ? 0 : 1].push_back({ x, index });
            }
            for (const double y : ys) {
                if (!std::isnan(y))
                    m_positions[1][turned ? 0 : 1].push_back({ y, index });
            }
        }
    }
    for (auto& axis : m_positions) {
        for (auto& positions : axis)
            std::sort(positions.begin(), positions.end());
    }
}

bool ReportSnapTargets::madeFor(std::size_t itemCount, const std::vector<std::shared_ptr<ReportItem>>& selected) const
{
    // Pointers are compared in order and not followed, so the same selection listed in another
    // order does not match.
    return itemCount == m_itemCount && identities(selected) == m_selected;
}

void ReportSnapTargets::near(
    bool vertical, bool turned, std::initializer_list<double> values, double reach, std::vector<int>& found) const
{
    const auto& positions = m_positions[vertical ? 1 : 0][turned ? 0 : 1];
    // What the caller already has in `found` stays as it is; sorting and removing duplicates start
    // from here.
    const auto start = found.size();
    for (const double value : values) {
        if (std::isnan(value))
            continue;
        // Both ends count: value 148 with reach 5 searches 143 to 153 and finds a middle at 150.
        // The 0 is a filler, as positions compare by value only.
        auto at = std::lower_bound(positions.begin(), positions.end(), Position { value - reach, 0 });
        for (; at != positions.end() && at->value <= value + reach; ++at)
            found.push_back(at->target);
    }
    // One target can be hit by several values or positions, and unique drops only neighbours, so
    // the sort comes first.
    std::sort(found.begin() + static_cast<std::ptrdiff_t>(start), found.end());
    found.erase(std::unique(found.begin() + static_cast<std::ptrdiff_t>(start), found.end()), found.end());
}
