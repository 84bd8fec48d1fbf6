/*
 * Plays a sequence of highlights through one Player and keeps video, drawings, overlays and the
 * optional second screen in step. Outside capturing and resizing, a display link polls the video
 * output, and each new frame passes through the drawing tool before it reaches the sample buffer
 * layer; otherwise the player view shows the picture itself. Loading ends when both the player and
 * its layers have reported ready, in either order. The highlights must be in place before an item
 * is loaded, because an empty list asks for the window to close. Teardown runs once, and deferred
 * callbacks test its flag before touching the view.
 */
#include "subvideo/ui/SubVideoView.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "media/VideoOutput.h"
#include "platform/Dispatch.h"
#include "platform/ImageLayer.h"
#include "platform/Layer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/SerialQueue.h"
#include "platform/UserDefaults.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/DisplayLink.h"
#include "subvideo/SubVideoFieldMask.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoThumbnails.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoNavigatorViewController.h"
#include "video/ui/OverlayTextField.h"
#include "subvideo/ui/SubVideoPictureView.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/PresentationMode.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"

#include <QProgressBar>
#include <QResizeEvent>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>

namespace {

using P = PreferenceIdentifier;

// Seconds of a steady clock: the host time frames are stamped with.
double hostTimeSeconds()
{
    // A steady clock never jumps back when the system time is changed. Its origin is arbitrary, so
    // only differences between two readings mean anything.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// How long the display link may tick without a new frame before displayLinkTick stops it.
constexpr double displayLinkIdleSeconds = 0.5;
constexpr double mediaDataAdvanceSeconds = 0.1;

// The cast gives null for any other kind of highlight, which then counts as not a picture.
bool isPictureItem(const HighlightProtocol& highlight)
{
    const auto* item = dynamic_cast<const PlaylistHighlight*>(&highlight);
    return item
        && (item->type == PlaylistHighlightItemType::Image || item->type == PlaylistHighlightItemType::TitleSlide);
}

} // namespace

// The part of the view's state that the video output's queue may touch. The view owns it through a
// shared pointer and the output's callback holds it weakly, so a late callback finds either a live
// object or nothing. The time stamp is atomic because it is written from both sides; the link
// pointer is guarded by the mutex.
struct SubVideoView::Shared {
    std::atomic<double> lastDisplayLinkUpdate { hostTimeSeconds() };
    std::mutex mutex;
    std::weak_ptr<DisplayLink> displayLink;

