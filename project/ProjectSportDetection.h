#pragma once

#include "detection/SportDetectorType.h"

#include <QtGlobal>

#include <functional>
#include <limits>
#include <optional>

class ProjectDocument;

// The sport detection of a project: a run over the real videos of its angles, and the runs the project starts by
// itself (after a package was read without a usable stored sport, after a recording or a video file was added),
// whose answer is stored without a question. Main thread.
class ProjectSportDetection {
public:
    // The version of a sport chosen by hand: no automatic detection replaces it.
    static constexpr qint64 handMadeVersion = std::numeric_limits<qint64>::max();
    using Answered = std::function<void(ProjectDocument& project, SportDetectorType sport, std::optional<double> confidence)>;

    static bool isChosenByHand(const ProjectDocument& project);
    // Runs a detection; `answered` gets its answer on the main thread while the project is open. A run still going
    // for the project is cancelled.
    static void detect(ProjectDocument& project, Answered answered);
    // Unless the sport was chosen by hand, the project is in capture mode or it was opened for external use: a
    // detection whose answer becomes the project's sport, version 1 and its confidence (0 when none).
    static void detectAutomatically(ProjectDocument& project);
};
