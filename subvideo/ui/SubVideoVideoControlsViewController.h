#pragma once

#include "playlist/PlaylistHighlightPlaybackMode.h"
#include "services/HotKey.h"
#include "widgets/QorlViewController.h"

#include <QPointer>

#include <QUuid>

#include <memory>
#include <utility>
#include <vector>

class AngleLayout;
class AngleLayouts;
class NSSliderCellSubVideo;
class QLabel;
class QKeyEvent;
class QMenu;
class QComboBox;
class QSlider;
class QToolButton;
class RangeSlider;

// The control bar under the player of a sub-video window: play/pause, the position slider with the entries'
// starts as tick marks and the still-frame and drawing marks, the played and remaining time, the current playlist
// item's pause-after and play-mode buttons, the rate, the volume, the overlay-text switch, the angle-layout menu and
// full screen. The player view tells it what to show through the operations below, which may be called from any thread:
// each runs later on the main thread and is dropped when the bar is gone. The bar tells the view of the user's
// moves by its signals.
class SubVideoVideoControlsViewController : public QorlViewController {
    Q_OBJECT
public:
    explicit SubVideoVideoControlsViewController(QWidget* parent = nullptr);
    ~SubVideoVideoControlsViewController() override;

    void updatePlayPauseButton(bool playing);
    // A composition time in seconds (from the range's minimum while resizing).
    void updatePosition(double seconds);
    void setResizeRange(double minimum, double maximum, double start, double end);
    void setTickMarks(std::vector<double> tickMarks, double duration);
    void setStillFrameMarks(std::vector<std::pair<double, double>> fractions);
    void setAnimatedDrawingMarks(std::vector<double> starts, std::vector<double> ends);
    void updateLayoutMenu(std::vector<std::shared_ptr<AngleLayout>> layouts, std::shared_ptr<AngleLayout> current);
    // The first layout of the menu whose hot key the event is, chosen as from the menu; false when none is.
    bool chooseAngleLayoutForKey(const QKeyEvent& event);
    void updatePauseAfterButton(bool enabled, bool pauseAfter);
    void updatePlaybackModeButton(bool enabled, PlaylistHighlightPlaybackMode mode);
    // Selects the rate's item ("0.5x", "2x"); a rate without an item leaves the pop-up as it is.
    void showPlaybackRate(float rate);
    void didEnterFullScreen();
    void didExitFullScreen();

    // The icon names of the volume and the overlay switch.
    static QString volumeIconName(float volume);
    void toggleOverlayText();
    void toggleFullScreen();
    // The volume popup with its slider, made when first shown.
    void showVolumePopover();
    QWidget* volumePopover() const { return m_volumePopover; }

    // Main thread, at once: the selected range of a resize, (start, end) in seconds.
    std::pair<double, double> rangeSelection() const;
    // While a range handle is active, the other one becomes active and playback moves there.
    void toggleActiveRangeHandle();
    // Shown in place of the position slider while resizing.
    RangeSlider* rangeSlider() const { return m_rangeSlider; }

    bool resizingMode() const { return m_resizingMode; }
    NSSliderCellSubVideo* slider() const { return m_slider; }
    QToolButton* playPauseButton() const { return m_playPauseButton; }
    QToolButton* angleLayoutSelectorButton() const { return m_angleLayoutSelectorButton; }
    QLabel* playedTimeLabel() const { return m_playedTimeLabel; }
    QLabel* unplayedTimeLabel() const { return m_unplayedTimeLabel; }
    QToolButton* pauseAfterButton() const { return m_pauseAfterButton; }
    QToolButton* playbackModeButton() const { return m_playbackModeButton; }
    QComboBox* playbackRatePopUpButton() const { return m_playbackRatePopUpButton; }
    QToolButton* volumeButton() const { return m_volumeButton; }
    QSlider* volumeSlider() const { return m_volumeSlider; }
    QToolButton* showHideOverlayButton() const { return m_showHideOverlayButton; }
    QToolButton* presentationModeButton() const { return m_presentationModeButton; }
    QToolButton* fullscreenButton() const { return m_fullscreenButton; }
    QMenu* angleLayoutMenu() const { return m_angleLayoutMenu; }

    // The presentation button's menu of captions: tags 0, 1 and 2 show the entry's name, events and comment on the
    // presentation screen, each kept in its setting (checked when missing or not a Boolean).
    QMenu* presentationMenu() const { return m_presentationMenu; }
    void setUpPresentationMenu();
    // Flips the item and stores it; the presentation screen follows.
    void presentationItemToggled(QAction* item);

signals:
    void playPauseClicked();
    // The user moved the slider to a composition time.
    void positionChosen(double seconds);
    void pauseAfterHighlightClicked();
    void playbackModeClicked();
    // The title of the chosen rate, such as "0.5x".
    void playbackRateChosen(const QString& title);
    void volumeChosen(float volume);
    void angleLayoutChosen(const QUuid& uuid);
    // "showOverlaySubVideo" changed: the texts follow.
    void overlayToggled();
    // A caption of the presentation screen was switched on or off.
    void presentationCaptionsToggled();

private:
    void onMain(std::function<void(SubVideoVideoControlsViewController&)> work);
    void sliderChanged(int milliseconds);
    void rangeChanged(RangeSlider& range);
    void updateTimeLabels();
    double sliderSeconds() const;
    void updateOverlayButton(bool shown);
    void updateVolumeIcon(float volume);
    void updateFullScreenIcon(bool fullScreen);

    QToolButton* m_playPauseButton = nullptr;
    QLabel* m_playedTimeLabel = nullptr;
    NSSliderCellSubVideo* m_slider = nullptr;
    RangeSlider* m_rangeSlider = nullptr;
    QLabel* m_unplayedTimeLabel = nullptr;
    QToolButton* m_angleLayoutSelectorButton = nullptr;
    QMenu* m_angleLayoutMenu = nullptr;
    // The menu's items in order with their layouts' hot keys.
    std::vector<std::pair<QPointer<QAction>, HotKey>> m_angleLayoutHotKeys;
    QToolButton* m_pauseAfterButton = nullptr;
    QToolButton* m_playbackModeButton = nullptr;
    QComboBox* m_playbackRatePopUpButton = nullptr;
    QToolButton* m_volumeButton = nullptr;
    QWidget* m_volumePopover = nullptr;
    QSlider* m_volumeSlider = nullptr;
    QToolButton* m_showHideOverlayButton = nullptr;
    QToolButton* m_presentationModeButton = nullptr;
    QMenu* m_presentationMenu = nullptr;
    QToolButton* m_fullscreenButton = nullptr;
    bool m_resizingMode = false;
    int m_previousSliderValue = -1;
    bool m_updatingSlider = false;
};
