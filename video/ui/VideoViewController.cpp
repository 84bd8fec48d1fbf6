/*
 * Runs the pane that plays a project's main video, with its control bar, its full-screen window
 * and its switch to capture mode. Loading takes one path: reloadPlayerItemAsync merges requests,
 * reloadPlayerItem turns the current angle layout into a player item, and installPlayerItem hands
 * that item to the player, building the player if needed. From then on the player reports back
 * through a periodic time observer and a rate handler, which move the slider, the labels and the
 * play button. m_captureMode cuts across these paths: while it is set, seeking, loading a new item
 * and full screen are refused, and togglePlayPause controls recording instead. tearDown runs its
 * work once and gives back the observers, the full-screen window and the player.
 */
#include "video/ui/VideoViewController.h"

#include "media/Composition.h"
#include "media/Player.h"
#include "platform/Dispatch.h"
#include "platform/KeyCodes.h"
#include "platform/Localized.h"
#include "platform/NotificationName.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "project/RecordingSession.h"
#include "project/ProjectWindows.h"
#include "project/ToolPane.h"
#include "services/Appearance.h"
#include "services/Functions.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/Angles.h"
#include "video/AnglesPreview.h"
#include "video/MainVideo.h"
#include "video/ui/MultiAngleButton.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/Screens.h"
#include "video/ui/VideoControlsView.h"
#include "video/ui/VideoScrollView.h"
#include "video/ui/ZoomIndicatorButton.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using P = PreferenceIdentifier;

// Dynamic property naming the picture a button shows at the moment. rateChanged and
// toggleFullscreen set it together with the icon, so a new button state has to change both.
const char* const imageNameProperty = "imageName";

// Produces the same spelling as the entries of the rate menu, so that setCurrentText can find the
// entry: 2 equals its floor and becomes "2x", while 1.25 keeps its decimals and becomes "1.25x".
QString rateText(float rate)
{
    if (rate == std::floor(rate))
        return QString::asprintf("%.00f", double(rate)) + QLatin1Char('x');
    return QString::number(double(rate)) + QLatin1Char('x');
}

// A stored value of another type than the registered float counts as `fallback`.
float storedFloat(const char* key, float fallback)
{
    // An invalid QVariant is the default here, so a key without a value can be told from a stored
    // 0. QVariant would also convert a string such as "1.5" to a number, which is why strings are
    // ruled out by type below and not left to `ok`.
    QVariant value = Preferences::get(QString::fromLatin1(key), QVariant());
    bool ok = false;
    float number = value.toFloat(&ok);
    return value.isValid() && ok && value.typeId() != QMetaType::QString ? number : fallback;
}

} // namespace

// The widgets are built before the pane is given to the document, because methods such as
// changeSkin and setTimeLabels use them without a null check. Nothing is loaded here; the first
// showEvent asks for the player item. Without a document the pane still builds, but
// reloadPlayerItem returns at once and no video appears.
VideoViewController::VideoViewController(ProjectDocument* document, QWidget* parent)
    : QorlViewController(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("VideoViewController"));
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    // The window's split view sizes its panes from this; the picture needs room to be seen.
    setPreferredContentSize(QSize(800, 500));
    setMinimumSize(320, 200);
    buildInterface();
    if (m_document) {
        m_document->setVideoPane(this);
        connect(&m_document->recordingSession(), &RecordingSession::changed, this,
            &VideoViewController::recordingSessionChanged);
    }
}

// The document's pointer is cleared only while it still names this pane, so a pane that has been
// registered in its place stays registered.
VideoViewController::~VideoViewController()
{
    tearDown();
    if (m_document && m_document->videoPane() == static_cast<VideoPane*>(this))
        m_document->setVideoPane(nullptr);
}

