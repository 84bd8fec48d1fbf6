/*
 * Shows the frames of a shared Player and controls its playback, with angle names and a title
 * drawn on top. The player pushes frames and status changes through handlers that setPlayer
 * installs, and a frame leads to a repaint of as little as possible. Playback of a ready item
 * starts with a preroll, and the rate is set once that has finished. Wheel scrubbing holds the
 * running rate in m_oldRate, seeks with every event and takes the rate up again when the gesture
 * ends. Callbacks hold the view weakly, as they may arrive after it is gone.
 */
#include "video/ui/PlayerViewCustom.h"

#include "media/Player.h"
#include "media/VideoComposition.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QWheelEvent>

namespace {

using P = PreferenceIdentifier;

// One notch of a wheel that reports no pixel distance scrolls this many points (about a frame).
constexpr double pointsPerNotch = 4;

} // namespace

PlayerViewCustom::PlayerViewCustom(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("PlayerViewCustom"));
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background, so paintEvent must fill every exposed pixel itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(160, 90);
    // Stands in for the end of a gesture on wheels that report no phases; every further event
    // restarts it.
    m_scrollIdle.setSingleShot(true);
    m_scrollIdle.setInterval(scrollIdleMs);
    connect(&m_scrollIdle, &QTimer::timeout, this, [this] {
        m_scrolling = false;
        resumePlayback();
    });
    QPointer<PlayerViewCustom> self(this);
    // Held weakly and left in place: once the view is gone it does nothing.
    NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(NotificationName::toggleAngleNameOnVideo), nullptr, [self](const Notification&) {
            if (self)
                self->updateAngleNameLayers();
        });
}

void PlayerViewCustom::setShowsAngleNames(bool shows)
{
    m_showsAngleNames = shows;
    updateAngleNameLayers();
}

void PlayerViewCustom::updateAngleNameLayers()
{
    if (!m_showsAngleNames) {
        m_angleNames.clear();
        return;
    }
    auto item = m_player ? m_player->currentItem() : nullptr;
    if (!item)
        return;
    // The picture as the item renders it, fitted into the view.
    QSizeF picture = item->videoComposition() ? QSizeF(item->videoComposition()->renderSize) : QSizeF(m_image.size());
    if (picture.isEmpty())
        picture = QSizeF(m_image.size());
    m_angleNames.update(item.get(), rectWithAspectRatioInsideRect(picture, QRectF(rect())), m_player->currentTime());
    update();
}

PlayerViewCustom::~PlayerViewCustom()
{
    if (m_player) {
        // The player is shared and may live on, so it must not keep this view's handlers.
        m_player->setFrameHandler({});
        m_player->setStatusHandler({});
    }
}

void PlayerViewCustom::setPlayer(std::shared_ptr<Player> player)
{
    // The former player is released from this view first; otherwise its frames would still replace
    // the picture of the new one.
    if (m_player) {
        m_player->setFrameHandler({});
        m_player->setStatusHandler({});
    }
    m_player = std::move(player);
    // The picture the player shows already: paused, it sends no other until it plays or seeks.
    const auto shown = m_player ? m_player->shownFrame() : std::nullopt;
    m_image = shown ? shown->image : QImage();
    // Taken from the new player, so that a later failure is judged against its own history and not
    // the former player's.
    m_lastStatus = m_player ? m_player->status() : PlayerItem::Status::Unknown;
    if (m_player) {
        QPointer<PlayerViewCustom> self(this);
        m_player->setFrameHandler([self](const VideoFrame& frame) {
            if (!self)
                return;
            self->m_image = frame.image;
            self->m_angleNames.updateVisibility(frame.time);
            // The black bars beside a picture that lands where the last one was are on screen already.
            const QRect picture = self->pictureRect();
            if (picture == self->m_paintedPicture && self->m_angleNames.textLayers().empty()
                && !self->m_image.hasAlphaChannel())
                self->update(picture);
            else
                self->update();
            emit self->imageChanged();
        });
        m_player->setStatusHandler([self](PlayerItem::Status) {
            if (self)
                self->statusChanged();
        });
        // The limit is in device pixels: a view of 800 × 450 at a ratio of 2 asks for at most 1600
        // × 900.
        m_player->setMaximumFrameSize(size() * devicePixelRatioF());
    }
    update();
}

void PlayerViewCustom::setPlaybackRate(float rate)
{
    m_playbackRate = rate;
    // A paused player is not started by a new rate; the rate is merely remembered for the next
    // play.
    if (!m_player || m_player->rate() != 0)
        applyPlaybackRate();
}

