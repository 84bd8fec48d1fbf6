#include "video/AngleLayouts.h"

#include <algorithm>

std::shared_ptr<AngleLayout> AngleLayouts::counterpart(const std::shared_ptr<AngleLayout>& kept) const
{
    if (!kept)
        return nullptr;
    if (std::find(items.begin(), items.end(), kept) != items.end())
        return kept;
    if (auto same = layoutWithUuid(kept->uuid))
        return same;
    const auto anglesOf = [](const AngleLayout& layout) {
        std::vector<const void*> angles;
        for (const auto& position : layout.positions)
            angles.push_back(position.angle.lock().get());
        return angles;
    };
    const auto shown = anglesOf(*kept);
    // An expired angle locks to null and nulls compare equal, so one lost angle rules this test
    // out.
    const bool anglesKnown = std::none_of(shown.begin(), shown.end(), [](const void* angle) { return !angle; });
    for (const auto& layout : items)
        if (layout && anglesKnown && anglesOf(*layout) == shown)
            return layout;
    for (const auto& layout : items)
        if (layout && layout->title == kept->title && layout->positions.size() == kept->positions.size())
            return layout;
    return nullptr;
}
