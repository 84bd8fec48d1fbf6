#pragma once

#include "detection/SportDetector.h"

#include <QDateTime>
#include <QString>

#include <vector>

// The package of still frames the maker trains the sport classifier with: a ZIP archive whose entries (stored
// uncompressed at its top level) are 19 frames of every video, at 5 %, 10 % ... 95 % of the used length counted
// from the file's start, each scaled to 360 pixels high and held as JPEG 2000 under "<16 random characters>.jpg".
class SportSamplePackage {
public:
    static constexpr int framesPerVideo = 19;
    static constexpr int frameHeight = 360;

    // "Sport Detection Package - <sport> - yyyy-MM-dd HH.mm.ss" (no extension); a typed sport name loses its path
    // separators and control characters, so that the name stays one file name.
    static QString proposedName(const QString& sport, const QDateTime& time);
    // The times in seconds of the file sampled from a video whose used part lasts `usableDuration`.
    static std::vector<double> sampleTimes(double usableDuration);
    // Writes the archive at `path` (replacing a file there); the number of entries. Frames that cannot be taken or
    // encoded are left out; an error only when the archive cannot be made ("Error creating the ZIP file.") or the
    // pictures cannot be encoded at all ("Error creating the resize filter."). Runs on the caller's thread: keep it
    // off the main thread.
    static Expected<int> write(const std::vector<SportSampleSource>& sources, const QString& path);
};
