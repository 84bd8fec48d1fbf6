#pragma once

#include <QColor>

// A span of one colour component (hue, 0 ... 1).
struct ComponentRange {
    double from = 0;
    double to = 0;
};

// One colour with the hue span it stands for, while a keying cube is built.
struct RangeColor {
    QColor color;
    ComponentRange hueRange;
};