// Builds from the outside in: the scroll view with the picture, then the control bar, then the
// layers over the picture. There is no player yet, so the volume slider starts from the stored
// volume. The sliders and menus get NoFocus so that a click on them leaves the keyboard focus with
// the pane, which asks for it with StrongFocus.
void VideoViewController::buildInterface()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The picture, the layout dots and the capture preview live in the magnifiable scroll view's content.
    m_videoPlayerScrollView = new VideoScrollView(this);
    m_videoPlayerScrollView->setObjectName(QStringLiteral("videoPlayerScrollView"));
    m_mainVideoPlayerScrollViewView = new QWidget;
    m_mainVideoPlayerScrollViewView->setObjectName(QStringLiteral("mainVideoPlayerScrollViewView"));
    m_videoPlayerScrollView->setDocumentView(m_mainVideoPlayerScrollViewView);
    m_mainVideoPlayerScrollViewView->installEventFilter(this);
    m_mainVideoPlayer = new PlayerViewCustom(m_mainVideoPlayerScrollViewView);
    m_videoPlayerScrollView->setMainVideoPlayer(m_mainVideoPlayer);
    m_mainVideoPlayer->installEventFilter(this);
    // Moves over the picture show the controls too: an entry can go unseen, as when a window over this one closes
    // with the pointer already inside.
    m_mainVideoPlayer->setMouseTracking(true);
    connect(m_mainVideoPlayer, &PlayerViewCustom::playbackFailed, this, &VideoViewController::showPlaybackFailure);
    layout->addWidget(m_videoPlayerScrollView, 1);
    m_zoomIndicatorButton = new ZoomIndicatorButton(m_videoPlayerScrollView);
    connect(m_zoomIndicatorButton, &QToolButton::clicked, this, &VideoViewController::zoomIndicatorButtonClicked);
    connect(m_videoPlayerScrollView, &VideoScrollView::boundsChanged, this, &VideoViewController::placeZoomIndicator);

    auto* controls = new VideoControlsView(this);
    controls->setMainVideoPlayer(m_mainVideoPlayer);
    m_videoControls = controls;
    m_videoControls->setObjectName(QStringLiteral("videoControls"));
    // Qt fills a plain child widget with its palette's Window colour only when this flag is set,
    // and that is the colour changeSkin replaces.
    m_videoControls->setAutoFillBackground(true);
    auto* bar = new QHBoxLayout(m_videoControls);
    bar->setContentsMargins(6, 4, 6, 4);

    m_playButton = new QToolButton(m_videoControls);
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setProperty(imageNameProperty, QStringLiteral("play-fill"));
    m_playButton->setToolTip(localized("Play video", "tooltip in timeline view controller"));
    connect(m_playButton, &QToolButton::clicked, this, [this] {
        // The play button toggles without looking at capture mode.
        Player* player = mainPlayer();
        if (player && player->rate() > 0) {
            m_mainVideoPlayer->setPlayWhenReady(false);
            player->pause();
        } else {
            m_mainVideoPlayer->play();
        }
    });
    bar->addWidget(m_playButton);

    m_playedTime = new QLabel(Functions::timeString(0), m_videoControls);
    m_playedTime->setObjectName(QStringLiteral("playedTime"));
    bar->addWidget(m_playedTime);

    m_timeSlider = new QSlider(Qt::Horizontal, m_videoControls);
    m_timeSlider->setObjectName(QStringLiteral("timeSlider"));
    // The range stays empty until reloadPlayerItem knows the duration and sets the maximum.
    m_timeSlider->setRange(0, 0);
    m_timeSlider->setFocusPolicy(Qt::NoFocus);
    connect(m_timeSlider, &QSlider::sliderMoved, this, &VideoViewController::timeSliderMoved);
    connect(m_timeSlider, &QSlider::sliderReleased, this, &VideoViewController::timeSliderReleased);
    connect(m_timeSlider, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks on the groove move the knob without a drag: a move and a release in one.
        if (action == QAbstractSlider::SliderMove || m_timeSlider->isSliderDown())
            return;
        // Qt emits actionTriggered after the slider position has changed but before the value
        // follows, so sliderPosition() is the place that was clicked, while value() would still
        // give the old one. Real drags are left to sliderMoved and sliderReleased by the check
        // above.
        timeSliderMoved(m_timeSlider->sliderPosition());
        timeSliderReleased();
    });
    bar->addWidget(m_timeSlider, 1);

    m_unplayedTime = new QLabel(Functions::timeString(0), m_videoControls);
    m_unplayedTime->setObjectName(QStringLiteral("unplayedTime"));
    bar->addWidget(m_unplayedTime);

    m_volumeBox = new QFrame(m_videoControls);
    m_volumeBox->setObjectName(QStringLiteral("volumeBox"));
    auto* volumeLayout = new QHBoxLayout(m_volumeBox);
    volumeLayout->setContentsMargins(0, 0, 0, 0);
    m_volumeSlider = new QSlider(Qt::Horizontal, m_volumeBox);
    m_volumeSlider->setObjectName(QStringLiteral("volumeSlider"));
    m_volumeSlider->setRange(0, 100);
    m_volumeSlider->setFixedWidth(80);
    m_volumeSlider->setFocusPolicy(Qt::NoFocus);
    m_volumeSlider->setToolTip(localized("Volume", "tooltip of the main video's volume slider"));
    // Set before valueChanged is connected, so showing the stored volume does not write it back to
    // the preferences. Volumes run from 0 to 1 and the slider from 0 to 100: 0.35 shows as 35.
    m_volumeSlider->setValue(int(std::lround(currentVolume() * 100)));
    connect(m_volumeSlider, &QSlider::valueChanged, this, [this](int value) { setCurrentVolume(value / 100.0f); });
    volumeLayout->addWidget(m_volumeSlider);
    bar->addWidget(m_volumeBox);

    m_rateControl = new QComboBox(m_videoControls);
    m_rateControl->setObjectName(QStringLiteral("playbackRate"));
    m_rateControl->setFocusPolicy(Qt::NoFocus);
    for (const char* rate : { "0.25x", "0.5x", "0.75x", "1x", "1.25x", "1.5x", "2x", "3x", "4x" })
        m_rateControl->addItem(QString::fromLatin1(rate));
    m_rateControl->setToolTip(localized("Playback rate", "tooltip of the main video's rate menu"));
    // textActivated fires only when the user picks an entry, so the setCurrentText calls in
    // viewDidLoad and setPlaybackRate do not come back through here. The angle menu relies on
    // `activated` in the same way.
    connect(m_rateControl, &QComboBox::textActivated, this, [this](const QString& text) { setPlaybackRate(text); });
    bar->addWidget(m_rateControl);

    m_angleSelector = new QComboBox(m_videoControls);
    m_angleSelector->setObjectName(QStringLiteral("angleSelector"));
    m_angleSelector->setFocusPolicy(Qt::NoFocus);
    m_angleSelector->addItem(localized("Angles", "title item of the main video's angle layout menu"));
    m_angleSelector->setToolTip(localized("Angle layout", "tooltip of the main video's angle layout menu"));
    m_angleSelector->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(m_angleSelector, &QComboBox::activated, this, &VideoViewController::angleSelectorActivated);
    bar->addWidget(m_angleSelector);

    m_fullscreenButton = new QToolButton(m_videoControls);
    m_fullscreenButton->setObjectName(QStringLiteral("fullscreenButton"));
    m_fullscreenButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    m_fullscreenButton->setProperty(imageNameProperty, QStringLiteral("arrow.up.left.and.arrow.down.right"));
    m_fullscreenButton->setToolTip(localized("Full screen", "tooltip of the main video's full-screen button"));
    connect(m_fullscreenButton, &QToolButton::clicked, this, &VideoViewController::toggleFullscreen);
    bar->addWidget(m_fullscreenButton);

    layout->addWidget(m_videoControls);
    // The volume box follows m_hasAudio, which installPlayerItem works out anew for each item: a
    // video without sound shows no volume slider.
    m_volumeBox->setVisible(m_hasAudio);

    // The dots float over the bottom of the picture.
    m_multiAngleStackView = new QWidget(m_mainVideoPlayer);
    m_multiAngleStackView->setObjectName(QStringLiteral("multiAngleStackView"));
    auto* dots = new QHBoxLayout(m_multiAngleStackView);
    dots->setContentsMargins(4, 2, 4, 2);
    dots->setSpacing(2);
    m_multiAngleStackView->hide();
    buildCaptureView();
    m_captureView->installEventFilter(this);
    changeSkin();
}

