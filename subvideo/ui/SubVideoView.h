#pragma once

#include "drawing/DrawingToolDelegate.h"
#include "media/MediaTime.h"
#include "platform/UserDefaults.h"
#include "video/ui/MovieDragOut.h"
#include "video/ui/PresentedView.h"

#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QUuid>
#include <QWidget>

#include <atomic>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

class DisplayLink;
class DrawingToolObjectTracking;
class DrawingToolObjectTrackingFrames;
class DrawingView;
class DrawingViewHost;
class Player;
class PlayerItem;
class PlayerViewCustom;
class ProjectDocument;
class QLabel;
class QProgressBar;
class SampleBufferDisplayLayer;
class SerialQueue;
class SubVideo;
class SubVideoHighlight;
class SubVideoVideoControlsViewController;
class VideoOutput;
class VideoScrollView;
class ZoomIndicatorButton;
class ImageLayer;
class AngleLayout;
class MultiAngleButton;
class PlaylistHighlight;
class OverlayTextField;
class SubVideoPictureView;
class SubVideoNavigatorViewController;
class SubVideoThumbnails;
class QKeyEvent;
class StillFrameTimeRange;
class EditEvents;
class Playlist;

// The player view of a sub-video window. It plays the window's entries as one composition, the entries end to end
// as the player's item lays them, follows the play head (the current entry, the drawing tool's time), and draws
// the picture itself: a display link pulls the frame of the current item time from a video output and shows it,
// and, when drawings exist, the players keyed out of the frame by their angles' field colours go into the drawing
// tool's tree above the drawings that lie under the players. The link suspends after half a second without a new
// frame; new media data or playback starts it again. In resizing and capture mode the player view shows the
// picture itself. Main thread only, except the video output's notices.
class SubVideoView : public QWidget, public PresentedView {
    Q_OBJECT
public:
    using Entries = std::vector<std::shared_ptr<SubVideoHighlight>>;

    explicit SubVideoView(QWidget* parent = nullptr);
    ~SubVideoView() override;

    // --- owners and outlets
    void setDelegate(SubVideoVideoControlsViewController* controls);
    SubVideoVideoControlsViewController* delegate() const;
    void setMainDocument(ProjectDocument* document);
    ProjectDocument* mainDocument() const;
    void setSubvideo(std::weak_ptr<SubVideo> subvideo) { m_subvideo = std::move(subvideo); }
    std::shared_ptr<SubVideo> subvideo() const { return m_subvideo.lock(); }
    // The window's title for its entries (also the name of a dragged-out movie).
    QString title;

    PlayerViewCustom* subVideoPlayer() const { return m_subVideoPlayer; }
    DrawingView* drawingView() const;
    VideoScrollView* subVideoPlayerScrollView() const { return m_subVideoPlayerScrollView; }
    ZoomIndicatorButton* zoomIndicatorButton() const { return m_zoomIndicatorButton; }
    QProgressBar* spinner() const { return m_spinner; }
    SampleBufferDisplayLayer* customVideoLayer() const { return m_customVideoLayer; }
    const std::shared_ptr<ImageLayer>& customVideoLayerOverlay() const { return m_customVideoLayerOverlay; }
    Player* player() const;

    // --- state
    bool isCapturing() const;
    bool isResizing() const { return m_isResizing; }
    bool enabledOverlay() const;
    double duration() const { return m_duration; }
    const Entries& highlights() const { return m_highlights; }
    const std::shared_ptr<SubVideoHighlight>& currentHighlight() const { return m_currentHighlight; }
    bool didSetupDisplayLink() const { return m_didSetupDisplayLink; }
    DisplayLink* displayLink() const { return m_displayLink.get(); }
    const std::shared_ptr<VideoOutput>& videoOutput() const { return m_videoOutput; }
    std::optional<bool> drawingUnderAvailable() const { return m_drawingUnderAvailable; }
    // Whether the angle of a one-angle layout has field colours, as found when availability was measured: without
    // them nothing is keyed; with them the picture is keyed, though too little of it may show the field.
    bool fieldColoursKnown() const { return m_fieldColoursKnown; }
    int sliderSkipNextUpdate() const { return m_sliderSkipNextUpdate; }
    bool isTornDown() const { return m_tornDown; }

    bool playerReadyToPlay() const { return m_playerReadyToPlay; }
    bool playerLayersReadyToPlay() const { return m_playerLayersReadyToPlay; }
    // Either becoming true while the other already is ends the loading state (once) and may start playback.
    void setPlayerReadyToPlay(bool ready);
    void setPlayerLayersReadyToPlay(bool ready);
    // How often the end of the loading state was scheduled.
    int readinessScheduledCount() const { return m_readinessScheduled; }