    // Wakes the display link when media data is about to change. The stamp is renewed before the
    // start: after a 3 second pause, a first tick without a frame would otherwise measure 3 > 0.5
    // and stop the link again at once.
    void mediaDataWillChange()
    {
        lastDisplayLinkUpdate = hostTimeSeconds();
        std::shared_ptr<DisplayLink> link;
        {
            // The lock covers only the copying of the pointer, so start() runs without the mutex
            // held.
            std::lock_guard lock(mutex);
            link = displayLink.lock();
        }
        if (link)
            link->start();
    }
};

SubVideoView::SubVideoView(QWidget* parent)
    : QWidget(parent)
    , m_videoOutput(std::make_shared<VideoOutput>())
    , m_videoOutputQueue(std::make_shared<SerialQueue>("com.Quorlane.videoOutputQueue"))
    , m_shared(std::make_shared<Shared>())
    , m_thumbnails(std::make_unique<SubVideoThumbnails>())
{
    setObjectName(QStringLiteral("SubVideoView"));
    // Must exist before buildInterface, which hands it to the drawing view. awakeFromNib comes
    // last because it connects the widgets built there.
    m_drawingsDelegate = makeDrawingsDelegate(this);
    buildInterface();
    awakeFromNib();
}

SubVideoView::~SubVideoView()
{
    // The owner may have torn the view down already. The flag keeps the steps from being entered a
    // second time.
    if (!m_tornDown)
        tearDown();
    // tearDown clears the callback only where the custom path was set up outside capturing, so it
    // is cleared here without conditions.
    m_videoOutput->setDelegate({}, nullptr);
}

// Builds the widget tree. The player view, the decoded picture and the drawing view are children
// of the scroll view's document, so they scroll together; the spinner, zoom indicator and tracking
// bar are children of this view and stay in place. Qt stacks later siblings above earlier ones,
// which puts the drawing view over both video widgets.
void SubVideoView::buildInterface()
{
    m_subVideoPlayerScrollView = new VideoScrollView(this);
    m_subVideoPlayerScrollViewLayerView = new QWidget;
    m_subVideoPlayerScrollViewLayerView->setObjectName(QStringLiteral("subVideoPlayerScrollViewLayerView"));
    m_subVideoPlayerScrollView->setDocumentView(m_subVideoPlayerScrollViewLayerView);

    m_subVideoPlayer = new PlayerViewCustom(m_subVideoPlayerScrollViewLayerView);
    m_subVideoPlayer->setObjectName(QStringLiteral("subVideoPlayer"));
    m_subVideoPlayerScrollView->setMainVideoPlayer(m_subVideoPlayer);
    // The window labels its angles itself, over whatever shows the picture.
    m_subVideoPlayer->setShowsAngleNames(false);
    m_customVideoLayer = new SampleBufferDisplayLayer(m_subVideoPlayerScrollViewLayerView);
    m_customVideoLayer->setObjectName(QStringLiteral("customVideoLayer"));
    m_customVideoLayer->hide();
    // An image layer, not a widget: it becomes visible only once setUpCustomVideoLayers attaches
    // it to the drawing tool and a frame supplies the cut-out players.
    m_customVideoLayerOverlay = ImageLayer::make();
    m_customVideoLayerOverlay->contentsGravity = ImageLayer::Gravity::resizeAspect;
    m_customVideoLayerOverlay->hidden = true;

    m_drawingView = new DrawingView(m_subVideoPlayerScrollViewLayerView);
    m_drawingView->setSubVideoView(m_drawingsDelegate);

    m_zoomIndicatorButton = new ZoomIndicatorButton(this);
    m_spinner = new QProgressBar(this);
    m_spinner->setObjectName(QStringLiteral("spinner"));
    m_spinner->setRange(0, 0); // indeterminate
    m_spinner->setTextVisible(false);
    m_spinner->setFixedSize(120, 8);
    m_trackingView = new QWidget(this);
    m_trackingView->setObjectName(QStringLiteral("trackingView"));
    m_trackingProgress = new QProgressBar(m_trackingView);
    m_trackingProgress->setObjectName(QStringLiteral("trackingProgress"));
    m_trackingProgress->setRange(0, 1000);
    m_trackingProgress->setFixedSize(160, 10);
    m_trackingView->setFixedSize(160, 10);
    m_trackingView->hide();
    buildOverlays();
    setMinimumSize(320, 180);
}

void SubVideoView::awakeFromNib()
{
    QPointer<SubVideoView> self(this);
    // Held weakly, left in place at teardown: once the view is gone or torn down these do nothing.
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::toggleAngleLayoutDots), nullptr, [self](const Notification&) {
            if (self && !self->m_tornDown && self->m_currentHighlight)
                self->updateAngleDots(self->m_currentHighlight);
        });
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::toggleAngleNameOnVideo), nullptr, [self](const Notification&) {
            if (self && !self->m_tornDown)
                self->updateAngleNames(self->m_currentHighlight);
        });
    using O = PreferenceIdentifier::Overlay;
    for (const char* key :
        { O::Highlight::overlayHighlightEnabled, O::Event::overlayEventEnabled, O::Comment::overlayCommentEnabled,
            O::Highlight::overlayHighlightTextColor, O::Event::overlayEventTextColor,
            O::Comment::overlayCommentTextColor, O::Highlight::overlayHighlightBackgroundColor,
            O::Event::overlayEventBackgroundColor, O::Comment::overlayCommentBackgroundColor, O::overlayFontSize }) {
        // Unlike the two notification observers above, these are kept as tokens, which tearDown
        // removes one by one.
        m_settingsTokens.push_back(UserDefaults::standard().observe(QString::fromLatin1(key), [self](const QVariant&) {
            if (self && !self->m_tornDown)
                self->updateOverlays(self->m_currentHighlight);
        }));
    }
    connect(m_subVideoPlayerScrollView, &VideoScrollView::boundsChanged, this, [this] {
        layoutVideoLayers();
        syncPresentationZoom();
    });
    m_zoomIndicatorButton->reset();
    m_zoomIndicatorButton->attach(m_subVideoPlayerScrollView);
    // The indicator is also the way back to actual size.
    connect(m_zoomIndicatorButton, &QToolButton::clicked, m_subVideoPlayerScrollView,
        [this] { m_subVideoPlayerScrollView->zoomVideoMenuItemClicked(0); });
    // The view starts in the loading state and leaves it through scheduleReadiness, which calls
    // hideLoading.
    showLoading();
}