// Applies the stored playback rate and subscribes to the changes that come from outside the pane.
// The tokens are collected because tearDown needs them to unsubscribe, and the callbacks hold a
// QPointer because the notification center and the defaults can outlive the pane.
void VideoViewController::viewDidLoad()
{
    m_zoomIndicatorButton->attach(m_videoPlayerScrollView);
    m_mainVideoPlayer->setPlaybackRate(storedFloat(P::Playback::Main::playbackRateMainVideo, 0));
    m_rateControl->setCurrentText(playbackRate());
    QPointer<VideoViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    m_notificationTokens.push_back(
        center.addObserver(QStringLiteral("AppearanceSkinChange"), nullptr, [self](const Notification&) {
            if (self)
                self->changeSkin();
        }));
    m_notificationTokens.push_back(
        center.addObserver(QString::fromLatin1(NotificationName::angleLayoutPresetUpdatePresets), nullptr,
            [self](const Notification& notification) {
                if (self)
                    self->reloadAngles(notification);
            }));
    // A changed angle (its turn) of the layout shown: the compositor draws it only in a new player item.
    m_notificationTokens.push_back(center.addObserver(
        QString::fromLatin1(NotificationName::angleUpdated), nullptr, [self](const Notification& notification) {
            // Only the address is taken along, since the notification itself is not kept for the
            // posted call. showsAngle compares the address and never follows it, so it does not
            // matter whether the angle still exists by then.
            const void* angle = notification.object;
            runOnMain([self, angle] {
                if (self && self->showsAngle(angle))
                    self->reloadPlayerItemAsync();
            });
        }));
    m_notificationTokens.push_back(center.addObserver(
        QString::fromLatin1(NotificationName::toggleAngleLayoutDots), nullptr, [self](const Notification&) {
            if (self)
                self->rebuildAngleDots();
        }));
    if (!m_videoControlsObservation) {
        m_videoControlsObservation = UserDefaults::standard().observe(
            QString::fromLatin1(P::General::showVideoControls), [self](const QVariant&) {
                runOnMain([self] {
                    if (self)
                        self->applyVideoControlsSetting();
                });
            });
    }
}

