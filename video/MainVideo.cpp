/*
 * Turns transport commands and player feedback into calls on the document, its panes and the
 * remote link, and keeps the play head, the length and the recording flags. Panes are looked up
 * again for each call, so they may come and go. A recording runs from startRecording() through
 * didStartRecording() and setRecordedTime() to didStopRecording(), with recordingStopAsked()
 * possibly before the end. The length measured at the start is the base added to the recorded
 * seconds.
 */
#include "video/MainVideo.h"

#include "media/Player.h"
#include "remote/RemoteDispatch.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"
#include "video/TimelinePane.h"
#include "video/VideoPane.h"

#include <cmath>
#include <utility>

MainVideo::MainVideo(MainVideoHost* document)
    : m_document(document)
{
}

MainVideoHost* MainVideo::document() const
{
    return m_document.get();
}

VideoPane* MainVideo::videoViewController() const
{
    return m_document ? m_document->videoPane() : nullptr;
}

TimelinePane* MainVideo::timelineViewController() const
{
    return m_document ? m_document->timelinePane() : nullptr;
}

void MainVideo::resumePlayback()
{
    if (auto* pane = videoViewController())
        pane->resumePlayback();
}

void MainVideo::pausePlayback()
{
    if (auto* pane = videoViewController())
        pane->pausePlayback();
}

void MainVideo::togglePlayPause()
{
    if (auto* pane = videoViewController())
        pane->togglePlayPause();
}

void MainVideo::showPlaying()
{
    if (auto* timeline = timelineViewController())
        timeline->showPlayButtonPlaying();
    // Set before projectChanged(), so that whoever reads playing() in response gets the new state.
    m_playing = true;
    projectChanged();
}

void MainVideo::showPaused()
{
    if (auto* timeline = timelineViewController())
        timeline->showPlayButtonPaused();
    m_playing = false;
    projectChanged();
}

void MainVideo::startRecording()
{
    if (m_document)
        m_document->startRecordingRound();
    // Only the videos of the first angle are reloaded.
    if (m_document) {
        const auto angles = m_document->mainVideoAngles();
        if (angles && !angles->items.empty() && angles->items.front())
            for (const auto& video : angles->items.front()->videos())
                if (video)
                    video->reloadAsset();
    }
    // Measured after the reloads, as setRecordedTime() builds on it: with 600 s of video, 12
    // recorded seconds put the play head at 612 s.
    m_durationAtStartRecording = anglesDuration();
}

void MainVideo::stopRecording()
{
    if (m_document)
        m_document->stopRecordingRound();
}

void MainVideo::didStartRecording()
{
    m_captureStartTime = QDateTime::currentDateTimeUtc();
    // Set before setRecordedTime(0) below, because setMaxVideoTime() picks the timeline's extent
    // by this flag.
    m_recording = true;
    m_stopTold = false;
    // Has to be kept before setRecordedTime(0) overwrites m_maxVideoTime.
    m_previousCaptureDuration = m_maxVideoTime;
    // The new recording starts where the project's videos end: the devices place their tags from there, not
    // from where the play head stood before.
    setRecordedTime(0);
    projectChanged();
    if (m_document && m_document->remoteDispatch())
        m_document->remoteDispatch()->captureStarted();
    if (auto* timeline = timelineViewController())
        timeline->showRecordButtonRecording();
}

void MainVideo::didStopRecording()
{
    // Also called to show an idle capture: only a recording that ran is told to the peers as stopped.
    const bool wasRecording = std::exchange(m_recording, false);
    // Both flags are cleared before the calls below, so those find the recording ended; the old
    // values decide whether the peers are told.
    const bool stopTold = std::exchange(m_stopTold, false);
    m_captureStartTime.reset();
    if (m_document)
        m_document->storeCurrentAngleLayout();
    m_durationAtStartRecording = anglesDuration();
    if (m_document)
        m_document->refreshTimeline(false);
    projectChanged();
    // A recording that ended without recordingStopAsked() is reported here; after that call the
    // peers already know.
    if (wasRecording && !stopTold && m_document && m_document->remoteDispatch())
        m_document->remoteDispatch()->captureStopped();
    if (auto* timeline = timelineViewController())
        timeline->showRecordButtonIdle();
}

void MainVideo::recordingStopAsked()
{
    // Lets one captureStopped() through per recording, however often a stop is asked for.
    // m_recording stays true until didStopRecording().
    if (!m_recording || m_stopTold)
        return;
    m_stopTold = true;
    if (m_document && m_document->remoteDispatch())
        m_document->remoteDispatch()->captureStopped();
    // The pause is taken now, whoever asked for it: the files are finished after.
    if (auto* timeline = timelineViewController())
        timeline->showRecordButtonIdle();
}

void MainVideo::setCurrentTime(double seconds, bool fromPlayer)
{
    if (!m_document || m_document->captureMode())
        return;
    m_currentTime = seconds;
    if (!fromPlayer) {
        if (auto* pane = videoViewController())
            pane->seekToSeconds(seconds);
    }
    if (auto* timeline = timelineViewController())
        timeline->setCurrentVideoTime(seconds);
}

void MainVideo::moveToTime(double seconds, bool fromPlayer)
{
    setCurrentTime(seconds, fromPlayer);
}

void MainVideo::syncToMaxVideoTime(bool fromPlayer)
{
    // Goes through setCurrentTime(), so it has no effect in capture mode either.
    setCurrentTime(m_maxVideoTime, fromPlayer);
}

void MainVideo::setMaxVideoTime(double seconds)
{
    m_maxVideoTime = seconds;
    // The member keeps the value as given; the timeline gets 0 in place of NaN or infinity.
    double length = std::isfinite(seconds) ? seconds : 0;
    double extent = length > 0 ? length : 0;
    // With a length of 600 s and a last highlight ending at 615 s the extent is 615 s; during a
    // recording it would be 600 s.
    if (!m_recording && m_document) {
        extent = std::max(length, m_document->latestHighlightEnd());
    } else if (m_recording) {
        extent = length;
    }
    if (auto* timeline = timelineViewController())
        timeline->setTimelineExtent(extent, length);
}

void MainVideo::setRecordedTime(double seconds)
{
    // A time that is not finite is dropped whole, leaving play head and length as they were.
    if (!std::isfinite(seconds))
        return;
    const double time = seconds + m_durationAtStartRecording;
    m_currentTime = time;
    // The timeline gets its new extent first, so the play head then moves to a place inside it.
    setMaxVideoTime(time);
    if (auto* timeline = timelineViewController())
        timeline->setCurrentVideoTime(time);
}

void MainVideo::stepForward()
{
    auto* pane = videoViewController();
    if (Player* player = pane ? pane->mainPlayer() : nullptr)
        player->stepForward();
}

void MainVideo::stepBackward()
{
    auto* pane = videoViewController();
    if (Player* player = pane ? pane->mainPlayer() : nullptr)
        player->stepBackward();
}

double MainVideo::anglesDuration() const
{
    if (!m_document)
        return 0;
    const auto angles = m_document->mainVideoAngles();
    return angles ? angles->duration() : 0;
}

void MainVideo::projectChanged()
{
    if (!m_document)
        return;
    if (const auto& dispatch = m_document->remoteDispatch())
        dispatch->projectChanged();
}
