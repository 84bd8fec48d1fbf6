// The capture commands of a project, and the live output of a running capture: the engines' live feeds and the
// live streams of the recorded angles.

#include "project/ProjectDocument.h"

#include "webserver/HLSLive.h"
#include "webserver/RemoteServer.h"
#include "webserver/WebServer.h"
#include "capture/CameraEngine.h"
#include "capture/fMP4SegmentationData.h"
#include "platform/Localized.h"
#include "project/ProjectAngles.h"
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
    if (!m_mainVideo)
        return;
    QPointer<ProjectDocument> self(this);
    const auto toggle = [self] {
        VideoPane* pane = self && self->m_mainVideo ? self->m_mainVideo->videoViewController() : nullptr;
        if (!pane)
            return;
        if (pane->captureMode())
            pane->stopCapture(false);
        else
            pane->startCapture();
    };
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

void ProjectDocument::startLiveSegmentWriters()
{
    if (!m_mainVideo || !m_mainVideo->recording())
        return;
    VideoPane* pane = m_mainVideo->videoViewController();
    if (!pane || !pane->shouldStartSegmentWriter())
        return;
    pane->setHasLiveStream(true);
    // An engine whose feed already runs keeps it; the others start theirs with their live output.
    for (const auto& engine : pane->cameraEngines()) {
        if (engine)
            engine->startLiveFeed();
    }
}

void ProjectDocument::stopLiveSegmentWriters()
{
    if (!m_mainVideo || !m_mainVideo->recording())
        return;
    VideoPane* pane = m_mainVideo->videoViewController();
    if (!pane)
        return;
    // Only the engines whose feed runs finish it; the pane's live-stream flags stay for the next start.
    for (const auto& engine : pane->cameraEngines()) {
        if (engine)
            engine->stopLiveFeed();
    }
}

void ProjectDocument::beginCapture(CaptureHandOver handOver, std::function<void(bool)> completion)
{
    VideoPane* pane = m_mainVideo ? m_mainVideo->videoViewController() : nullptr;
    if (!pane) {
        if (completion)
            completion(false);
        return;
    }
    pane->updateCaptureSources(std::move(handOver), std::move(completion));
}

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
            std::shared_ptr<StreamStores> table = stores;
            if (!table) {
                const auto* remote = dynamic_cast<RemoteServer*>(server);
                table = remote ? remote->webServer().stores() : StreamStores::shared();
            }
            if (angle && server && table)
                stream = WebServer::liveStream(*table, self->uuid(), angle, server);
            if (completion)
                completion(stream);
        });
}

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
