/*
 * Each callback copies its arguments into a closure and gives it to onMain, which runs it against
 * the session, so nothing the engine passed by reference has to outlive the callback. Pictures
 * take a longer way: the sample is parked in m_frames under m_mutex, and the closure fetches
 * whatever is parked when it runs. That map is the state the engines' threads and the main thread
 * share here.
 */
#include "project/RecordingSessionAdapter.h"

#include "capture/CameraEngine.h"
#include "platform/Dispatch.h"
#include "project/RecordingSession.h"

RecordingSessionAdapter::RecordingSessionAdapter(RecordingSession* session)
    : m_session(session)
{
}

template <typename Work> void RecordingSessionAdapter::onMain(CameraEngine& engine, Work work)
{
    QPointer<RecordingSession> session = m_session;
    // A waiting report does not keep its engine alive. The engine has to be owned by a shared_ptr,
    // as otherwise the weak pointer is empty and the report is dropped.
    std::weak_ptr<CameraEngine> weak = engine.weak_from_this();
    runOnMain([session, weak, work = std::move(work)] {
        // The lock holds the engine until the work has returned.
        auto engine = weak.lock();
        if (session && engine)
            work(*session, *engine);
    });
}

void RecordingSessionAdapter::cameraEngineDidUpdateCaptureDuration(CameraEngine& engine, MediaTime duration)
{
    onMain(engine,
        [duration](RecordingSession& session, CameraEngine& e) { session.engineDidUpdateCaptureDuration(e, duration); });
}

void RecordingSessionAdapter::cameraEngineDidOutputVideoSample(CameraEngine& engine, const CaptureVideoSample& sample)
{
    bool schedule = false;
    {
        std::lock_guard lock(m_mutex);
        // Three samples that arrive before the main thread gets to the first make one closure,
        // which delivers the third.
        schedule = m_frames.find(&engine) == m_frames.end();
        m_frames[&engine] = sample;
    }
    if (!schedule)
        return;
    // The mutex is free again here, because the work locks it itself.
    onMain(engine, [this](RecordingSession& session, CameraEngine& e) {
        CaptureVideoSample frame;
        {
            std::lock_guard lock(m_mutex);
            auto found = m_frames.find(&e);
            if (found == m_frames.end())
                return;
            // Taking the entry out lets the next sample queue a closure again. The session is
            // called after the lock ends, so a slow view does not hold up the engine's thread.
            frame = std::move(found->second);
            m_frames.erase(found);
        }
        session.engineDidOutputVideo(e, frame);
    });
}

void RecordingSessionAdapter::cameraEngineAudioLevel(CameraEngine& engine, int channel, float level)
{
    onMain(engine, [channel, level](RecordingSession& session, CameraEngine& e) {
        session.engineAudioLevel(e, channel, level);
    });
}

void RecordingSessionAdapter::cameraEngineDidFail(
    CameraEngine& engine, CameraEngineError error, const std::optional<QString>& underlying, bool isError)
{
    onMain(engine, [error, underlying, isError](RecordingSession& session, CameraEngine& e) {
        session.engineDidFail(e, error, underlying, isError);
    });
}

void RecordingSessionAdapter::cameraEngineDroppedFrames(CameraEngine& engine)
{
    onMain(engine, [](RecordingSession& session, CameraEngine& e) { session.engineDroppedFrames(e); });
}

void RecordingSessionAdapter::cameraEngineDidStartRecording(CameraEngine& engine, const std::optional<QString>& path)
{
    onMain(engine, [path](RecordingSession& session, CameraEngine& e) { session.engineDidStartRecording(e, path); });
}

void RecordingSessionAdapter::cameraEngineDidDiscardRecording(CameraEngine& engine, const QString& path)
{
    onMain(engine, [path](RecordingSession& session, CameraEngine& e) { session.engineDidDiscardRecording(e, path); });
}

void RecordingSessionAdapter::cameraEngineDidChangeFrameRate(CameraEngine& engine)
{
    onMain(engine, [](RecordingSession& session, CameraEngine& e) { session.engineDidChangeFrameRate(e); });
}

void RecordingSessionAdapter::cameraEngineDidCreateSegmentationData(
    CameraEngine& engine, const std::shared_ptr<fMP4SegmentationData>& store, const QString& path)
{
    // The captured shared_ptr keeps the store alive until the session has it.
    onMain(engine, [store, path](RecordingSession& session, CameraEngine& e) {
        session.engineDidCreateSegmentationData(e, store, path);
    });
}

void RecordingSessionAdapter::cameraEngineFileTimeOffset(CameraEngine& engine, std::optional<double> seconds)
{
    onMain(engine, [seconds](RecordingSession& session, CameraEngine& e) { session.engineFileTimeOffset(e, seconds); });
}
