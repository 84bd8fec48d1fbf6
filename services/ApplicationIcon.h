#pragma once

#include <QIcon>

// The application's icon for its windows, from the same pictures the desktop entry's icons are rendered from
// (resources: the small sizes from the one drawn for them); a null icon when the resource is missing.
QIcon applicationIcon();

// The desktop entry's id, which the windows carry so that the desktop matches them to the entry.
inline constexpr const char* applicationDesktopId = "com.quorlane.Quorlane";
