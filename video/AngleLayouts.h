#pragma once

#include "video/AngleLayout.h"

#include <QUuid>

#include <memory>
#include <vector>

// The layouts available to a project, in menu order. The list is its own iterator: `next()` walks `items`
// with the cursor `current`, so only one iteration of one list may run at a time.
class AngleLayouts {
public:
    std::vector<std::shared_ptr<AngleLayout>> items;
    int current = 0;

    void resetIteration() { current = 0; }
    // The layout at `current`, advancing; nothing (and no advance) past the end.
    std::shared_ptr<AngleLayout> next()
    {
        if (current < 0 || current >= int(items.size()))
            return nullptr;
        return items[size_t(current++)];
    }

    std::shared_ptr<AngleLayout> firstLayout() const { return items.empty() ? nullptr : items.front(); }
    // The first layout with that identity, or nothing.
    std::shared_ptr<AngleLayout> layout(const QUuid& uuid) const { return layoutWithUuid(uuid); }
    std::shared_ptr<AngleLayout> layoutWithUuid(const QUuid& uuid) const
    {
        for (const auto& layout : items) {
            if (layout && layout->uuid == uuid)
                return layout;
        }
        return nullptr;
    }
    // The list's own layout for one kept elsewhere (pinned to a highlight or an item). The list is made again
    // whenever an angle comes or goes (and the angle editor makes the angles again), so a kept layout may be an
    // orphan that names angles no longer there: the listed layout of the same identity takes its place (drawings
    // are stored under that identity), else one showing the same angles, else one of the same title and shape.
    // Nothing when the list has no such layout.
    std::shared_ptr<AngleLayout> counterpart(const std::shared_ptr<AngleLayout>& kept) const;
};
