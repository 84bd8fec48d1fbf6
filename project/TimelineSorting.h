#pragma once

#include <QString>

#include <optional>

// The row order of a project's timeline, stored in the project settings as its text.
enum class TimelineSorting { manual = 0, nameAsc = 1, nameDesc = 2, colorAsc = 3, colorDesc = 4 };

// "Manual", "By name ascending", "By name descending", "By colour ascending", "By colour descending".
QString timelineSortingText(TimelineSorting sorting);
std::optional<TimelineSorting> timelineSortingFromText(const QString& text);
