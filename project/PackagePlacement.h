#pragma once

#include <QString>

// A package built under a hidden name beside its target takes the target's name; what was there before goes only
// once the new one is in place, and comes back when the rename fails. False when the package is not in place.
bool movePackageIntoPlace(const QString& building, const QString& target);