bool PlayerViewCustom::isAtEnd() const
{
    if (!m_player)
        return true;
    auto item = m_player->currentItem();
    // While the duration is unknown the item does not count as ended, so play does not rewind it.
    if (!item || !item->duration().isNumeric())
        return false;
    return m_player->currentTime() == item->duration();
}

void PlayerViewCustom::play()
{
    if (!isAtEnd()) {
        // Set before the preroll, so that an unfinished one leaves the play pending for
        // statusChanged.
        m_playWhenReady = true;
        if (m_playbackRate == 0)
            setPlaybackRate(1);
        applyPlaybackRate();
        return;
    }
    // At the end, play does nothing unless the preference allows rewinding.
    if (!Preferences::getBool(P::Playback::autoRewindVideo, true))
        return;
    if (m_playbackRate == 0)
        setPlaybackRate(1);
    QPointer<PlayerViewCustom> self(this);
    seekToSeconds(0, [self](bool) {
        // Checked again because the player, its status or the rate may have changed while the seek
        // ran.
        if (!self || !self->m_player || self->m_player->status() != PlayerItem::Status::ReadyToPlay
            || self->m_playbackRate <= 0)
            return;
        float rate = self->m_playbackRate;
        self->m_player->preroll(rate, [self, rate](bool finished) {
            if (finished && self && self->m_player)
                self->m_player->setRate(rate);
        });
    });
}

void PlayerViewCustom::applyPlaybackRate()
{
    if (m_player && m_player->status() == PlayerItem::Status::ReadyToPlay && m_playbackRate > 0) {
        float rate = m_playbackRate;
        m_player->setRate(0);
        QPointer<PlayerViewCustom> self(this);
        m_player->preroll(rate, [self, rate](bool finished) {
            // A preroll that does not finish leaves the play pending for the status change.
            if (!finished || !self || !self->m_player)
                return;
            self->m_playWhenReady = false;
            self->m_player->setRate(rate);
        });
        return;
    }
    // A rate of 0 or less, or an item that is not ready, goes to the player without a preroll, and
    // no play stays pending.
    m_playWhenReady = false;
    if (m_player)
        m_player->setRate(m_playbackRate);
}

int32_t PlayerViewCustom::seekTimescale() const
{
    auto item = m_player ? m_player->currentItem() : nullptr;
    if (!item)
        return 2500;
    // Makes seeks finer than one tick of the frame duration: a timescale of 25 gives 2500, which
    // is also the value used without an item.
    return 100 * item->frameDuration().timescale();
}

void PlayerViewCustom::seekToSeconds(double seconds, std::function<void(bool finished)> completion)
{
    // Without a player the completion is not called.
    if (!m_player)
        return;
    m_player->seek(MediaTime::fromSeconds(seconds, seekTimescale()), std::move(completion));
}

void PlayerViewCustom::pause()
{
    // A rate already held is kept: a second pause would otherwise store the 0 set by the first. A
    // player that was standing still stores nothing, so the end of the scrub does not start it.
    if (!m_canScrub || !m_player || m_oldRate || m_player->rate() == 0)
        return;
    m_oldRate = float(m_player->rate());
    m_player->setRate(0);
}

void PlayerViewCustom::resumePlayback()
{
    if (!m_canScrub || !m_player || !m_oldRate)
        return;
    if (m_player->status() != PlayerItem::Status::ReadyToPlay || *m_oldRate <= 0)
        return; // stays remembered
    float rate = *m_oldRate;
    m_player->setRate(0);
    QPointer<PlayerViewCustom> self(this);
    m_player->preroll(rate, [self, rate](bool finished) {
        if (!finished || !self || !self->m_player)
            return;
        self->m_player->setRate(rate);
        // The held rate is dropped only after a finished preroll; until then another call can try
        // again.
        self->m_oldRate.reset();
    });
}

void PlayerViewCustom::statusChanged()
{
    const PlayerItem::Status before = m_lastStatus;
    m_lastStatus = m_player ? m_player->status() : PlayerItem::Status::Unknown;
    // A load that fails is the loader's to report; a failure after playing is this view's.
    if (m_lastStatus == PlayerItem::Status::Failed && before == PlayerItem::Status::ReadyToPlay) {
        m_playWhenReady = false;
        auto item = m_player->currentItem();
        emit playbackFailed(item && item->error() ? item->error()->localizedDescription() : QString());
        return;
    }
    // A play asked for while the item loaded starts at the wanted rate, not at 1.
    if (m_player && m_player->status() == PlayerItem::Status::ReadyToPlay && m_playWhenReady) {
        m_playWhenReady = false;
        m_player->setRate(m_playbackRate > 0 ? m_playbackRate : 1);
    }
    updateAngleNameLayers();
}

