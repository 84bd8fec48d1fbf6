#pragma once

#include <QString>

// Moves the file at `path` to the desktop Trash when its canonical path lies inside the canonical `folder`
// (never the folder itself). A file outside, or one the Trash refuses, stays where it is and is logged under
// `category`. True when the file went to the Trash; false too when it was already gone. `trashedPath`, when given,
// receives where the file lies in the Trash.
bool moveToTrashInside(
    const QString& path, const QString& folder, const QString& category, QString* trashedPath = nullptr);

// The desktop Trash's move of one file or folder (QFile::moveToTrash, with the data folder the Trash lies in made
// first): false when the Trash refuses it, as where the file's folder has no Trash. Every move to the Trash goes
// through here. Tests make it refuse every file with refuseTrashForTesting.
bool moveToTrash(const QString& path, QString* trashedPath = nullptr);
void refuseTrashForTesting(bool refuse);