// The first showing starts the load, as there is no player before it. Later ones find the player
// and only refresh the colours and the visibility setting of the controls.
void VideoViewController::showEvent(QShowEvent* event)
{
    QorlViewController::showEvent(event);
    if (!mainPlayer())
        reloadPlayerItemAsync();
    changeSkin();
    applyVideoControlsSetting();
}

void VideoViewController::changeSkin()
{
    QPalette palette = m_videoControls->palette();
    palette.setColor(QPalette::Window, Appearance::transparentBackground());
    m_videoControls->setPalette(palette);
}

// With a document, the recording session is told and m_captureMode is left alone here; the
// session's `changed` signal is connected to recordingSessionChanged in the constructor. Without a
// document there is no session, so the pane switches itself.
void VideoViewController::setCaptureMode(bool on)
{
    if (m_document)
        m_document->recordingSession().setCaptureMode(on);
    else
        showCaptureMode(on);
}

void VideoViewController::showCaptureMode(bool on)
{
    // Full screen has to end before m_captureMode is set, because toggleFullscreen returns without
    // doing anything in capture mode.
    if (on && isInFullScreenMode())
        toggleFullscreen();
    m_captureMode = on;
    if (!on) {
        m_anglesPreview.reset();
        applyVideoControlsSetting();
    }
}

Player* VideoViewController::mainPlayer() const
{
    return m_mainVideoPlayer ? m_mainVideoPlayer->player() : nullptr;
}

// Counterpart of pausePlayback: sets the rate that one remembered, or 1 if there was no pause
// before. A video playing at 1.5 is paused with 1.5 stored and goes on at 1.5.
void VideoViewController::resumePlayback()
{
    // A pause that found the video paused remembered 0: the video stays paused.
    if (Player* player = mainPlayer())
        player->setRate(m_oldRate.value_or(1));
}

// The rate is read before it is set to 0, as it could not be recovered afterwards. Each call
// overwrites the remembered rate, so a second pause in a row stores 0 and the next resumePlayback
// leaves the video stopped.
void VideoViewController::pausePlayback()
{
    Player* player = mainPlayer();
    m_oldRate = player ? float(player->rate()) : 1.0f;
    if (player)
        player->setRate(0);
}

// In capture mode this starts or stops a recording and leaves the player alone. Otherwise it does
// the same as the play button, judging by the player's actual rate: above 0 pauses, anything else
// plays, including the case of no player yet.
void VideoViewController::togglePlayPause()
{
    if (m_captureMode) {
        const MainVideo* video = m_document ? m_document->mainVideo() : nullptr;
        if (video && video->recording())
            m_document->recordingSession().stopRecording();
        else if (m_document)
            m_document->recordingSession().startRecording();
        return;
    }
    Player* player = mainPlayer();
    if (player && player->rate() > 0) {
        m_mainVideoPlayer->setPlayWhenReady(false);
        player->pause();
    } else {
        m_mainVideoPlayer->play();
    }
}

// A seek that comes before there is a player is remembered and carried out by installPlayerItem
// when it builds one. Only the latest such time is kept. In capture mode the request is dropped,
// not remembered.
void VideoViewController::seekToSeconds(double seconds)
{
    if (m_captureMode)
        return;
    if (!mainPlayer()) {
        m_seekToVideoTime = seconds;
        return;
    }
    m_mainVideoPlayer->seekToSeconds(seconds);
}

// Merges requests: however many arrive before the posted call runs, the item is rebuilt once.
// showPlaybackFailure also reads m_reloadQueued, to learn whether a replacement is already on its
// way.
void VideoViewController::reloadPlayerItemAsync()
{
    if (m_reloadQueued)
        return;
    m_reloadQueued = true;
    QPointer<VideoViewController> self(this);
    runOnMain([self] {
        if (!self)
            return;
        // Cleared before the reload, so a request made while reloadPlayerItem runs queues another
        // pass and is not swallowed.
        self->m_reloadQueued = false;
        if (!self->m_tornDown)
            self->reloadPlayerItem();
    });
}

