#pragma once

// Whether highlights that are played, listed or exported in sequence are taken by start time across all rows
// (true) or row by row, each row's highlights in their order (false). Any thread.
class HighlightPlayOrder {
public:
    HighlightPlayOrder() = delete;

    static bool fromPreference();
};
