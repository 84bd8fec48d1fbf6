/*
 * Previews one angle through a single view that is handed the player of whichever video covers the
 * requested project time. Seeking and playing take the same path: find the covering player, pause
 * all the others, attach it to the view, then seek or start it. The attached player is remembered,
 * so repeated calls within one video leave the view alone.
 */
#include "video/ui/AnglePlayer.h"

#include "media/MediaTime.h"
#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/AngleVideoPlayer.h"
#include "video/ui/PlayerViewCustom.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int seekTimescale = 600000;
// The angle's number, top left.
const QRect titleBox(5, 0, 100, 20);
}

AnglePlayer::AnglePlayer(const std::shared_ptr<Angle>& angle, const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_angle(angle)
    , m_view(new PlayerViewCustom(this))
    , m_title(new QLabel(title, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    m_view->setCanScrub(false);
    m_view->setMinimumSize(160, 90);
    // The preview draws the number over its pictures itself (a label over it would be painted again with every
    // picture); the label shows it where no video covers the time and the preview is hidden.
    m_view->setTitle(title, titleBox);
    m_title->setGeometry(titleBox);
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_title->raise();
    m_title->hide();
    // The videos are read once, here; without an angle there are no players and every time counts
    // as a gap.
    if (angle) {
        for (const auto& video : angle->videos())
            m_players.push_back(std::make_unique<AngleVideoPlayer>(video));
    }
}

AnglePlayer::~AnglePlayer()
{
    // Members are destroyed before the QWidget base deletes its children, so the view outlives
    // m_players and has to let go of its player first.
    m_view->setPlayer(nullptr);
    for (const auto& player : m_players)
        player->player().pause();
}

AngleVideoPlayer* AnglePlayer::coveringPlayer(double time) const
{
    // With videos at 0–10 and 10–20, time 10 returns whichever comes first in m_players, which
    // keeps the order of the angle's videos.
    for (const auto& player : m_players) {
        auto video = player->video();
        if (video && video->start <= time && time <= video->end())
            return player.get();
    }
    return nullptr;
}

void AnglePlayer::attach(AngleVideoPlayer* player)
{
    if (player == m_shown)
        return;
    m_shown = player;
    m_view->setPlayer(player ? player->sharedPlayer() : nullptr);
    m_view->setVisible(player != nullptr);
    m_title->setVisible(player == nullptr);
    update();
}

void AnglePlayer::show(double time, std::function<void()> done)
{
    AngleVideoPlayer* covering = coveringPlayer(time);
    // Without a covering player the comparison holds for every player, so moving into a gap pauses
    // them all.
    for (const auto& player : m_players) {
        if (player.get() != covering)
            player->player().pause();
    }
    attach(covering);
    // In a gap `done` runs before show() returns; otherwise the seek's callback runs it, whatever
    // its result. Callers must cope with both.
    if (!covering) {
        if (done)
            done();
        return;
    }
    covering->seekToTime(MediaTime::fromSeconds(time, seekTimescale), [done = std::move(done)](bool) {
        if (done)
            done();
    });
}

void AnglePlayer::setDecodingAheadHeld(bool held)
{
    for (const auto& player : m_players)
        player->setDecodingAheadHeld(held);
}

void AnglePlayer::play(double time, double rate)
{
    AngleVideoPlayer* covering = coveringPlayer(time);
    for (const auto& player : m_players) {
        if (player.get() != covering)
            player->player().pause();
    }
    attach(covering);
    // `time` counts only when the rate changes: a player already running at rate 1 ignores
    // play(12, 1), so repeated calls do not restart it, while play(12, 2) sets the new rate from
    // 12 s.
    if (covering && covering->player().rate() != rate)
        covering->setRate(rate, MediaTime::fromSeconds(time, seekTimescale));
}

void AnglePlayer::pause()
{
    for (const auto& player : m_players)
        player->player().pause();
}

void AnglePlayer::setVolume(float volume)
{
    for (const auto& player : m_players)
        player->player().setVolume(volume);
}