// The positions hold their angles weakly, so an angle that is gone locks to null. The null check
// on `angle` keeps such a position from matching a null argument.
bool VideoViewController::showsAngle(const void* angle) const
{
    const auto& layout = m_document ? m_document->currentAngleLayout() : nullptr;
    return layout && angle
        && std::any_of(layout->positions.begin(), layout->positions.end(),
            [angle](const AnglePosition& position) { return position.angle.lock().get() == angle; });
}

// Puts the item into the present player if that one already holds an item, which keeps its volume,
// time observer and rate handler. Otherwise a new player is made and all of these are set up for
// it.
void VideoViewController::installPlayerItem(std::shared_ptr<PlayerItem> item)
{
    rebuildAngleDots();
    // Another item: a movie exported for a drag out no longer shows what plays.
    m_dragOut.forget();
    // Has to be read before either branch below, since both move `item` away and leave it empty.
    m_hasAudio = item && item->hasAudio();
    m_volumeBox->setVisible(m_hasAudio);
    Player* existing = mainPlayer();
    if (existing && existing->currentItem()) {
        existing->replaceCurrentItem(std::move(item));
    } else {
        auto player = std::make_shared<Player>();
        // Made once per pane and shared with each player built later, so the preference is read
        // only the first time. It is counted in megabytes: shifting by 20 bits turns 256 into
        // 268435456 bytes, and the default is shifted the other way to match.
        if (!m_frameMemory)
            m_frameMemory = std::make_shared<FrameMemoryBudget>(
                Preferences::getInt(P::Playback::videoFrameMemoryMegabytes, FrameMemoryBudget::defaultBytes >> 20)
                << 20);
        player->setFrameMemoryBudget(m_frameMemory);
        player->replaceCurrentItem(std::move(item));
        player->setVolume(storedFloat(P::Playback::Main::volumeMainVideo, 0));
        m_mainVideoPlayer->setPlayer(player);
        QPointer<VideoViewController> self(this);
        m_timeObserverToken = player->addPeriodicTimeObserver(MediaTime(6, 60), [self](const MediaTime& time) {
            if (self)
                self->periodicTimeUpdate(time.seconds());
        });
        player->setRateHandler([self](double rate) {
            if (self)
                self->rateChanged(rate);
        });
        if (m_seekToVideoTime) {
            m_mainVideoPlayer->seekToSeconds(*m_seekToVideoTime);
            m_seekToVideoTime.reset();
        }
    }
    m_mainVideoPlayer->show();
}

// The observer token doubles as the sign that a player was set up, so a second call does nothing.
void VideoViewController::removePlayer()
{
    if (!m_timeObserverToken)
        return;
    Player* player = mainPlayer();
    if (player) {
        // The handler goes first, so that a rate change caused by taking the item away does not
        // reach rateChanged. The observer is removed while the player is still held, as its token
        // belongs to that player; setPlayer(nullptr) lets go of it last.
        player->setRateHandler({});
        player->replaceCurrentItem(nullptr);
        player->removeTimeObserver(*m_timeObserverToken);
    }
    m_timeObserverToken.reset();
    m_mainVideoPlayer->setPlayer(nullptr);
}

