#pragma once

#include <QString>
#include <QStringList>

// A 1080p H.264 test video with a key frame every 2 s, made once per process with the ffmpeg program in a
// temporary folder; empty (and the reason printed) when ffmpeg fails.
QString benchmarkVideo(const QString& fileName, int frameRate, int seconds);

// Videos as cameras make them, each made once per process (empty when ffmpeg fails), 30 fps with a key frame
// every 2 s and stereo AAC sound:
// 1080p High profile at 12 Mbit/s of a noisy picture (grain costs a real encode's bits and decoding time),
enum class RealVideo { HighProfile1080p, UltraHd4K };
// and 3840x2160 High profile at 40 Mbit/s of the same.
QString realBenchmarkVideo(RealVideo kind, int seconds);
const char* realVideoName(RealVideo kind);

// A video made once per process by the ffmpeg program with `arguments` (inputs and encoding) into `fileName` in the
// temporary folder; empty (and the reason printed) when ffmpeg fails.
QString benchmarkVideoMadeWith(const QString& fileName, const QStringList& arguments);
