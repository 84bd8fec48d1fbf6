#pragma once

#include <QStringList>

// The file name extensions (lower case, without the dot, sorted) that the demuxers of the FFmpeg build in use
// name for their containers: the files this machine can open as media.
QStringList demuxerExtensions();
