#pragma once

#include <cstdint>

// One place of an angle inside a layout's composed picture.
struct AnglePosition {
    // The video track of the position's angle in the layout's composition.
    std::int32_t videoTrackID = 0;
};
