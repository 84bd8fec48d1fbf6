/*
 * Runs a sport detector over a project's angles and hands its answer to the main thread, where the
 * automatic run stores it as the project's sport. A hand choice is marked only by a reserved
 * version number. The automatic run tests that mark before it starts and once more when the answer
 * arrives.
 */
#include "project/ProjectSportDetection.h"

#include "detection/SportDetector.h"
#include "platform/Dispatch.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "video/SportSampleSources.h"

#include <QPointer>

bool ProjectSportDetection::isChosenByHand(const ProjectDocument& project)
{
    return project.detectedSportVersion() == handMadeVersion;
}

void ProjectSportDetection::detect(ProjectDocument& project, Answered answered)
{
    auto detector = std::make_shared<SportDetector>();
    project.sportDetector() = detector;
    std::vector<SportSampleSource> sources;
    // Without angles the detector still runs, on an empty list.
    if (const auto& angles = project.projectAngles().angles())
        sources = sportSampleSources(*angles);
    detector->predict(std::move(sources),
        [guard = QPointer<ProjectDocument>(&project), answered = std::move(answered)](
            SportDetectorType sport, std::optional<double> confidence) {
            // The project is tested inside the main-thread step, as it may close while the answer
            // waits in the queue.
            runOnMain([guard, answered, sport, confidence] {
                if (guard && !guard->isClosed() && answered)
                    answered(*guard, sport, confidence);
            });
        });
}

void ProjectSportDetection::detectAutomatically(ProjectDocument& project)
{
    if (isChosenByHand(project) || project.captureMode() || project.isLoadingForExternalUse())
        return;
    detect(project, [](ProjectDocument& project, SportDetectorType sport, std::optional<double> confidence) {
        // The analyst may have chosen by hand while the run went on.
        if (isChosenByHand(project))
            return;
        // Version 1 differs from handMadeVersion, so a later automatic run may replace this
        // answer.
        project.setDetectedSport(sport, 1, confidence.value_or(0));
        project.storeSportSettings();
        project.refreshOnMainQueue();
    });
}
