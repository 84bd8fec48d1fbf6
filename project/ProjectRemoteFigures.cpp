/*
 * Answers queries about a project: a snapshot of its mode, names, times, rate and angles, one
 * angle found by its uuid, whether it is recording, and the scheme selected in its tool pane. The
 * snapshot and the angle lookup walk the same list, so a uuid given out by the first can be handed
 * to the second while that angle stays in the project. Without a video, angles or windows the
 * answers fall back to defaults, false or null.
 */
#include "project/ProjectDocument.h"

#include "media/Player.h"
#include "project/ProjectAngles.h"
#include "project/ProjectWindows.h"
#include "project/RecordingSession.h"
#include "project/ToolPane.h"
#include "video/Angle.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

RemoteProjectFigures ProjectDocument::remoteProjectFigures() const
{
    RemoteProjectFigures figures;
    figures.mode = int(projectMode());
    figures.name = displayName();
    figures.captureName = m_captureName.value_or(QString());
    figures.document = m_uuid;
    if (const MainVideo* video = mainVideo()) {
        figures.currentTime = video->currentTime();
        figures.totalTime = video->maxVideoTime();
        // Wall-clock time since the capture started, in seconds: a start 12500 ms ago gives 12.5.
        // Without a start the field keeps its default.
        if (const auto& start = video->captureStartTime())
            figures.currentCaptureTime = double(start->msecsTo(QDateTime::currentDateTime())) / 1000.0;
        figures.hasLiveStream = m_recordingSession->hasLiveStream();
        if (const VideoPane* pane = video->videoViewController()) {
            if (const Player* player = pane->mainPlayer())
                figures.playbackRate = float(player->rate());
        }
    }
    if (m_projectAngles && m_projectAngles->angles()) {
        for (const auto& angle : m_projectAngles->angles()->items)
            figures.angles.emplace_back(angle->title, angle->uuid);
    }
    return figures;
}

std::shared_ptr<Angle> ProjectDocument::remoteProjectAngle(const QUuid& uuid) const
{
    if (m_projectAngles && m_projectAngles->angles()) {
        for (const auto& angle : m_projectAngles->angles()->items) {
            if (angle->uuid == uuid)
                return angle;
        }
    }
    return nullptr;
}

bool ProjectDocument::remoteProjectIsRecording() const
{
    const MainVideo* video = mainVideo();
    return video && video->recording();
}

std::shared_ptr<Highlightscheme> ProjectDocument::remoteHighlightscheme() const
{
    ProjectWindows* windows = ProjectWindows::shared();
    // toolPane takes a non-const project, hence the cast in this const method.
    ToolPane* tools = windows ? windows->toolPane(const_cast<ProjectDocument&>(*this)) : nullptr;
    return tools ? tools->selectedHighlightscheme() : nullptr;
}