// Rebuilds the item from the current layout and carries position and rate over to it. Without a
// document, a layout or a composition, or in capture mode, it returns before touching the player,
// so what was loaded stays. Callers go through reloadPlayerItemAsync.
void VideoViewController::reloadPlayerItem()
{
    if (!m_document)
        return;
    const auto& angles = m_document->projectAngles().angles();
    bool hasLayouts = angles && !angles->items.empty() && angles->layouts() && !angles->layouts()->items.empty();
    if (hasLayouts) {
        if (MainVideo* mainVideo = m_document->mainVideo()) {
            mainVideo->setMaxVideoTime(angles->duration());
            // A start time counts only if it lies before the end: with a duration of 60, a start
            // of 90 is ignored. It is cleared in both cases, so it acts once, but it is kept as
            // long as there are no layouts to apply it to.
            std::optional<double> start = m_document->startTime();
            if (start && *start < angles->duration())
                mainVideo->setCurrentTime(*start, false);
        }
        m_document->clearStartTime();
    }
    // Comes before the capture mode check, so the angle menu stays current even while no item is
    // loaded.
    refillAngleSelector();
    if (m_captureMode)
        return;
    std::shared_ptr<AngleLayout> layout = m_document->currentAngleLayout();
    std::shared_ptr<Composition> composition = layout ? layout->composition() : nullptr;
    if (!composition)
        return;
    // Every angle of the layout through the compositor, decoded in step by the one player.
    auto item = PlayerItem::create(*composition, layout->videoComposition(composition));

    Player* before = mainPlayer();
    std::optional<MediaTime> rememberedTime;
    double rememberedRate = 0;
    // Position and rate are noted before the swap, and the old item is stopped so that the new one
    // does not start running before it has been moved to the old position.
    if (before) {
        rememberedTime = before->currentTime();
        rememberedRate = before->rate();
        before->setRate(0);
    }
    installPlayerItem(item);

    // Asked for again because installPlayerItem may have built a new player; `before` serves from
    // here on only to tell whether there was one.
    Player* player = mainPlayer();
    MediaTime duration = player && player->currentItem() ? player->currentItem()->duration() : MediaTime::invalid();
    if (!duration.isNumeric()) {
        showUnreadableVideo();
        return;
    }
    m_duration = duration.seconds();
    // QSlider counts in whole numbers, so times are scaled by sliderUnitsPerSecond here and
    // divided by it again in timeSliderMoved and updateTimeLabels.
    m_timeSlider->setMaximum(int(std::lround(m_duration * sliderUnitsPerSecond)));
    updateTimeLabels();
    // Playback goes on only once the seek has finished, so nothing from the start of the video
    // plays first. At 12 seconds and rate 1.5, a new item of 60 seconds is moved to 12 and then
    // set to 1.5. A position at or past the new end, such as 12 in an item of 10 seconds, is not
    // restored.
    if (before && rememberedTime && *rememberedTime < duration) {
        QPointer<VideoViewController> self(this);
        player->seek(*rememberedTime, [self, rememberedRate](bool) {
            if (self && rememberedRate != 0 && self->mainPlayer())
                self->mainPlayer()->setRate(rememberedRate);
        });
    }
}

namespace {

// The file names of the project's videos that were missing when it was opened.
QStringList missingVideoNames(const ProjectDocument& document)
{
    QStringList names;
    const auto& angles = document.projectAngles().angles();
    if (!angles)
        return names;
    for (const auto& angle : angles->items) {
        for (const QVariant& item : angle->missingVideos) {
            // Entries without a name are skipped, and only the last part of a path is kept for the
            // message: "videos/a.mov" gives "a.mov".
            const QString name = item.toMap().value(QStringLiteral("filename")).toString();
            if (!name.isEmpty())
                names.append(QFileInfo(name).fileName());
        }
    }
    return names;
}

} // namespace

// Picks the message while the document's data is at hand, then posts the alert and the closing of
// the project. The posted call holds the document weakly and does nothing if it has gone by then.
void VideoViewController::showUnreadableVideo()
{
    QString name = m_document ? m_document->displayName() : localized("Unknown", "unknown document name");
    QPointer<ProjectDocument> document = m_document;
    QString message = localized("The package %@ can not be opened because it contains video of an unreadable format.",
        "unreadable project video", name);
    // Nothing to play because the files are gone (opened on after the question about them): that is what to mend.
    const QStringList missing = m_document ? missingVideoNames(*m_document) : QStringList();
    if (!missing.isEmpty())
        message = localized("The project %@ can not be shown because its video files are missing: %@. Put them back "
                            "in the folder “videos” of the project and open it again.",
            "project whose every video is missing. args: project name, names of the missing files", name,
            missing.join(QStringLiteral(", ")));
    // Later: the pane may go away with the document it closes.
    runOnMain([document, message] {
        if (!document)
            return;
        Functions::runModalAlert(message, { localized("Ok", "default ok button") }, AlertStyle::warning);
        // Unsaved edits are saved before the project closes, never dropped silently.
        QPointer<ProjectDocument> closing = document;
        // An unedited project closes at once. An edited one that has a file is saved first and
        // stays open if saving reports an error. An edited one without a file goes through
        // canClose and closes only if the answer is true.
        if (!document->isDocumentEdited()) {
            document->close();
        } else if (!document->fileUrl().isEmpty()) {
            document->saveDocument([closing](const std::optional<Error>& error) {
                if (closing && !error)
                    closing->close();
            });
        } else {
            document->canClose([closing](bool shouldClose) {
                if (closing && shouldClose)
                    closing->close();
            });
        }
    });
}

// The document is asked to follow a moved package first, because that can queue a reload. If one
// is queued, the failure concerns an item about to be replaced and no message appears.
void VideoViewController::showPlaybackFailure(const QString& error)
{
    // A package moved while open fails the item that still reads the old place: it is replaced by one that reads the
    // new place, and what that one fails to load is told as it loads.
    if (m_document)
        m_document->followPackageMoveNow();
    if (m_reloadQueued)
        return;
    QString message = localized("The video can no longer be played.", "main video: a file gone while it played");
    if (!error.isEmpty())
        message += QLatin1Char('\n') + error;
    Functions::showMessage(message, AlertStyle::warning, window());
}

