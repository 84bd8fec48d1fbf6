#pragma once

// Which part of a text `truncated` cuts away; stored as 0, 1, 2.
enum class TruncateMode {
    head = 0,
    middle = 1,
    tail = 2,
};