    // --- the timeline of the entries
    // Lays the entries end to end (or opens the one entry with resize rooms for resizing) and takes the item over.
    void setHighlights(const Entries& entries, std::shared_ptr<PlayerItem> playerItem);
    // The entries' composition starts, then the end of the composition.
    static std::vector<double> layOut(const Entries& entries);
    void updateTime(double seconds, bool fromPlayer);
    // Moves playback to a composition time; a position inside a still frame whose picture is missing seeks two
    // frames before that still first.
    void setPosition(double seconds);
    std::shared_ptr<SubVideoHighlight> previousHighlight() const;
    void setCurrentHighlight(const std::shared_ptr<SubVideoHighlight>& entry);
    void propagateCurrentHighlight();
    void updateControlsForHighlight(const std::shared_ptr<SubVideoHighlight>& entry);

    // --- playback and rendering
    void loadPlayerItem(std::shared_ptr<PlayerItem> item, std::optional<std::vector<double>> starts);
    void removeTimeObserver();
    void attachVideoOutput();
    void displayLinkTick();
    void renderCurrentFrame(const MediaTime& itemTime, bool displayImmediately);
    void refreshCustomVideoLayer();
    // The frame image with its players cut out, for the current entry's layout; unless forced nothing while the
    // setting is off, the drawing tool has no drawings or tracking runs.
    std::optional<QImage> fieldMask(const QImage& frame, bool force) const;
    // `region` in fractions of the frame, origin bottom left.
    bool regionShowsField(const QRectF& region, bool acceptBlack);
    void updateDrawingUnderAvailability();
    // False while the current entry is a title slide or a picture.
    bool currentEntryShowsVideo() const;
    void showLoading();
    void hideLoading();
    // Hides and empties the layer of the players over the drawings under them, here and on the second screen.
    void hidePlayerLayer();
    void updateStillFrameMarks();
    void updateAnimatedDrawingMarks();
    void seek(double seconds, std::function<void(bool finished)> completion = {});
    // The exact time a seek to `seconds` goes to: 100 × the item's frame-duration timescale, 2500 without an item.
    MediaTime seekTarget(double seconds) const;
    void togglePlayback();
    void setTrackingProgress(double value);
    // The tracking job running in this window, which a toggle cancels.
    void setDrawingToolObjectTracking(std::shared_ptr<DrawingToolObjectTracking> job);
    const std::shared_ptr<DrawingToolObjectTracking>& drawingToolObjectTracking() const
    {
        return m_drawingToolObjectTracking;
    }
    // The player's rate observation; a notice without both values, or with equal ones, is ignored.
    void rateDidChange(std::optional<double> oldRate, std::optional<double> newRate);
    // Seeks into the current entry, `offset` seconds after its start, and shows the offset in the tracking bar.
    void seekInHighlight(double offset);
    // --- object tracking (SubVideoViewTracking.cpp)
    // The current entry's composition alone, drawn from `startSeconds` of it on at most 1280 pixels wide.
    std::unique_ptr<DrawingToolObjectTrackingFrames> trackingFrames(double startSeconds);
    // A run begins: playback stops, scrubbing is off and the bar shows; none: the bar goes and scrubbing is back.
    void setTracking(std::shared_ptr<DrawingToolObjectTracking> run);
    void trackingDidAdvance(double seconds, double duration);

    // --- presentation settings of playlist items
    int highlightPlaybackCount() const { return m_highlightPlaybackCount; }
    bool ignoreNextPresentationSettings() const { return m_ignoreNextPresentationSettings; }
    // About two frames before the current entry ends while playing: a playlist item repeats or pauses; true when
    // it did either.
    bool applyEntryEnd();
    // The composition played to its end: the current item repeats when its mode asks for it.
    void playerItemDidPlayToEnd();
    // A playlist item became current: it plays at its own speed, a paused player stays paused.
    void applySpeedOfCurrentItem(const PlaylistHighlight& item);
    // The controls show the current entry's settings.
    void applyPauseAfterHighlight();
    void applyPresentationPlaybackMode();
    void applyPresentationSpeed();
    // The control bar's edits of the current item (and of the window's rate).
    void togglePauseAfterHighlight();
    void cyclePlaybackMode();
    void setPlaybackRate(const QString& title);
    void setVolume(float volume);

