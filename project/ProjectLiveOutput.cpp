// The live output of a capture: the engines' live feeds and the live streams of the recorded angles.

#include "project/ProjectDocument.h"

#include "Webserver/HLSLive.h"
#include "Webserver/WebServer.h"
#include "capture/CameraEngine.h"
#include "project/ProjectAngles.h"
#include "remote/RemoteDispatch.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"

void ProjectDocument::startCaptureOutputs(const std::vector<std::shared_ptr<CameraEngine>>& engines)
{
    if (!m_mainVideo || !m_mainVideo->recording())
        return;
    m_liveStreamActive = true;
    for (const auto& engine : engines) {
        if (engine)
            engine->startLiveFeed();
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

void ProjectDocument::finishCaptureWriters(const std::vector<std::shared_ptr<CameraEngine>>& engines)
{
    m_liveStreamActive = false;
    for (const auto& engine : engines) {
        if (engine)
            engine->stopLiveFeed();
    }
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
            if (self && angle && stores && self->m_remoteDispatch && self->m_remoteDispatch->remoteServer())
                stream = WebServer::liveStream(*stores, self->uuid(), angle, self->m_remoteDispatch->remoteServer().get());
            if (completion)
                completion(stream);
        });
}
