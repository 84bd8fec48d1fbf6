#pragma once

#include <QString>

// The desktop's installer of Debian packages. Main thread only.
namespace DebianPackageInstaller {

// Opens the package with the desktop's handler of Debian packages; false when the desktop has none (or it does
// not start), so that the caller can show the command instead.
bool open(const QString& package);
// The command that installs the package from a terminal, the path quoted for the shell.
QString command(const QString& package);

} // namespace DebianPackageInstaller