    // --- overlays over the picture
    // Later on the main queue: the texts, the picture of an image or title slide and the dots of `entry`.
    void updateOverlays(const std::shared_ptr<SubVideoHighlight>& entry);
    void refreshOverlays(const std::shared_ptr<SubVideoHighlight>& entry);
    void layoutOverlayTexts(
        const QString& title, const std::optional<QString>& comment, const QString& events, bool important);
    void showImageItem(const QImage& image);
    void showTitleSlide(const PlaylistHighlight& item);
    // The three labels, filled from the first: comment, events, title.
    std::vector<OverlayTextField*> overlays() const { return m_overlays; }
    SubVideoPictureView* overlayImageView() const { return m_overlayImageView; }
    SubVideoPictureView* titleSlideView() const { return m_titleSlideView; }

    // --- angle names ("showAngleNameOnVideo") and dots, layouts
    void updateAngleNames(const std::shared_ptr<SubVideoHighlight>& entry);
    std::vector<OverlayTextField*> angleNames() const { return m_angleNames; }
    void updateAngleDots(const std::shared_ptr<SubVideoHighlight>& entry);
    std::vector<MultiAngleButton*> angleDots() const;
    // A dot's tag is its layout's place in the entry's layouts; a tag beyond them does nothing.
    void switchAngle(int tag);
    void switchToNextAngle();
    // Rebuilds the composition with the current entry in `layout` and resumes at the same time and rate; a seek in
    // flight is waited for.
    void switchToLayout(const std::shared_ptr<AngleLayout>& layout);
    void selectAngleLayout(const QUuid& uuid);
    // A rebuilt item is loading: the position and rate come back once it reports its status.
    bool layoutSwitchPending() const { return bool(m_statusCallback) || bool(m_layoutAfterSeek); }
    int layoutSwitchCount() const { return m_layoutSwitchCount; }

    // --- the navigator (SubVideoViewNavigator.cpp)
    void setNavigator(SubVideoNavigatorViewController* navigator);
    SubVideoNavigatorViewController* navigator() const;
    // The navigator is shown or a new item was loaded: pictures for the entries that have none, the navigator's
    // rows, the playing one selected.
    void setupNavigatorThumbnails();
    void cancelNavigatorThumbnails();
    const SubVideoThumbnails& thumbnails() const { return *m_thumbnails; }
    // The picture of the entry starting at exactly `seconds`, or none yet.
    std::optional<QImage> thumbnail(double seconds) const;
    // A chosen row: playback moves to the entry's start and goes on at the rate it had (or stays paused).
    void selectNavigatorHighlight(const std::shared_ptr<SubVideoHighlight>& entry);
    // Tab (or Shift+Tab with `backwards`): the next (previous) entry; while resizing, the other range handle.
    void jumpToAdjacentHighlight(bool backwards);
    // Pauses, runs `work`, and plays on at the rate the player had.
    void performWhilePaused(const std::function<void()>& work);
    // The window's navigation keys (Tab, Shift+Tab, Space, Delete, the arrows); true when the key was one of them.
    bool handleNavigationKey(QKeyEvent* event);

    // --- the arrow keys (SubVideoViewArrowKeys.cpp)
    // Left or Right pauses and steps one frame back or on (inside a still frame of the current entry, a seek by
    // one frame's duration); with Shift it jumps "videoFastForwardSeconds", kept within the sub-video. The first
    // press of a burst remembers whether the video played.
    void handleArrowKeyDown(bool forward, bool jump);
    // The release of an arrow plays on when the video played before the burst; true for an arrow key.
    bool handleKeyUp(QKeyEvent* event);
    bool videoWasPlayingBeforeKeyDown() const { return m_videoWasPlayingBeforeKeyDown; }
    // Delete: the current entry's mark for removal flips; `marked` sets it.
    void toggleMarkForRemoval();
    void setMarkForRemoval(bool marked);

    // --- still frames (SubVideoViewStillFrames.cpp)
    // The file of the still picture `uuid` in the package's still-frame folder (made when asked); none without a
    // saved project or stand-alone playlist.
    std::optional<QString> stillFrameURL(const QUuid& uuid, bool createFolder) const;
    // The picture on screen, cut to the current layout's render size, stored as PNG; its identity, or none.
    std::optional<QUuid> frameImagePNG();
    // The still-frame command: pauses, stores the picture on screen and holds the current entry there for
    // `duration` seconds, re-timing its drawings; the composition is rebuilt at the same picture. False when
    // nothing plays here (or while resizing).
    bool addStillFrameAtCurrentTime(double duration);
    // The hold length the drawing toolbar keeps ("DrawingToolStillFrameDuration").
    static double defaultStillFrameDuration();
    // Takes the current entry's still frame equal to `stillFrame` out again, with its picture and the drawings
    // made on it; false when the entry has none such.
    bool removeStillFrame(const StillFrameTimeRange& stillFrame);
    // Rebuilds the composition of the entries (their lengths changed) and shows composition time `time`, paused.
    void reloadComposition(double time);
    // The shown clips' start and end, in the entries' order.
    std::vector<std::pair<double, double>> clipRanges() const;
    // After the clips' ranges became other than `before` (an undone trim): the composition again, paused at the
    // same moment of the video, kept inside the entry under the play head.
    void followClipRanges(const std::vector<std::pair<double, double>>& before);

