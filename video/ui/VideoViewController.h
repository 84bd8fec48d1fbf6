#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "video/VideoPane.h"
#include "video/ui/MovieDragOut.h"
#include "widgets/QorlViewController.h"


#include <QPointer>

#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QSlider;
class QToolButton;
class Player;
class FrameMemoryBudget;
class PlayerItem;
class PlayerViewCustom;
class AngleLayout;
class MultiAngleButton;
class OverlayTextField;
struct Notification;
class AnglesPreview;
class Angle;
class CameraEngine;
class QTimer;
class VerticalLevelIndicator;
class VideoPreviewView;
class VideoScrollView;
class ZoomIndicatorButton;
struct CaptureVideoSample;
struct RecordingSessionChange;

// The video pane of a project window: the player of the current angle layout in a player view, with a control
// bar (play, time slider, played and remaining time, volume, rate, full screen). It owns the window's one
// player, reports its time to the document's MainVideo every 0.1 s and performs the seeks MainVideo asks
// for. It registers itself as the document's video pane while it exists. Main thread only.
class VideoViewController : public QorlViewController, public VideoPane {
    Q_OBJECT
public:
    explicit VideoViewController(ProjectDocument* document, QWidget* parent = nullptr);
    ~VideoViewController() override;

    ProjectDocument* document() const { return m_document; }
    // Whether the pane shows capture: the project's recording session decides it.
    bool captureMode() const { return m_captureMode; }
    void setCaptureMode(bool on);

    // VideoPane
    void resumePlayback() override;
    void pausePlayback() override;
    void togglePlayPause() override;
    void seekToSeconds(double seconds) override;
    Player* mainPlayer() const override;
    void reloadPlayerItemAsync() override;
    bool selectAngleLayout(const QKeyEvent& event) override;
    void selectNextAngleLayout() override;

    // Capture mode (VideoViewCapture.cpp): the pane shows its project's recording session, the cameras' live
    // preview in a preview layout; when the capture ends it gives the player back over the recorded files.
    void recordingSessionChanged(const RecordingSessionChange& change);
    void reloadAnglesPreview(std::function<void()> completion = {});
    void selectPreviewLayout(int index);
    void showCapturePreview();
    // The session's cameras.
    const std::vector<std::shared_ptr<CameraEngine>>& cameraEngines() const;
    const std::shared_ptr<AnglesPreview>& anglesPreview() const { return m_anglesPreview; }
    const std::shared_ptr<AngleLayout>& selectedAnglePreviewLayout() const { return m_selectedAnglePreviewLayout; }
    VideoPreviewView* previewView() const { return m_previewView; }
    QComboBox* angleSelectorPreview() const { return m_angleSelectorPreview; }
    QWidget* captureView() const { return m_captureView; }

    // Recording and its overlays (VideoViewRecording.cpp).
    void rebuildCameraInformation();
    void refreshCameraInformation(int index);
    void removeCameraInformation();
    // A stopwatch button: starts or stops the offset count of camera `tag`; `clear` (Shift) clears its offset.
    void setOffset(int tag, bool clear);
    void storeCaptureOffset(double seconds, int index);
    void rebuildAudioMeters();
    void placeAudioMeters();
    const std::vector<VerticalLevelIndicator*>& audioChannelIndicators() const { return m_audioChannelIndicators; }
    const std::vector<QLabel*>& cameraInformationLabels() const { return m_cameraInformationLabels; }
    const std::vector<QToolButton*>& cameraOffsetButtons() const { return m_cameraOffsetButtons; }
    QLabel* recordingIcon() const { return m_recordingIcon; }
    QLabel* recordingTime() const { return m_recordingTime; }
    QLabel* droppedFrameBox() const { return m_droppedFrameBox; }

    // Layout choice: the angle selector (item 0 is its fixed title, item k + 1 layout k), the dots over the video
    // (a dot's tag is its layout's index) and the switch they all lead to, which keeps play head and rate and
    // first rewinds by "videoAngleSwitchRewindTime".
    void refillAngleSelector();
    void angleSelectorActivated(int index);
    void switchToAngleLayout(const std::shared_ptr<AngleLayout>& layout);
    void switchAngle(int tag);
    void rebuildAngleDots();
    QComboBox* angleSelector() const { return m_angleSelector; }
    QWidget* multiAngleStackView() const { return m_multiAngleStackView; }
    std::vector<MultiAngleButton*> angleDots() const;