void VideoViewController::periodicTimeUpdate(double seconds)
{
    // Each timeSliderMoved adds one to this counter and each tick takes one off, so after three
    // moves the next three ticks are ignored. Those ticks may still carry the time from before the
    // seek and would pull the knob back.
    if (m_sliderSkipNextUpdate > 0) {
        --m_sliderSkipNextUpdate;
        return;
    }
    Player* player = mainPlayer();
    if (!player || player->status() != PlayerItem::Status::ReadyToPlay)
        return;
    if (m_document && m_document->mainVideo())
        m_document->mainVideo()->setCurrentTime(seconds, true);
    // The knob belongs to the user during a drag. At other times setValue emits valueChanged but
    // not sliderMoved, so following the playback does not start a seek.
    if (!m_sliderDragging)
        m_timeSlider->setValue(int(std::lround(seconds * sliderUnitsPerSecond)));
    setTimeLabels(seconds);
}

// Called by the player's rate handler, so the button shows what the player does, whether the
// change came from the button, a key or a reload. In capture mode the button and the main video's
// state are left as they are.
void VideoViewController::rateChanged(double rate)
{
    if (m_captureMode)
        return;
    MainVideo* mainVideo = m_document ? m_document->mainVideo() : nullptr;
    if (rate > 0) {
        if (mainVideo)
            mainVideo->showPlaying();
        m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
        m_playButton->setProperty(imageNameProperty, QStringLiteral("pause.fill"));
        m_playButton->setToolTip(localized("Pause video", "tooltip in timeline view controller"));
    } else {
        if (mainVideo)
            mainVideo->showPaused();
        // A button waiting out its after-click time would otherwise end its highlight on a stopped picture.
        ProjectWindows* windows = ProjectWindows::shared();
        if (ToolPane* tools = windows && m_document ? windows->toolPane(*m_document) : nullptr)
            tools->cancelAfterClickButtons();
        m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
        m_playButton->setProperty(imageNameProperty, QStringLiteral("play-fill"));
        m_playButton->setToolTip(localized("Play video", "tooltip in timeline view controller"));
    }
}

// The dragging flag is set first, as updateTimeLabels at the end then takes the knob's time
// instead of the player's. The counter is raised before the seek so that the tick following it is
// already skipped.
void VideoViewController::timeSliderMoved(int value)
{
    m_sliderDragging = true;
    m_mainVideoPlayer->pause();
    ++m_sliderSkipNextUpdate;
    if (m_document && m_document->mainVideo())
        m_document->mainVideo()->moveToTime(double(value) / sliderUnitsPerSecond, false);
    updateTimeLabels();
}

// With the flag cleared, the ticks move the knob again and the labels return to the player's own
// time.
void VideoViewController::timeSliderReleased()
{
    m_sliderDragging = false;
    m_mainVideoPlayer->resumePlayback();
    updateTimeLabels();
}

// The second label counts down as a negative number: 30 seconds into a video of 100 it is given
// -70. m_duration therefore has to be set before the labels are refreshed.
void VideoViewController::setTimeLabels(double seconds)
{
    m_playedTime->setText(Functions::timeString(seconds));
    m_unplayedTime->setText(Functions::timeString(seconds - m_duration));
}

// The time of a player without a usable item may not be a finite number; the labels then show 0.
void VideoViewController::updateTimeLabels()
{
    // While the slider moves, the seek it started may not have landed: the knob's time shows.
    double seconds = m_sliderDragging ? double(m_timeSlider->sliderPosition()) / sliderUnitsPerSecond
        : mainPlayer()                ? mainPlayer()->currentTime().seconds()
                                      : 0;
    setTimeLabels(std::isfinite(seconds) ? seconds : 0);
}

QString VideoViewController::playbackRate() const
{
    return rateText(storedFloat(P::Playback::Main::playbackRateMainVideo, 1));
}

// Drops the last character and reads the rest, so "1.25x" gives 1.25. Text that is no number falls
// back to 1, and so do "inf" and "nan", which toFloat accepts. The rate is applied, stored, and
// then shown in the menu if the entry there differs.
void VideoViewController::setPlaybackRate(const QString& text)
{
    bool ok = false;
    float rate = text.left(text.size() - 1).toFloat(&ok);
    if (!ok || !std::isfinite(rate))
        rate = 1;
    m_mainVideoPlayer->setPlaybackRate(rate);
    Preferences::set(QString::fromLatin1(P::Playback::Main::playbackRateMainVideo), rate);
    if (m_rateControl->currentText() != rateText(rate))
        m_rateControl->setCurrentText(rateText(rate));
}