    // --- actions on the entry under the play head (SubVideoViewActions.cpp)
    // Into the playlist selected in the project window (false without one), or, in a project without playlists,
    // into a new one whose name is asked for.
    bool addToPlaylist();
    // At the end of the playlist, or of the group `header` of it.
    bool addHighlightTo(const std::shared_ptr<Playlist>& playlist, const std::shared_ptr<SubVideoHighlight>& entry,
        const std::shared_ptr<PlaylistHighlight>& header = nullptr);
    // The answer of the name prompt: nothing after Cancel.
    void createPlaylistAndAdd(const std::optional<QString>& name);
    void editComment();
    // A text of only blanks removes the comment; an unchanged one stores nothing. Playback goes on at `rate`.
    void commentEdited(const std::optional<QString>& text, const std::optional<QString>& old,
        const std::shared_ptr<SubVideoHighlight>& entry, std::optional<double> rate);
    // The events sheet for the entry's highlight; false when it lost its row, timeline or playlist.
    bool editEvents();
    const std::shared_ptr<EditEvents>& eventEditWindow() const { return m_eventEditWindow; }
    // While resizing: the range of the controls becomes the highlight's, its drawings re-timed, as one undo step.
    // The message when the range is empty (nothing changes).
    std::optional<QString> commitResize();

    // --- drag-out (SubVideoViewDragOut.cpp)
    // The movie's name: the title made safe for a file name, else "export", with ".mov".
    QString dragOutFileName() const;
    // Exports the entries as one movie into a fresh temporary folder; `done` gets the file, or the reason there is
    // none (then no file is left). False when an export is already under way.
    bool exportDragOutMovie(std::function<void(const QString& file, const std::optional<QString>& failure)> done);

    // Opens the cloud's upload-video form for the current item and its entries (after the login check); nothing
    // without a player item (SubVideoViewUpload.cpp).
    void uploadVideo();
    // --- presentation on the second screen (SubVideoViewPresentationMode.cpp)
    // The presentation button: on attaches this view (entering presentation mode when it is off) and sends its
    // current item, zoom and picture; off blanks the screen.
    void setPresentationMode(bool on);
    bool isPresented() const { return m_presented; }
    // The presentation screen takes this view's magnification and the same relative scroll position.
    void syncPresentationZoom();
    // After a change of the drawings: the presentation takes them again.
    void presentationRefresh();
    void showPresentationCaptions(
        const QString& title, const std::optional<QString>& comment, const QString& events);
    // PresentedView
    QWidget* presentedWidget() override { return this; }
    void exitPresentationMode() override;
    const AnimatedDrawing* presentedAnimatedDrawing() const override;
    QSizeF presentedCanvasSize() const override;

