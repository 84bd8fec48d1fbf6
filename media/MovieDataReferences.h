#pragma once

#include "media/MediaError.h"
#include "platform/Expected.h"

#include <QString>

// Whether the first video track of a QuickTime or MPEG-4 file keeps its samples in other files (a reference
// movie): one of the data references of its "dref" box lacks the self-contained flag. FFmpeg's mov reader skips
// such references without saying so, hence this reading of the boxes. False for a file without such a track;
// an error when the file cannot be read or its boxes are malformed.
Expected<bool, MediaError> firstVideoTrackHasExternalData(const QString& path);
