#pragma once

#include "video/AngleLayout.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

struct AngleLayoutPreset;

// The layouts every list of angles offers, shared by the recorded angles and the live capture previews so that
// both give the same titles, geometry and identities: one single layout per item, then "2 angles horizontal" and
// "2 angles vertical" for two items, "3 angles horizontal" for three, "4 angles" for four.
class DefaultAngleLayouts {
public:
    // The position of item `index` (from 0) at (x, y); `audio` says whether the layout takes its sound.
    using Place = std::function<AnglePosition(int index, double x, double y, bool audio, double scale)>;

    DefaultAngleLayouts() = delete;

    static std::vector<std::shared_ptr<AngleLayout>> builtIn(const std::vector<QString>& titles, const Place& place);
    // A stored preset for `count` items; nothing when one of its positions names an item beyond `count`.
    // Positions keep the preset's sound flag; the cells follow the preset's bounds (160 x 90 points a cell).
    static std::shared_ptr<AngleLayout> fromPreset(const AngleLayoutPreset& preset, int count, const Place& place);
};
