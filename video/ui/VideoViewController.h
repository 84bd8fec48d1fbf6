#pragma once

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "project/ProjectDocument.h"
#include "video/VideoPane.h"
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
struct Notification;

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
    bool captureMode() const { return m_captureMode; }
    void setCaptureMode(bool on);

    // VideoPane
    void resumePlayback() override;
    void pausePlayback() override;
    void togglePlayPause() override;
    void seekToSeconds(double seconds) override;
    void startRecording() override;
    void stopRecording() override;
    Player* mainPlayer() const override;
    void reloadPlayerItemAsync() override;
    bool selectAngleLayout(const QKeyEvent& event) override;
    void selectNextAngleLayout() override;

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
    void toggleFullscreen();
    bool isInFullScreenMode() const { return m_fullScreenWindow != nullptr; }
    void applyVideoControlsSetting();
    // When the project window closes.
    void tearDown();

    // The rate as text for the rate control: "1x", "0.5x"; written, it becomes the player view's rate and the
    // stored setting (a text that does not read as a number counts as 1).
    QString playbackRate() const;
    void setPlaybackRate(const QString& text);
    float currentVolume() const;
    void setCurrentVolume(float volume);

    PlayerViewCustom* mainVideoPlayer() const { return m_mainVideoPlayer; }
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

protected:
    void viewDidLoad() override;
    void showEvent(QShowEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void reloadAngles(const Notification& notification);
    void placeAngleDots();

    QPointer<ProjectDocument> m_document;
    PlayerViewCustom* m_mainVideoPlayer = nullptr;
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

    std::vector<ObserverToken> m_notificationTokens;
    std::optional<UserDefaults::ObservationToken> m_videoControlsObservation;
};