    // When the window closes: stops the link and the player, saves the owner, lets go of the entries and the
    // observers. Afterwards notifications reaching the view do nothing.
    void tearDown();

signals:
    // Also when the reason of a shown warning changes (`fieldColoursKnown`).
    void fieldColourWarningChanged(bool visible);
    // The current entry is (or is no longer) marked for removal.
    void markForRemovalChanged(bool marked);
    // The view has nothing to play and asks its window to close.
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent* event) override;
    // With "subVideoPresentationDisplayMode" 1 the presentation follows the window that became active.
    void changeEvent(QEvent* event) override;
    // A click plays or pauses; a drag from the picture takes the entries out as a movie file.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Shared;
    class DrawingsDelegate;
    static std::shared_ptr<DrawingViewHost> makeDrawingsDelegate(SubVideoView* view);

    void buildInterface();
    void awakeFromNib();
    void setUpCustomVideoLayers();
    void listenToVideoOutput();
    void layoutVideoLayers();
    void scheduleReadiness();
    void statusDidChange(int status);
    void periodicTimeUpdate(const MediaTime& time);
    MediaTime frameDuration() const;
    std::optional<QImage> frameForCurrentTime();
    void buildOverlays();
    void placeOverlays();
    // Pauses and shows it on the controls.
    void pausePlayer();
    void showVideoAgain();
    void placeAngleNames();
    void hideVideoForPicture();
    void resumeAfterLayoutSwitch(double time, double rate);
    // After a dialog: plays on at `rate` once the player prerolled; paused when it was.
    void resumeRate(std::optional<double> rate);
    void beginDragOut();

    // Outlets.
    QPointer<SubVideoVideoControlsViewController> m_delegate;
    VideoScrollView* m_subVideoPlayerScrollView = nullptr;
    QWidget* m_subVideoPlayerScrollViewLayerView = nullptr;
    PlayerViewCustom* m_subVideoPlayer = nullptr;
    QPointer<DrawingView> m_drawingView;
    ZoomIndicatorButton* m_zoomIndicatorButton = nullptr;
    QProgressBar* m_spinner = nullptr;
    QWidget* m_trackingView = nullptr;
    QProgressBar* m_trackingProgress = nullptr;

    QPointer<ProjectDocument> m_mainDocument;
    mutable std::optional<bool> m_isCapturing;
    std::weak_ptr<SubVideo> m_subvideo;
    std::shared_ptr<SubVideoHighlight> m_currentHighlight;
    bool m_fieldColourWarningShown = false;
    bool m_fieldColoursKnown = false;
    bool m_fieldColourWarningKnown = false;
    Entries m_highlights;
    std::shared_ptr<DrawingToolObjectTracking> m_drawingToolObjectTracking;
    double m_duration = 0;
    std::shared_ptr<DisplayLink> m_displayLink;
    std::shared_ptr<VideoOutput> m_videoOutput;
    int m_sliderSkipNextUpdate = 0;
    SampleBufferDisplayLayer* m_customVideoLayer = nullptr;
    std::shared_ptr<ImageLayer> m_customVideoLayerOverlay;
    bool m_didSetupDisplayLink = false;
    std::optional<bool> m_drawingUnderAvailable;
    mutable std::optional<bool> m_enabledOverlay;
    bool m_playerReadyToPlay = false;
    bool m_playerLayersReadyToPlay = false;
    int m_readinessScheduled = 0;
    // The navigator's pictures wait for the window's first picture: they would compete with it for the cores.
    bool m_thumbnailsAwaitFirstPicture = false;
    std::optional<int> m_periodicTimeObserver;
    std::optional<double> m_lastRate;
    bool m_isResizing = false;
    bool m_tornDown = false;
    std::shared_ptr<SerialQueue> m_videoOutputQueue;
    // What the output's queue may touch: the time of the last frame and the link, held by the view.
    std::shared_ptr<Shared> m_shared;
    std::shared_ptr<DrawingViewHost> m_drawingsDelegate;
    std::shared_ptr<Player> m_player;

    // Presentation settings.
    int m_highlightPlaybackCount = 0;
    bool m_ignoreNextPresentationSettings = false;
    bool m_videoWasPlayingBeforeKeyDown = false;
    float m_onPausedCallbackRate = 0;
    // Overlays and dots.
    std::vector<OverlayTextField*> m_overlays;
    SubVideoPictureView* m_overlayImageView = nullptr;
    SubVideoPictureView* m_titleSlideView = nullptr;
    QWidget* m_multiAngleStackView = nullptr;
    std::vector<OverlayTextField*> m_angleNames;
    std::shared_ptr<AngleLayout> m_angleNamesLayout;
    // Layout switching: run once at the rebuilt item's first status; a switch asked for during a seek.
    std::function<void()> m_statusCallback;
    std::shared_ptr<AngleLayout> m_layoutAfterSeek;
    int m_seeksInFlight = 0;
    int m_playerGeneration = 0;
    // The play head is followed from the player's ticks (not from a move).
    bool m_followingPlayback = false;
    // Where the play head was last known to play on from: the last tick followed while playing, or the last seek's
    // target; NaN with a new item.
    double m_playedFrom = std::numeric_limits<double>::quiet_NaN();
    // An entry's end step (repeat, pause) is under way.
    bool m_endingEntry = false;
    std::vector<UserDefaults::ObservationToken> m_settingsTokens;
    int m_layoutSwitchCount = 0;
    // Navigator.
    std::unique_ptr<SubVideoThumbnails> m_thumbnails;
    QPointer<SubVideoNavigatorViewController> m_navigator;
    // Where the mouse went down over the picture (window coordinates), until it goes up.
    std::optional<QPoint> m_mouseDownPosition;
    bool m_dragStarted = false;
    std::shared_ptr<EditEvents> m_eventEditWindow;
    MovieDragOut m_dragOut;
    // Presentation mode shows this view.
    bool m_presented = false;
};