    void installPlayerItem(std::shared_ptr<PlayerItem> item);
    void removePlayer();
    void reloadPlayerItem();
    // Whether `angle` (an `Angle`) is placed in the layout the player shows.
    bool showsAngle(const void* angle) const;
    void updateTimeLabels();
    void toggleFullscreen() override;
    bool isInFullScreenMode() const { return m_fullScreenWindow != nullptr; }
    void applyVideoControlsSetting();
    // Shows the control bar under the pointer, unless the setting says "Never" (or the pane captures).
    void revealVideoControls();
    // When the project window closes.
    void tearDown();

    // Dragging the picture out (VideoViewDragOut.cpp): the current layout as a movie file named after the project.
    // None in capture mode or without a layout to export.
    bool canDragOut() const;
    // Exports the current layout into a fresh temporary folder; `done` gets the file, or the reason there is none
    // (then no file is left). False when nothing can be exported or an export is already under way.
    bool exportDragOutMovie(MovieDragOut::Done done);

    // The rate as text for the rate control: "1x", "0.5x"; written, it becomes the player view's rate and the
    // stored setting (a text that does not read as a number counts as 1).
    QString playbackRate() const;
    void setPlaybackRate(const QString& text);
    float currentVolume() const;
    void setCurrentVolume(float volume);

    PlayerViewCustom* mainVideoPlayer() const { return m_mainVideoPlayer; }

    // --- magnification (VideoViewZoom.cpp)
    VideoScrollView* videoPlayerScrollView() const { return m_videoPlayerScrollView; }
    ZoomIndicatorButton* zoomIndicatorButton() const { return m_zoomIndicatorButton; }
    // The zoom menu items: tag 1 in, -1 out (around the middle), 0 actual size.
    void zoomVideoMenuItemClicked(int tag);
    // Actual size, from the top left corner.
    void zoomIndicatorButtonClicked();
    QFrame* videoControls() const { return m_videoControls; }
    QSlider* timeSlider() const { return m_timeSlider; }
    QLabel* playedTime() const { return m_playedTime; }
    QLabel* unplayedTime() const { return m_unplayedTime; }
    QToolButton* playButton() const { return m_playButton; }
    QFrame* volumeBox() const { return m_volumeBox; }
    QSlider* volumeSlider() const { return m_volumeSlider; }
    QComboBox* rateControl() const { return m_rateControl; }
    double duration() const { return m_duration; }
    int sliderSkipNextUpdate() const { return m_sliderSkipNextUpdate; }
    std::optional<double> pendingSeekToVideoTime() const { return m_seekToVideoTime; }

    // The time slider's steps: its value is in these units of a second.
    static constexpr int sliderUnitsPerSecond = 1000;

    // --- labels of the running buttons over the full-screen video (VideoViewActiveHighlights.cpp)
    // Each button once, in the order they became active.
    void addActiveHighlightButton(const std::shared_ptr<HighlightButton>& button) override;
    void removeActiveHighlightButton(const std::shared_ptr<HighlightButton>& button) override;
    // In full screen with "showActiveHighlightsOnVideo" on: one label per running button down the top right,
    // in columns leftwards when the height runs out; otherwise none.
    void rebuildActiveHighlightLabels();
    // The labels' text size for the pane's width.
    double overlayFontSize() const;
    const std::vector<std::shared_ptr<HighlightButton>>& activeHighlightButtons() const
    {
        return m_activeHighlightButtons;
    }
    const std::vector<OverlayTextField*>& activeHighlightLabels() const { return m_overlays; }

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // A video file dropped on the pane joins the project (VideoViewFileDrops.cpp); refused in capture mode.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void buildInterface();
    void changeSkin();
    void periodicTimeUpdate(double seconds);
    void rateChanged(double rate);
    void timeSliderMoved(int value);
    void timeSliderReleased();
    void setTimeLabels(double seconds);
    void showUnreadableVideo();
    void showPlaybackFailure(const QString& error);
    void leaveFullScreen();
    // Once per stored choice whose screen is missing: the video goes full screen on the window's screen.
    void tellMissingFullScreenScreen();
    void reloadAngles(const Notification& notification);
    void placeAngleDots();
    // The indicator in the top right corner of the visible picture; the content's views fill the content.
    void placeZoomIndicator();
    void layoutScrollViewContent();
    void buildCaptureView();
    void hidePlayer();
    void prepareCaptureView();
    void tearDownCaptureView();
    void observeCaptureSettings();
    void showCaptureMode(bool on);
    void showCaptureSetup();
    void showRecordingStarted();
    void showRecordedDuration();
    void recordingStopped();
    void showFrame(int engineIndex, const CaptureVideoSample& sample);
    void showAudioLevel(int meter, float level);
    void showDroppedFrames();
    // A left-button press and move over the picture; true when the move began a drag out.
    void pictureMousePressed(const QPoint& globalPosition);
    bool pictureMouseMoved(const QPoint& globalPosition);
    void beginDragOut();
    MovieDragOut::Enqueue dragOutExport() const;

