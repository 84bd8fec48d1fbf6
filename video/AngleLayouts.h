#pragma once

#include "video/AngleLayout.h"

#include <memory>
#include <vector>

// The layouts available to a project, in order; `current` indexes `items`.
class AngleLayouts {
public:
    std::vector<std::shared_ptr<AngleLayout>> items;
    int current = 0;

    // The first layout with that identity, or nothing.
    std::shared_ptr<AngleLayout> layoutWithUuid(const QUuid& uuid) const
    {
        for (const auto& layout : items) {
            if (layout && layout->uuid == uuid)
                return layout;
        }
        return nullptr;
    }
};
