#pragma once

#include <QtGlobal>

#include <optional>

// How an item writes the numbers its block graph produces; stored as its integer value under "valueFormatter".
enum class ReportValueFormatterType {
    Number = 0,
    HoursMinutesSeconds = 1,
    HoursMinutesSecondsMilliseconds = 2,
    MinutesSeconds = 3,
    MinutesSecondsMilliseconds = 4,
    Hours = 5,
    Minutes = 6,
    Seconds = 7,
    Percentage = 8,
    WholeNumber = 9,
};

// Nothing outside 0 to 9.
std::optional<ReportValueFormatterType> reportValueFormatterType(qint64 rawValue);
