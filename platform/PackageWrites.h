#pragma once

#include <QString>

// Packages this process must not write into: one opened read-only (another process holds it), one whose open
// failed or that was closed, so that work still finishing for it (a field-colour detection, a late save) leaves
// the package as it is. Opening a package for writing allows it again. Any thread.
namespace PackageWrites {

void refuse(const QString& package);
void allow(const QString& package);
// False when `path` is a refused package or lies inside one.
bool mayWrite(const QString& path);

} // namespace PackageWrites
