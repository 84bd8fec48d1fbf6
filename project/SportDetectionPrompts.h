#pragma once

#include <QString>

class ProjectDocument;

// The project's side of the sport menu: every item sends its identifier here. A sport's raw value sets that
// sport (asking first when the current one was detected, then offering the sample package), "requestSport" asks
// for the name of a sport to be supported, anything else runs a detection and asks whether to take its answer.
// Main thread; the questions are sheets on the project window (modal without one).
class SportDetectionPrompts {
public:
    static constexpr const char* requestSportIdentifier = "requestSport";

    static void setSport(ProjectDocument& project, const QString& identifier);
    // The confidence as a percentage with at most two decimals and at least one ("87.34", "100.0", "0.0").
    static QString confidenceText(double confidence);
};
