#pragma once

#include "services/StillFrameTimeRange.h"

#include <QString>

// Moves the image files of every still frame in the table to the desktop Trash. Only files whose
// canonical path lies inside `stillFramesFolder` are touched; a file that cannot be moved stays
// where it is and is logged, and the next one is tried. The table is not changed.
void removeStillFrameFiles(const StillFramesInAngle& stillFramesInAngle, const QString& stillFramesFolder);

// For a highlight or a playlist highlight.
template <typename HighlightLike>
requires requires(const HighlightLike& h)
{
    h.stillFramesInAngle;
}
void removeStillFrameFiles(const HighlightLike& highlight, const QString& stillFramesFolder)
{
    removeStillFrameFiles(highlight.stillFramesInAngle, stillFramesFolder);
}
