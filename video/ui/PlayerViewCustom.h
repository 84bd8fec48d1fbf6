#pragma once

#include "media/MediaTime.h"
#include "media/PlayerItem.h"
#include "video/ui/AngleNameLayers.h"

#include <QImage>
#include <QStaticText>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class Player;
class QWheelEvent;

// The surface that shows a player's pictures (aspect-fit on black) and adds a transport of its own: a wanted
// playback rate applied once the player has prerolled, a pending play that starts when the item becomes
// ready (at the wanted rate), a rewind to the start when play is asked for at the end, frame-exact seeks in
// seconds, and scrubbing with the scroll wheel, which pauses while the gesture runs and resumes at the old
// rate when it ends. Never takes keyboard focus, so keys stay with the pane around it. Main thread only.
class PlayerViewCustom : public QWidget {
    Q_OBJECT
public:
    explicit PlayerViewCustom(QWidget* parent = nullptr);
    ~PlayerViewCustom() override;

    Player* player() const { return m_player.get(); }
    // Replaces the player (and its observers); the view keeps it alive.
    void setPlayer(std::shared_ptr<Player> player);

    float playbackRate() const { return m_playbackRate; }
    // Also applies the rate at once unless the player is paused.
    void setPlaybackRate(float rate);
    bool playWhenReady() const { return m_playWhenReady; }
    void setPlayWhenReady(bool pending) { m_playWhenReady = pending; }
    bool canScrub() const { return m_canScrub; }
    void setCanScrub(bool canScrub) { m_canScrub = canScrub; }
    std::optional<float> oldRate() const { return m_oldRate; }

    void play();
    void applyPlaybackRate();
    // An exact seek at 100 x the timescale of the item's frame duration.
    void seekToSeconds(double seconds, std::function<void(bool finished)> completion = {});
    // The start and end of a scrub (scroll wheel, timeline ruler, time sliders).
    void pause();
    void resumePlayback();
    // The wheel's scrub, also for wheels over other views that stand for this one.
    void scrollWheel(QWheelEvent* event);

    // The picture last shown; null before the first.
    const QImage& currentImage() const { return m_image; }
    // The time scale every seek of this view uses for the current item.
    int32_t seekTimescale() const;

    // The angle names over the picture ("showAngleNameOnVideo"); rebuilt on the item's status changes, the
    // setting's toggle and resizes. A view whose owner labels the angles itself shows none.
    void updateAngleNameLayers();
    const AngleNameLayers& angleNameLayers() const { return m_angleNames; }
    void setShowsAngleNames(bool shows);
    // A title over the view, left and vertically centred in `box` (white, the view's font); laid out once.
    void setTitle(const QString& title, const QRect& box);

    // The idle time that ends a scroll gesture on devices that report no phases.
    static constexpr int scrollIdleMs = 300;

signals:
    void imageChanged();
    // The item that played can no longer be read (its file was removed or replaced); the error's text.
    void playbackFailed(const QString& error);

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void statusChanged();
    // Where the picture is drawn: aspect-fit and centred; empty without one.
    QRect pictureRect() const;
    void layOutTitle();
    void scrubSeek(double deltaSeconds, bool endsGesture);
    bool isAtEnd() const;

    std::shared_ptr<Player> m_player;
    PlayerItem::Status m_lastStatus = PlayerItem::Status::Unknown;
    QImage m_image;
    float m_playbackRate = 1;
    bool m_playWhenReady = false;
    bool m_canScrub = true;
    std::optional<float> m_oldRate;
    QTimer m_scrollIdle;
    bool m_scrolling = false;
    AngleNameLayers m_angleNames;
    bool m_showsAngleNames = true;
    QStaticText m_title;
    QRect m_titleBox;
    QPointF m_titlePosition;
    // Where the last paint put the picture: a new picture in the same place repaints only that place.
    QRect m_paintedPicture;
};