// Binds the controls to this view. Null is allowed and only detaches the previous controls.
void SubVideoView::setDelegate(SubVideoVideoControlsViewController* controls)
{
    // Without this, setting the same controls twice would run togglePlayback twice for one click,
    // and the second toggle would undo the first.
    if (m_delegate)
        disconnect(m_delegate, nullptr, this, nullptr);
    m_delegate = controls;
    if (!controls)
        return;
    connect(controls, &SubVideoVideoControlsViewController::playPauseClicked, this, &SubVideoView::togglePlayback);
    connect(controls, &SubVideoVideoControlsViewController::positionChosen, this, &SubVideoView::setPosition);
    connect(controls, &SubVideoVideoControlsViewController::pauseAfterHighlightClicked, this,
        &SubVideoView::togglePauseAfterHighlight);
    connect(
        controls, &SubVideoVideoControlsViewController::playbackModeClicked, this, &SubVideoView::cyclePlaybackMode);
    connect(controls, &SubVideoVideoControlsViewController::playbackRateChosen, this, &SubVideoView::setPlaybackRate);
    connect(controls, &SubVideoVideoControlsViewController::volumeChosen, this, &SubVideoView::setVolume);
    connect(controls, &SubVideoVideoControlsViewController::angleLayoutChosen, this, &SubVideoView::selectAngleLayout);
    connect(controls, &SubVideoVideoControlsViewController::overlayToggled, this,
        [this] { updateOverlays(m_currentHighlight); });
    connect(controls, &SubVideoVideoControlsViewController::presentationCaptionsToggled, this, [this] {
        if (m_presented)
            PresentationMode::shared().updateOverlayTexts();
    });
    connect(controls->presentationModeButton(), &QToolButton::clicked, this,
        [this](bool checked) { setPresentationMode(checked); });
}

void SubVideoView::setMainDocument(ProjectDocument* document)
{
    m_mainDocument = document;
}

ProjectDocument* SubVideoView::mainDocument() const
{
    return m_mainDocument;
}

SubVideoVideoControlsViewController* SubVideoView::delegate() const
{
    return m_delegate;
}

DrawingView* SubVideoView::drawingView() const
{
    return m_drawingView;
}

Player* SubVideoView::player() const
{
    return m_player.get();
}

// The first call decides and later calls reuse the stored answer, so the main document has to be
// set before it. Asked without a document, it stores false.
bool SubVideoView::isCapturing() const
{
    if (!m_isCapturing)
        m_isCapturing = m_mainDocument && m_mainDocument->captureMode();
    return *m_isCapturing;
}

// Only a stored boolean counts; a missing value or one of another type gives false. The answer is
// kept, while fieldMask reads the same preference afresh and with a default of true. For a
// preference that was never stored, renderCurrentFrame therefore stops at this false and does not
// ask for a mask.
bool SubVideoView::enabledOverlay() const
{
    if (!m_enabledOverlay) {
        const QVariant stored = Preferences::get(P::Playback::enableDrawingToolFieldOverlay, QVariant());
        m_enabledOverlay = stored.typeId() == QMetaType::Bool ? stored.toBool() : false;
    }
    return *m_enabledOverlay;
}

void SubVideoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_subVideoPlayerScrollView->setGeometry(rect());
    // Centres the spinner: in a view 320 wide, the 120 wide bar starts at x = 100.
    m_spinner->move((width() - m_spinner->width()) / 2, (height() - m_spinner->height()) / 2);
    m_trackingView->move((width() - m_trackingView->width()) / 2, height() - m_trackingView->height() - 12);
    m_zoomIndicatorButton->move(width() - m_zoomIndicatorButton->width() - 8, 8);
    layoutVideoLayers();
    if (m_presented) {
        PresentationMode::shared().layoutVideo();
        PresentationMode::shared().setNeedsOverlayUpdate();
    }
    // The text size follows the width.
    if (m_currentHighlight
        && std::any_of(m_overlays.begin(), m_overlays.end(), [](QWidget* label) { return label->isVisible(); }))
        updateOverlays(m_currentHighlight);
    placeOverlays();
}

// Gives the layers one common rectangle, so that drawings and cut-out players line up with the
// picture under them. Entries that are null are skipped.
void SubVideoView::layoutVideoLayers()
{
    const QRect bounds = m_subVideoPlayerScrollViewLayerView->rect();
    for (QWidget* layer : { static_cast<QWidget*>(m_subVideoPlayer), static_cast<QWidget*>(m_customVideoLayer),
             static_cast<QWidget*>(m_overlayImageView), static_cast<QWidget*>(m_titleSlideView),
             static_cast<QWidget*>(m_drawingView.data()) })
        if (layer)
            layer->setGeometry(bounds);
    // The player view is hidden on the custom path, so its own resize does not size the decoded frames.
    if (m_player && m_didSetupDisplayLink)
        m_player->setMaximumFrameSize(bounds.size() * devicePixelRatioF());
    // Comes after the loop above, since the drawing view must have its new size before it works
    // out where the video lies.
    if (m_drawingView)
        m_drawingView->updateVideoRect();
}

// --- readiness

void SubVideoView::setPlayerReadyToPlay(bool ready)
{
    // Only the change from false to true counts, and only if the other flag is already set.
    // Whichever flag arrives second schedules the readiness step; setting a flag that is already
    // true does nothing.
    const bool becomes = ready && !m_playerReadyToPlay;
    m_playerReadyToPlay = ready;
    if (becomes && m_playerLayersReadyToPlay)
        scheduleReadiness();
}

