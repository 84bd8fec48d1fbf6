#pragma once

#include <QString>

#include <optional>

class ConvertPackageWindowController;

// The application's commands that convert a package of another analysis tool ("SCVideo", "SCPkg", "GBPkg") into a
// new project or a new stand-alone playlist: the open panel, the reader, the save panel with the video quality, and
// the conversion under its progress window with Cancel, then Open or Continue. Main thread; returns at once.
namespace SportsCodeImportCommand {

void run(bool standalone);
// The steps after the panels, for callers that know the package, the target and the quality.
void convert(const QString& package, bool standalone, const QString& target, int quality);
// The progress window of the conversion running last; null once it has closed.
ConvertPackageWindowController* progressWindow();

} // namespace SportsCodeImportCommand
