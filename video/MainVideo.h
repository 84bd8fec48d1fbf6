#pragma once

#include "platform/WeakHost.h"
#include "video/MainVideoHost.h"

#include <QDateTime>

#include <optional>

class TimelinePane;
class VideoPane;

// The play head and transport state of one project window. Whoever needs the main video's time reads
// currentTime(); whoever moves the play head, plays, pauses or records calls an operation here, which fans the
// change out by direct calls, in a fixed order, to the video pane, the timeline pane and the remote link.
// Every step that needs the document, or a pane it cannot find, does nothing; the other steps still run.
//
// Feedback guard: the pane's periodic time update passes fromPlayer = true, so the time is stored and
// distributed without seeking the player back to where it already is; every other caller passes false.
// In capture mode the time setters change nothing. Main thread only.
class MainVideo {
public:
    explicit MainVideo(MainVideoHost* document);

    MainVideoHost* document() const;
    // The window's panes as the document knows them; null when absent.
    VideoPane* videoViewController() const;
    TimelinePane* timelineViewController() const;

    double currentTime() const { return m_currentTime; }
    double maxVideoTime() const { return m_maxVideoTime; }
    const std::optional<QDateTime>& captureStartTime() const { return m_captureStartTime; }
    double captureTime() const { return m_captureTime; }
    void setCaptureTime(double seconds) { m_captureTime = seconds; }
    double previousCaptureDuration() const { return m_previousCaptureDuration; }
    bool playing() const { return m_playing; }
    bool recording() const { return m_recording; }
    double durationAtStartRecording() const { return m_durationAtStartRecording; }

    void resumePlayback();
    void pausePlayback();
    void togglePlayPause();
    // The pane calls these when its player's rate changes.
    void showPlaying();
    void showPaused();

    void startRecording();
    void stopRecording();
    // The pane calls these when the first camera starts recording, and when a recording or capture ends.
    void didStartRecording();
    void didStopRecording();
    // The session calls this when a stop of the running recording is asked for: the web-hook peers hear of the
    // pause at once, not seconds later when the files are done (didStopRecording then tells them nothing more).
    void recordingStopAsked();

    // Both store `seconds` (unclamped) and distribute it; unless fromPlayer, the pane's player seeks there.
    void setCurrentTime(double seconds, bool fromPlayer);
    void moveToTime(double seconds, bool fromPlayer);
    // Moves the play head to maxVideoTime.
    void syncToMaxVideoTime(bool fromPlayer);
    // Stores the video's length and gives the timeline its extent: long enough for the last highlight,
    // except while recording, when it is exactly the recorded length.
    void setMaxVideoTime(double seconds);

    // The recording clock: the project time is `seconds` recorded after the length at the start, which becomes
    // the play head and the video's length, and the timeline's extent. The setters above ignore capture mode's
    // times; this is how they move.
    void setRecordedTime(double seconds);

    void stepForward();
    void stepBackward();

private:
    double anglesDuration() const;
    void projectChanged();

    WeakHost<MainVideoHost> m_document;
    double m_currentTime = 0;
    double m_maxVideoTime = 0;
    std::optional<QDateTime> m_captureStartTime;
    double m_captureTime = 0;
    double m_previousCaptureDuration = 0;
    bool m_playing = false;
    bool m_recording = false;
    bool m_stopTold = false;
    double m_durationAtStartRecording = 0;
};