void SubVideoView::setPlayerLayersReadyToPlay(bool ready)
{
    // The mirror of setPlayerReadyToPlay. renderCurrentFrame calls this for each frame it draws,
    // so the test for a real change keeps autoplay from being triggered again and again.
    const bool becomes = ready && !m_playerLayersReadyToPlay;
    m_playerLayersReadyToPlay = ready;
    if (becomes && m_playerReadyToPlay)
        scheduleReadiness();
}

// Leaves the loading state from the event loop, after the caller has finished its own work. The
// view may be torn down in between, so the flag is tested when the step runs and not when it is
// queued.
void SubVideoView::scheduleReadiness()
{
    ++m_readinessScheduled;
    QPointer<SubVideoView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self || self->m_tornDown)
            return;
        self->hideLoading();
        // The exchange clears the wish as it reads it, so thumbnails that waited for the first
        // picture are set up once.
        if (std::exchange(self->m_thumbnailsAwaitFirstPicture, false))
            self->setupNavigatorThumbnails();
        if (self->m_isResizing || !Preferences::getBool(P::Playback::Sub::subVideoAutoPlay, true))
            return;
        self->m_subVideoPlayer->play();
        if (self->m_delegate)
            self->m_delegate->updatePlayPauseButton(true);
    });
}

// Follows a change between two known rates; a missing old or new rate, or an equal one, is
// ignored. Going from 0 to 1 starts the display link. Going from 1 to 0 leaves it running, and
// displayLinkTick stops it once no new frame has come for half a second.
void SubVideoView::rateDidChange(std::optional<double> oldRate, std::optional<double> newRate)
{
    if (!oldRate || !newRate || *oldRate == *newRate)
        return;
    if (m_drawingView)
        m_drawingView->applyCleanOnPlay();
    if (*newRate > 0) {
        // Stamped before the start, so the time spent paused does not count as idle time on the
        // first tick.
        m_shared->lastDisplayLinkUpdate = hostTimeSeconds();
        if (m_displayLink)
            m_displayLink->start();
    }
    if (m_delegate)
        m_delegate->updatePlayPauseButton(*newRate > 0);
}

// --- playback and rendering

void SubVideoView::removeTimeObserver()
{
    // Does nothing unless an observer is registered, so it may be called for a first load and
    // again at teardown.
    if (!m_periodicTimeObserver || !m_player)
        return;
    // Taken off first, so that a rate change caused by dropping the item does not reach
    // rateDidChange.
    m_player->setRateHandler({});
    m_player->replaceCurrentItem(nullptr);
    // The token belongs to the player that issued it, so this has to happen before m_player is
    // replaced or reset.
    m_player->removeTimeObserver(*m_periodicTimeObserver);
    m_periodicTimeObserver.reset();
}

