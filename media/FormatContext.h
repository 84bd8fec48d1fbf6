#pragma once

#include "media/FFmpegPointers.h"
#include "media/MediaError.h"
#include "platform/Expected.h"

#include <QString>

// Opens a local file with libavformat and reads its stream information. A missing, empty or
// unreadable file is an error value.
Expected<FormatContextPointer, MediaError> openFormatContext(const QString& path);