    QPointer<ProjectDocument> m_document;
    PlayerViewCustom* m_mainVideoPlayer = nullptr;
    VideoScrollView* m_videoPlayerScrollView = nullptr;
    QWidget* m_mainVideoPlayerScrollViewView = nullptr;
    ZoomIndicatorButton* m_zoomIndicatorButton = nullptr;
    QFrame* m_videoControls = nullptr;
    QToolButton* m_playButton = nullptr;
    QSlider* m_timeSlider = nullptr;
    QLabel* m_playedTime = nullptr;
    QLabel* m_unplayedTime = nullptr;
    QFrame* m_volumeBox = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QComboBox* m_rateControl = nullptr;
    QToolButton* m_fullscreenButton = nullptr;
    QComboBox* m_angleSelector = nullptr;
    QWidget* m_multiAngleStackView = nullptr;

    std::optional<float> m_oldRate;
    int m_sliderSkipNextUpdate = 0;
    bool m_sliderDragging = false;
    bool m_hasAudio = true;
    double m_duration = 0;
    bool m_captureMode = false;
    std::optional<double> m_seekToVideoTime;
    std::optional<int> m_timeObserverToken;
    // The decoded frames of this window's players, within the size the preferences give.
    std::shared_ptr<FrameMemoryBudget> m_frameMemory;
    bool m_reloadQueued = false;
    bool m_tornDown = false;

    QWidget* m_fullScreenWindow = nullptr;
    QWidget* m_fullScreenPlaceholder = nullptr;
    std::vector<std::shared_ptr<HighlightButton>> m_activeHighlightButtons;
    std::vector<OverlayTextField*> m_overlays;

    // Capture mode.
    std::shared_ptr<AnglesPreview> m_anglesPreview;
    std::shared_ptr<AngleLayout> m_selectedAnglePreviewLayout;
    QWidget* m_captureView = nullptr;
    VideoPreviewView* m_previewView = nullptr;
    QComboBox* m_angleSelectorPreview = nullptr;
    QLabel* m_recordingIcon = nullptr;
    QLabel* m_recordingTime = nullptr;
    QLabel* m_droppedFrameBox = nullptr;
    std::unique_ptr<QTimer> m_recordingBlink;
    std::unique_ptr<QTimer> m_captureDelayTimer;
    double m_captureDelayTimerSeconds = 0;
    std::optional<int> m_captureDelayTimerIndex;
    std::vector<QLabel*> m_cameraInformationLabels;
    std::vector<QToolButton*> m_cameraOffsetButtons;
    std::vector<VerticalLevelIndicator*> m_audioChannelIndicators;
    std::vector<UserDefaults::ObservationToken> m_captureSettingsObservations;

    std::vector<ObserverToken> m_notificationTokens;
    std::optional<UserDefaults::ObservationToken> m_videoControlsObservation;

    // Drag out: where the left button went down over the picture (global), until it goes up.
    std::optional<QPoint> m_mouseDownPosition;
    bool m_dragStarted = false;
    MovieDragOut m_dragOut;
};