// Replaces the player by a new one for the given item and wires it up again. The item may be null:
// the duration is then 0 and neither output nor status is attached. The old observer and item are
// released first, while m_player still points to the player they belong to. The display link path
// is built on the first load that needs it and reused afterwards, whereas the output callback is
// renewed on each such load.
void SubVideoView::loadPlayerItem(std::shared_ptr<PlayerItem> item, std::optional<std::vector<double>> starts)
{
    cancelNavigatorThumbnails();
    removeTimeObserver();
    m_player = std::make_shared<Player>(item);
    ++m_playerGeneration;
    m_seeksInFlight = 0;
    // NaN compares unequal to every number, so it cannot be mistaken for a real start such as 0.
    m_playedFrom = std::numeric_limits<double>::quiet_NaN();
    if (m_highlights.empty()) {
        emit closeRequested();
        return;
    }
    // Here the player view shows the picture itself and no decoded frame will report the layers
    // ready, so they are declared ready at once. On the other path renderCurrentFrame does it.
    if (m_isResizing || isCapturing()) {
        setPlayerLayersReadyToPlay(true);
    } else {
        if (!m_didSetupDisplayLink) {
            setUpCustomVideoLayers();
            QPointer<SubVideoView> self(this);
            m_displayLink = std::make_shared<DisplayLink>(nullptr, [self] {
                if (self)
                    self->displayLinkTick();
            });
            // The output's queue reads this pointer in mediaDataWillChange, so the write needs the
            // same mutex. The pointer is weak, and the view stays the owner of the link.
            std::lock_guard lock(m_shared->mutex);
            m_shared->displayLink = m_displayLink;
        }
        listenToVideoOutput();
    }
    if (item)
        item->addOutput(m_videoOutput);
    layOut(m_highlights);
    // An unknown duration becomes 0, which the mark functions take as a reason to return before
    // dividing by it.
    m_duration = item && item->duration().isNumeric() ? item->duration().seconds() : 0;
    if (!m_isResizing) {
        if (starts && m_delegate)
            m_delegate->setTickMarks(*starts, m_duration);
        updateStillFrameMarks();
        updateAnimatedDrawingMarks();
    }
    QPointer<SubVideoView> self(this);
    m_periodicTimeObserver = m_player->addPeriodicTimeObserver(MediaTime(1, 100), [self](const MediaTime& time) {
        if (self)
            self->periodicTimeUpdate(time);
    });
    // A missing or non-numeric preference leaves isNumber false, and the player then starts
    // silent.
    bool isNumber = false;
    const float volume = Preferences::get(P::Playback::Sub::volumeSubVideo, QVariant()).toFloat(&isNumber);
    m_player->setVolume(isNumber ? volume : 0);
    m_subVideoPlayer->setPlayer(m_player);
    // The limit is in device pixels: a layer view of 640 by 360 at a ratio of 2 gives 1280 by 720.
    if (m_didSetupDisplayLink)
        m_player->setMaximumFrameSize(m_subVideoPlayerScrollViewLayerView->size() * devicePixelRatioF());
    // Read before the handler is installed, so the first change has an old rate; rateDidChange
    // would ignore it without one.
    m_lastRate = m_player->rate();
    m_player->setRateHandler([self](double rate) {
        if (!self)
            return;
        const std::optional<double> old = self->m_lastRate;
        // Stored before the call below, so a further rate change made from inside it is compared
        // with the right old rate.
        self->m_lastRate = rate;
        self->rateDidChange(old, rate);
    });
    m_player->setEndHandler([self] {
        if (self)
            self->playerItemDidPlayToEnd();
    });
    if (item) {
        // Weak, because the item may keep this handler; a strong pointer inside it would make the
        // item own itself.
        std::weak_ptr<PlayerItem> observed = item;
        item->whenLoaded([self, observed](PlayerItem::Status status) {
            // Later, as a status change comes: a loaded item answers at once, before its taker is done with it.
            QTimer::singleShot(0, self, [self, observed, status] {
                // Only the item still shown counts.
                if (self && !self->m_tornDown && self->m_player && self->m_player->currentItem() == observed.lock())
                    self->statusDidChange(int(status));
            });
        });
    }
    // A later load keeps the highlight that is already current. If the very first entry is an
    // image or title slide, there is no video frame to wait for, so the layers are declared ready
    // here.
    if (!m_currentHighlight) {
        setCurrentHighlight(m_highlights.front());
        if (isPictureItem(*m_highlights.front()->highlight())) {
            setPlayerLayersReadyToPlay(true);
            hidePlayerLayer();
        }
    }
    m_subVideoPlayer->seekToSeconds(0);
    // The thumbnails were cancelled at the top of this method, so an open navigator needs them set
    // up again.
    if (m_navigator && m_navigator->isVisible())
        setupNavigatorThumbnails();
}

// Switches from the player view to decoded frames. The picture goes to the bottom of the stack and
// the drawing view to the top, and the layer of cut-out players is attached to the drawing tool,
// which is why changes to it are shown by updating the drawing view.
void SubVideoView::setUpCustomVideoLayers()
{
    m_subVideoPlayer->hide();
    m_customVideoLayer->setBlackBackground(true);
    m_customVideoLayer->show();
    m_customVideoLayer->lower();
    if (m_drawingView) {
        m_drawingView->drawingTool()->attachLayer(m_customVideoLayerOverlay);
        m_drawingView->raise();
    }
    // Set before the layout call, which limits the decoded frame size only when this flag is true.
    m_didSetupDisplayLink = true;
    layoutVideoLayers();
}

void SubVideoView::listenToVideoOutput()
{
    // The output's queue reaches only the shared part, never the view.
    std::weak_ptr<Shared> shared = m_shared;
    m_videoOutput->setDelegate(
        [shared] {
            if (auto alive = shared.lock())
                alive->mediaDataWillChange();
        },
        m_videoOutputQueue);
    m_videoOutput->requestNotificationOfMediaDataChange(mediaDataAdvanceSeconds);
}

// Replaces the video output by a fresh one on the same item. The old output is removed and its
// callback cleared before the pointer is overwritten, and the new one is listened to before it
// joins the item. Without an item the new output is still prepared, and loadPlayerItem adds it to
// the next one.
void SubVideoView::attachVideoOutput()
{
    if (isCapturing() || !m_didSetupDisplayLink)
        return;
    auto item = m_player ? m_player->currentItem() : nullptr;
    if (item)
        item->removeOutput(m_videoOutput);
    m_shared->lastDisplayLinkUpdate = hostTimeSeconds();
    m_videoOutput->setDelegate({}, nullptr);
    m_videoOutput = std::make_shared<VideoOutput>();
    listenToVideoOutput();
    if (item)
        item->addOutput(m_videoOutput);
    if (m_displayLink)
        m_displayLink->start();
}