float VideoViewController::currentVolume() const
{
    if (Player* player = mainPlayer())
        return player->volume();
    return storedFloat(P::Playback::Main::volumeMainVideo, 0);
}

void VideoViewController::setCurrentVolume(float volume)
{
    if (Player* player = mainPlayer())
        player->setVolume(volume);
    Preferences::set(QString::fromLatin1(P::Playback::Main::volumeMainVideo), volume);
    int position = int(std::lround(volume * 100));
    if (m_volumeSlider->value() != position)
        m_volumeSlider->setValue(position);
}

// Takes the pane out to a full-screen window or brings it back. The rate is read before the move
// and set again after it, so playback goes on as it was. Without a parent layout there is no place
// to return to, so the pane stays where it is.
void VideoViewController::toggleFullscreen()
{
    if (m_captureMode)
        return;
    Player* player = mainPlayer();
    double rate = player ? player->rate() : 0;
    if (isInFullScreenMode()) {
        leaveFullScreen();
    } else if (auto* parentLayout = parentWidget() ? parentWidget()->layout() : nullptr) {
        // The pane moves into a window of its own on the chosen screen; a placeholder keeps its place.
        QScreen* screen = Screens::selectedScreenForFullscreen(window());
        if (Screens::selectedIsMissing())
            tellMissingFullScreenScreen();
        m_fullScreenPlaceholder = new QWidget(parentWidget());
        // The layout hands back the item it held for the pane; it is ours to delete.
        delete parentLayout->replaceWidget(this, m_fullScreenPlaceholder);
        m_fullScreenWindow = new QWidget(nullptr, Qt::Window);
        m_fullScreenWindow->setObjectName(QStringLiteral("VideoFullScreenWindow"));
        auto* layout = new QVBoxLayout(m_fullScreenWindow);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(this);
        if (screen)
            m_fullScreenWindow->setScreen(screen);
        m_fullScreenWindow->showFullScreen();
        setFocus();
    }
    if (player)
        player->setRate(rate);
    rebuildActiveHighlightLabels();
    bool full = isInFullScreenMode();
    m_fullscreenButton->setIcon(
        style()->standardIcon(full ? QStyle::SP_TitleBarNormalButton : QStyle::SP_TitleBarMaxButton));
    m_fullscreenButton->setProperty(imageNameProperty,
        full ? QStringLiteral("arrow.down.right.and.arrow.up.left")
             : QStringLiteral("arrow.up.left.and.arrow.down.right"));
}

// Also called by tearDown, so it has to cope with a pane that is not in full screen. The members
// are emptied before anything is moved, and the rest works on local copies.
void VideoViewController::leaveFullScreen()
{
    if (!m_fullScreenWindow)
        return;
    QWidget* placeholder = m_fullScreenPlaceholder;
    QWidget* window = m_fullScreenWindow;
    m_fullScreenWindow = nullptr;
    m_fullScreenPlaceholder = nullptr;
    window->layout()->removeWidget(this);
    // The pane goes back to the spot the placeholder held. If that parent or its layout is gone,
    // the pane is left without a parent.
    if (placeholder && placeholder->parentWidget() && placeholder->parentWidget()->layout()) {
        setParent(placeholder->parentWidget());
        delete placeholder->parentWidget()->layout()->replaceWidget(placeholder, this);
    } else {
        setParent(nullptr);
    }
    // setParent hides a widget, so the pane has to be shown again explicitly.
    show();
    delete placeholder;
    // Deleted later because this can run inside an event that came through that very window, such
    // as a click on the full-screen button.
    window->deleteLater();
}


void VideoViewController::tearDown()
{
    if (m_tornDown)
        return;
    // Set before the work starts, so a nested or later call returns at once. A reload still
    // waiting in the queue also checks this flag and does not build a new player.
    m_tornDown = true;
    for (ObserverToken token : m_notificationTokens)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_notificationTokens.clear();
    if (m_videoControlsObservation) {
        UserDefaults::standard().removeObserver(*m_videoControlsObservation);
        m_videoControlsObservation.reset();
    }
    m_zoomIndicatorButton->reset();
    // The observers are gone by now, so no notification arrives while the pane is moved back. The
    // player is released last, after the pane has left the full-screen window.
    leaveFullScreen();
    if (m_captureMode)
        tearDownCaptureView();
    removePlayer();
}
