#pragma once

#include <QString>

// A 1080p H.264 test video with a key frame every 2 s, made once per process with the ffmpeg program in a
// temporary folder; empty (and the reason printed) when ffmpeg fails.
QString benchmarkVideo(const QString& fileName, int frameRate, int seconds);