// Draws a frame if there is a new one and otherwise measures how long none has come. With the last
// frame stamped at 10.0, a tick at 10.4 does nothing and a tick at 10.6 stops the link.
void SubVideoView::displayLinkTick()
{
    if (!m_player)
        return;
    const MediaTime now = m_player->currentTime();
    if (m_videoOutput->hasNewFrame(now)) {
        m_shared->lastDisplayLinkUpdate = hostTimeSeconds();
        renderCurrentFrame(now, false);
    } else if (hostTimeSeconds() - m_shared->lastDisplayLinkUpdate > displayLinkIdleSeconds) {
        // Nothing new for a while (paused): stop ticking until new media data or playback.
        m_videoOutput->requestNotificationOfMediaDataChange(mediaDataAdvanceSeconds);
        // The notification is requested before the link stops, so that mediaDataWillChange can
        // start it again.
        if (m_displayLink)
            m_displayLink->stop();
    }
}

// Makes the mask for the current highlight's angle layout, or nothing if either is missing. With
// force, the preference and the state of the drawings are ignored, as needed by callers that only
// test for field colour. Without it, no mask is made when there are no drawings to go under the
// players or while tracking runs.
std::optional<QImage> SubVideoView::fieldMask(const QImage& frame, bool force) const
{
    if (!force) {
        if (!Preferences::getBool(P::Playback::enableDrawingToolFieldOverlay, true))
            return std::nullopt;
        if (!m_drawingView || m_drawingView->drawingTool()->objects().empty() || m_drawingView->isTracking())
            return std::nullopt;
    }
    if (!m_currentHighlight)
        return std::nullopt;
    auto layout = m_currentHighlight->angleLayout();
    if (!layout)
        return std::nullopt;
    // The cubes are on the project's time axis: the middle of the wrapped highlight.
    const auto& wrapped = m_currentHighlight->highlight();
    return SubVideoFieldMask::make(frame, *layout, wrapped->start(), wrapped->end());
}

std::optional<QImage> SubVideoView::frameForCurrentTime()
{
    if (!m_player)
        return std::nullopt;
    auto frame = m_videoOutput->copyFrame(m_player->currentTime());
    if (!frame)
        return std::nullopt;
    return frame->image;
}

bool SubVideoView::regionShowsField(const QRectF& region, bool acceptBlack)
{
    // isEmpty also rejects a region with negative width or height.
    if (!m_player || region.isEmpty())
        return false;
    auto frame = frameForCurrentTime();
    if (!frame)
        return false;
    // Forced, so the answer does not depend on whether anything is drawn yet.
    auto mask = fieldMask(*frame, true);
    return mask && SubVideoFieldMask::regionShowsField(*mask, region, acceptBlack);
}

void SubVideoView::updateDrawingUnderAvailability()
{
    // The warning says drawings cannot go under the players: only where the view keys the picture itself, and
    // only over video (title slides and pictures have no players).
    const bool toolEnabled = m_drawingView && m_drawingView->drawingTool()->isEnabled();
    // m_drawingUnderAvailable has three states. Compared with false, an unset value gives false,
    // so no warning is shown before a frame has been examined.
    const bool shown = !isCapturing() && enabledOverlay() && currentEntryShowsVideo() && toolEnabled
        && m_drawingUnderAvailable == false;
    // Told when it changes: each entry and layout asks again.
    if (shown == m_fieldColourWarningShown && (!shown || m_fieldColoursKnown == m_fieldColourWarningKnown))
        return;
    // Both values are stored before the signal, so a slot that leads back here finds the new state
    // and does not emit again. If the warning stays on and only the known state changes, it is
    // sent again.
    m_fieldColourWarningShown = shown;
    m_fieldColourWarningKnown = m_fieldColoursKnown;
    emit fieldColourWarningChanged(shown);
}

void SubVideoView::hidePlayerLayer()
{
    if (m_presented)
        PresentationMode::shared().showPlayerLayer(QImage());
    // Leaves early when the layer is already empty, which spares a repaint of the drawings for
    // each frame without a cut-out. The second screen is cleared before this test.
    if (m_customVideoLayerOverlay->hidden && m_customVideoLayerOverlay->contents.isNull())
        return;
    m_customVideoLayerOverlay->hidden = true;
    m_customVideoLayerOverlay->contents = QImage();
    if (m_drawingView)
        m_drawingView->update();
}

