#pragma once

#include "capture/CameraEngineDelegate.h"
#include "media/CaptureSample.h"

#include <QPointer>

#include <mutex>
#include <unordered_map>

class RecordingSession;

// Brings the engines' reports, from whichever thread makes them, to their session on the main thread. Frames wait
// there one per engine, the newest kept; a report of an engine or a session that is gone is dropped.
class RecordingSessionAdapter final : public CameraEngineDelegate, public CameraEngineTimelineDelegate {
public:
    explicit RecordingSessionAdapter(RecordingSession* session);

    void cameraEngineDidUpdateCaptureDuration(CameraEngine& engine, MediaTime duration) override;
    void cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample& sample) override;
    void cameraEngineAudioLevel(CameraEngine& engine, int channel, float level) override;
    void cameraEngineDidFail(
        CameraEngine& engine, CameraEngineError error, const std::optional<QString>& underlying, bool isError) override;
    void cameraEngineDroppedFrames(CameraEngine& engine) override;
    void cameraEngineDidStartRecording(CameraEngine& engine, const std::optional<QString>& path) override;
    void cameraEngineDidDiscardRecording(CameraEngine& engine, const QString& path) override;
    void cameraEngineDidChangeFrameRate(CameraEngine& engine) override;
    void cameraEngineDidCreateSegmentationData(
        CameraEngine& engine, const std::shared_ptr<fMP4SegmentationData>& store, const QString& path) override;
    void cameraEngineFileTimeOffset(CameraEngine& engine, std::optional<double> seconds) override;

private:
    template <typename Work> void onMain(CameraEngine& engine, Work work);

    QPointer<RecordingSession> m_session;
    std::mutex m_mutex;
    std::unordered_map<const CameraEngine*, CaptureVideoSample> m_frames;
};
