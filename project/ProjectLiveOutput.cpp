// The capture commands of a project, handed to its recording session, and the live streams of the recorded angles.

#include "project/ProjectDocument.h"

#include "webserver/HLSLive.h"
#include "webserver/RemoteServer.h"
#include "webserver/WebServer.h"
#include "capture/fMP4SegmentationData.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
#include "project/RecordingSession.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

void ProjectDocument::startCapture()
{
    toggleCapture();
}

void ProjectDocument::toggleCapture()
{
    // The confirmation may be answered after the project is gone; the guarded pointer then turns
    // the toggle into a no-op.
    QPointer<ProjectDocument> self(this);
    const auto toggle = [self] {
        if (!self)
            return;
        RecordingSession& session = self->recordingSession();
        if (session.captureMode())
            session.stopCapture(false);
        else
            session.startCapture();
    };
    // Only a running recording needs a confirmation. Capture mode that is on without recording is
    // left at once, and capture that is off starts at once.
    if (!m_mainVideo->recording()) {
        toggle();
        return;
    }
    Functions::confirmAsync(localized("Are you sure you want to stop capturing?", "stop capture main project"),
        windowForSheet(), [toggle](bool yes) {
            if (yes)
                toggle();
        });
}

void ProjectDocument::toggleFullscreen()
{
    if (!m_mainVideo)
        return;
    if (VideoPane* pane = m_mainVideo->videoViewController())
        pane->toggleFullscreen();
}

// Hands straight over to m_recordingSession, which must exist by then; the same holds for the next
// four commands.
void ProjectDocument::startRecordingRound()
{
    m_recordingSession->startRecording();
}

void ProjectDocument::stopRecordingRound()
{
    m_recordingSession->stopRecording();
}

void ProjectDocument::startLiveSegmentWriters()
{
    m_recordingSession->startLiveSegmentWriters();
}

void ProjectDocument::stopLiveSegmentWriters()
{
    m_recordingSession->stopLiveSegmentWriters();
}

void ProjectDocument::beginCapture(CaptureHandOver handOver, std::function<void(bool)> completion)
{
    m_recordingSession->takeOver(std::move(handOver), std::move(completion));
}

// Attaches the store to an angle first and looks for a live stream once that angle is known. A
// given completion is called with null when there are no project angles or no stream could be
// made, so a caller can wait on it.
void ProjectDocument::segmentationDataCreated(const std::shared_ptr<fMP4SegmentationData>& store, const QString& path,
    std::function<void(std::shared_ptr<HLSLive>)> completion, std::shared_ptr<StreamStores> stores)
{
    if (!m_projectAngles) {
        if (completion)
            completion(nullptr);
        return;
    }
    QPointer<ProjectDocument> self(this);
    m_projectAngles->attachSegmentationData(
        store, path, [self, stores, completion = std::move(completion)](std::shared_ptr<Angle> angle) {
            std::shared_ptr<HLSLive> stream;
            RemoteEndpoint* server = self && self->m_remoteDispatch ? self->m_remoteDispatch->remoteServer().get() : nullptr;
            // The table is chosen in order: the one passed in, the one of the remote server's web
            // server, then the shared one. The cast gives null for a null server or another kind
            // of endpoint, which leads to the shared table.
            std::shared_ptr<StreamStores> table = stores;
            if (!table) {
                const auto* remote = dynamic_cast<RemoteServer*>(server);
                table = remote ? remote->webServer().stores() : StreamStores::shared();
            }
            // A non-null server also proves that the project still exists, as it was read through
            // self; that is why self->uuid() needs no check of its own.
            if (angle && server && table)
                stream = WebServer::liveStream(*table, self->uuid(), angle, server);
            if (completion)
                completion(stream);
        });
}

// Streams still running are left alone, so this can be called repeatedly: a video whose data was
// dropped is skipped the next time.
void ProjectDocument::dropEndedLiveStreams()
{
    const auto& angles = m_projectAngles ? m_projectAngles->angles() : nullptr;
    if (!angles)
        return;
    for (const auto& angle : angles->items) {
        for (const auto& video : angle->videos()) {
            // Finishing takes the stream out of the web server's table and deletes its parts.
            if (video->segmentationData && video->segmentationData->ended())
                std::exchange(video->segmentationData, nullptr)->finish();
        }
    }
}