// Takes the frame at the given time through the drawing tool and out to the window and, when
// presenting, the second screen. Without a highlight or a frame it returns early and leaves the
// last picture and the readiness flag as they are. The order matters: players are moved, then
// lenses applied, then the cut-out gets the same lenses, so that all layers agree.
void SubVideoView::renderCurrentFrame(const MediaTime& itemTime, bool displayImmediately)
{
    (void)displayImmediately; // every picture shows at once here
    if (!m_currentHighlight)
        return;
    auto frame = m_videoOutput->copyFrame(itemTime);
    if (!frame)
        return;
    const QImage& image = frame->image;
    // Tests for an unset value, not for false: the question is answered from one frame and kept
    // until the value is reset.
    if (!m_drawingUnderAvailable) {
        auto layout = m_currentHighlight->angleLayout();
        // Stays false if the layout is judged without asking for a band, or if no mask can be made
        // for the last band asked.
        m_fieldColoursKnown = false;
        m_drawingUnderAvailable
            = SubVideoFieldMask::drawingUnderAvailable(layout.get(), [&](const QRectF& band, bool acceptBlack) {
                  auto mask = fieldMask(image, true);
                  m_fieldColoursKnown = mask.has_value();
                  return mask && SubVideoFieldMask::regionShowsField(*mask, band, acceptBlack);
              });
        updateDrawingUnderAvailability();
    }
    const bool tracking = m_drawingView && m_drawingView->isTracking();
    // Null during tracking, so the frame is then shown as decoded, without moved players, lenses
    // or a cut-out.
    DrawingTool* tool = m_drawingView && !tracking ? m_drawingView->drawingTool().get() : nullptr;
    const QSizeF pictureSize = m_drawingView ? m_drawingView->angleSize() : QSizeF();
    // Zoom lenses enlarge, blur and darken the picture itself; the other drawings stay sharp. The players are moved
    // and lit first, so that the lenses show them where they were put.
    const QImage players = tool ? tool->renderProcessPlayers(image) : image;
    const QImage shown = tool ? tool->applyZooms(players, pictureSize, true) : image;
    // Images that share the same data have the same cache key. An equal key means the tool handed
    // the frame back untouched, and the drawings need no repaint for it.
    if (tool && shown.cacheKey() != image.cacheKey())
        m_drawingView->update();
    // The players cut out of the picture as it is shown, so that over the drawings under them they lie where the
    // picture has them: keyed once moved and lit (the place a player leaves is field), then enlarged, blurred and
    // darkened as the picture is.
    std::optional<QImage> playerLayer = enabledOverlay() && !tracking ? fieldMask(players, false) : std::nullopt;
    if (playerLayer && tool)
        playerLayer = tool->applyZooms(*playerLayer, pictureSize, false);
    if (m_presented) {
        PresentationMode& presentation = PresentationMode::shared();
        // Its drawings are blurred and darkened around the lenses as the window's are, and its players lie over
        // them as here; both before the frame, which draws them.
        if (tool)
            presentation.applyFilters(
                tool->layerAbove()->blurRadius / tool->canvasWidth(), tool->layerAbove()->exposure);
        // An empty image is passed when there is no cut-out, so the one from an earlier frame does
        // not stay on the second screen.
        presentation.showPlayerLayer(playerLayer.value_or(QImage()));
    }
    // The same picture, not a copy, goes to the second screen, with the drawings as the window shows them then.
    if (m_customVideoLayer->isReadyForMoreMediaData() && shown.size().isValid()) {
        // If the layer cannot take more data, this frame is dropped for both screens; the cut-out
        // and readiness below are still updated.
        m_customVideoLayer->enqueue(shown);
        if (m_presented)
            PresentationMode::shared().enqueueFrame(
                shown, m_drawingView ? m_drawingView->drawingTool()->currentTime : 0);
    }
    if (playerLayer) {
        // The contents are replaced before the layer is shown, so an old cut-out does not appear
        // with the new picture.
        m_customVideoLayerOverlay->contents = *playerLayer;
        m_customVideoLayerOverlay->hidden = false;
        if (m_drawingView)
            m_drawingView->update();
    } else {
        hidePlayerLayer();
    }
    setPlayerLayersReadyToPlay(true);
}

// Draws the current time again without waiting for a new frame, for instance while paused. It does
// nothing where the player view shows the picture itself.
void SubVideoView::refreshCustomVideoLayer()
{
    if (isCapturing() || !m_didSetupDisplayLink || !m_player)
        return;
    renderCurrentFrame(m_player->currentTime(), true);
}

void SubVideoView::showLoading()
{
    m_spinner->show();
    m_spinner->raise();
    if (m_drawingView)
        m_drawingView->hide();
    m_customVideoLayer->hide();
    hidePlayerLayer();
}

// Shows whichever widget carries the video: the decoded picture once the custom path is set up,
// otherwise the player view. isHidden is used because isVisible would also be false whenever a
// parent window is not shown yet.
void SubVideoView::hideLoading()
{
    // An image or title slide keeps the video hidden under it.
    const bool picture = !m_overlayImageView->isHidden() || !m_titleSlideView->isHidden();
    if (!picture && m_didSetupDisplayLink)
        m_customVideoLayer->show();
    else if (!picture)
        m_subVideoPlayer->show();
    if (m_drawingView && !m_isResizing) {
        m_drawingView->show();
        m_drawingView->raise();
    }
    m_spinner->hide();
}