void PlayerViewCustom::scrubSeek(double deltaSeconds, bool endsGesture)
{
    // Relies on the caller having checked the player. The delta is subtracted, so a positive
    // scroll moves back in time: 0.04 at 10.00 s gives 9.96 s.
    MediaTime target = m_player->currentTime() - MediaTime::fromSeconds(deltaSeconds, seekTimescale());
    QPointer<PlayerViewCustom> self(this);
    std::function<void(bool)> completion;
    // Only the last seek of a gesture resumes playback, and does so once the seek has completed,
    // so that it runs on from the new position.
    if (endsGesture)
        completion = [self](bool) {
            if (self)
                self->resumePlayback();
        };
    m_player->seek(MediaTime::fromSeconds(target.seconds(), seekTimescale()), std::move(completion));
}

void PlayerViewCustom::wheelEvent(QWheelEvent* event)
{
    scrollWheel(event);
}

void PlayerViewCustom::scrollWheel(QWheelEvent* event)
{
    event->accept();
    if (!m_canScrub || !m_player)
        return;
    // One notch reports 120 and so gives 4 points, which the division by 100 below turns into 0.04
    // s, one frame at 25 frames per second.
    double points
        = !event->pixelDelta().isNull() ? event->pixelDelta().y() : event->angleDelta().y() / 120.0 * pointsPerNotch;
    Qt::ScrollPhase phase = event->phase();
    // Without phases, the first event after a rest counts as the beginning.
    bool begins = phase == Qt::ScrollBegin || (phase == Qt::NoScrollPhase && !m_scrolling);
    bool ends = phase == Qt::ScrollEnd;
    if (begins && !m_oldRate)
        pause();
    if (phase == Qt::NoScrollPhase) {
        // No phases from this device: the gesture ends once the wheel rests.
        m_scrolling = true;
        m_scrollIdle.start();
    }
    scrubSeek(points / 100.0, ends);
}

QRect PlayerViewCustom::pictureRect() const
{
    if (m_image.isNull())
        return {};
    // A 1920 × 1080 picture in a 1000 × 600 view becomes 1000 × 562, placed at (0, 19).
    QSize fitted = m_image.size().scaled(size(), Qt::KeepAspectRatio);
    // A picture decoded at the view's size but for a pixel or two (even sides) is drawn as it is, not rescaled.
    const QSize shown = m_image.deviceIndependentSize().toSize();
    // A picture of 800 × 450 in a view of 801 × 451 would fit at 801 × 451; being within 2 pixels,
    // it keeps its own size and needs no scaling.
    if (shown.width() <= width() && shown.height() <= height() && fitted.width() - shown.width() <= 2
        && fitted.height() - shown.height() <= 2)
        fitted = shown;
    return QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
}

void PlayerViewCustom::setTitle(const QString& title, const QRect& box)
{
    m_title = QStaticText(title);
    // Plain text, so that markup characters in a title are drawn as they are.
    m_title.setTextFormat(Qt::PlainText);
    m_titleBox = box;
    layOutTitle();
}

void PlayerViewCustom::layOutTitle()
{
    // Laid out ahead of painting, for the current font, which is why a font change has to come
    // back here.
    m_title.prepare(QTransform(), font());
    // Left-aligned and centred in height: a box with its top at 10 and a height of 40 puts a
    // 20-high line at 20. The box's width does not limit the text.
    m_titlePosition
        = QPointF(m_titleBox.left(), m_titleBox.top() + (m_titleBox.height() - QFontMetricsF(font()).height()) / 2);
    update();
}

void PlayerViewCustom::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !m_title.text().isEmpty())
        layOutTitle();
}

void PlayerViewCustom::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect target = pictureRect();
    // Black only where the picture does not cover (or shows through).
    if (!target.contains(event->rect()) || m_image.hasAlphaChannel()) {
        // With no picture the target is empty, so the whole exposed region turns black.
        const QRegion bars = m_image.hasAlphaChannel() ? event->region() : event->region().subtracted(target);
        for (const QRect& bar : bars)
            painter.fillRect(bar, Qt::black);
    }
    // The frame handler compares the next picture's place with this one to decide whether the bars
    // can be left alone.
    m_paintedPicture = target;
    if (!m_image.isNull()) {
        // Smoothing is needed only when the picture is really scaled.
        if (target.size() != m_image.deviceIndependentSize().toSize())
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_image);
    }
    m_angleNames.paint(painter);
    if (!m_title.text().isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawStaticText(m_titlePosition, m_title);
    }
}

void PlayerViewCustom::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The frame limit and the places of the angle names both depend on the view's size.
    if (m_player)
        m_player->setMaximumFrameSize(size() * devicePixelRatioF());
    updateAngleNameLayers();
}