// Computes each still frame's place as a fraction of the whole duration. Stills lengthen the
// playback, so later ones in the same entry are shifted by those before them. With a duration of
// 100 and an entry starting at 20, stills at 5 lasting 2 and at 10 lasting 3 give 0.25 to 0.27 and
// 0.32 to 0.35. The sum relies on stills being in time order.
void SubVideoView::updateStillFrameMarks()
{
    if (m_duration == 0)
        return;
    std::vector<std::pair<double, double>> marks;
    for (const auto& entry : m_highlights) {
        if (!entry->hasDrawings())
            continue;
        // Starts again at 0 for each entry: stills of earlier entries are not added here.
        double passed = 0;
        for (const auto& still : entry->stillFrames()) {
            const double from = (still->start.seconds() + entry->start() + passed) / m_duration;
            marks.emplace_back(from, from + still->durationSeconds() / m_duration);
            passed += still->durationSeconds();
        }
    }
    if (m_delegate)
        m_delegate->setStillFrameMarks(std::move(marks));
}

// Marks when drawn objects appear and disappear, as fractions of the duration. With a duration of
// 50 and an entry starting at 10, an object from 2 to 7 gives 0.24 and 0.34. Starts and ends are
// filled in pairs, so equal indexes belong together.
void SubVideoView::updateAnimatedDrawingMarks()
{
    if (m_duration == 0 || m_highlights.empty())
        return;
    std::vector<double> starts, ends;
    for (const auto& entry : m_highlights) {
        if (!entry->hasDrawings())
            continue;
        auto drawing = entry->animatedDrawing();
        if (!drawing)
            continue;
        for (const auto& object : drawing->objects) {
            // The test for emptiness comes first because front() on an empty list is undefined.
            // Connectors get no mark of their own.
            if (object->objects.empty() || DrawingKind::is(object->objects.front()->type(), DrawingKind::connector))
                continue;
            starts.push_back((object->start + entry->start()) / m_duration);
            ends.push_back((object->end + entry->start()) / m_duration);
        }
    }
    if (m_delegate)
        m_delegate->setAnimatedDrawingMarks(std::move(starts), std::move(ends));
}

// Takes the view apart once; further calls return at the flag. Ticking and playback stop first,
// the owner saves before the highlights are cleared, and the player goes last because earlier
// steps still use it.
void SubVideoView::tearDown()
{
    if (m_tornDown)
        return;
    // Set before anything else, so that observers and queued steps that run from now on leave the
    // view alone.
    m_tornDown = true;
    if (m_presented)
        PresentationMode::shared().detachAndBlank();
    cancelNavigatorThumbnails();
    // 1-2: stop the link and the player, hide.
    if (m_displayLink)
        m_displayLink->invalidate();
    pausePlayer();
    // When the view is itself the top-level window, it is not hidden here.
    if (QWidget* top = window(); top && top != this)
        top->hide();
    // 4: zoom indicator, time observer and item.
    disconnect(m_subVideoPlayerScrollView, nullptr, this, nullptr);
    m_zoomIndicatorButton->reset();
    // Kept now because removeTimeObserver replaces the player's current item by null, and the
    // output still has to be removed from this one below.
    auto item = m_player ? m_player->currentItem() : nullptr;
    removeTimeObserver();
    // 5: the owner keeps what was drawn.
    if (auto owner = m_subvideo.lock(); owner && !m_isResizing)
        owner->save();
    // 7: the drawing tool lets go of this view.
    if (m_drawingView) {
        auto tool = m_drawingView->drawingTool();
        // The highlight and the delegate are cleared before setupLayers, so the layers are set up
        // with neither of them.
        tool->setCurrentHighlight(nullptr);
        tool->delegate.reset();
        tool->setupLayers();
        m_drawingView->setSubVideoView(nullptr);
    }
    // 8-9: the output and the custom path.
    if (item)
        item->removeOutput(m_videoOutput);
    m_subVideoPlayer->setPlayer(nullptr);
    if (!isCapturing() && m_didSetupDisplayLink) {
        m_shared->lastDisplayLinkUpdate = hostTimeSeconds();
        m_videoOutput->setDelegate({}, nullptr);
        // From here on attachVideoOutput and refreshCustomVideoLayer return early.
        m_didSetupDisplayLink = false;
    }
    // 10: empty drawings are not kept.
    for (const auto& entry : m_highlights) {
        if (!entry->hasDrawings() && entry->animatedDrawing())
            entry->highlight()->setAnimatedDrawingInCurrentAngle(nullptr);
        entry->drawingTool.reset();
    }
    m_highlights.clear();
    // 11-12.
    m_subvideo.reset();
    // The current highlight may be an entry that is no longer in the list above, so its tool is
    // released separately.
    if (m_currentHighlight)
        m_currentHighlight->drawingTool.reset();
    m_currentHighlight.reset();
    // Runs after the reset, so what gets passed on is the absence of a highlight.
    propagateCurrentHighlight();
    m_drawingToolObjectTracking.reset();
    m_statusCallback = {};
    m_layoutAfterSeek.reset();
    for (const auto& token : m_settingsTokens)
        UserDefaults::standard().removeObserver(token);
    m_settingsTokens.clear();
    m_player.reset();
}
