#include "subvideo/ui/SubVideoView.h"

#include "media/FrameStepping.h"
#include "media/Player.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "services/StillFrameTimeRange.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/ui/PlayerViewCustom.h"

#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <cmath>

namespace {

// A negative setting jumps as far; one that is not a number does not jump.
double subVideoArrowJumpSeconds()
{
    const double seconds = Preferences::getDouble(
        QString::fromLatin1(PreferenceIdentifier::Playback::videoFastForwardSeconds), 0);
    return std::isfinite(seconds) ? std::abs(seconds) : 0;
}

} // namespace

void SubVideoView::handleArrowKeyDown(bool forward, bool jump)
{
    // Held down, the key repeats: the first press of the burst tells.
    if (!m_videoWasPlayingBeforeKeyDown)
        m_videoWasPlayingBeforeKeyDown = !m_player || m_player->rate() != 0;
    pausePlayer();
    if (!m_player)
        return;
    const MediaTime now = m_player->currentTime();
    if (jump) {
        const double step = subVideoArrowJumpSeconds();
        const double target
            = forward ? std::min(now.seconds() + step, m_duration) : std::max(now.seconds() - step, 0.0);
        setPosition(target);
        if (m_delegate)
            m_delegate->updatePosition(target);
        return;
    }
    // A still frame holds one picture for its whole range: stepping would not move, a frame's time does. So
    // does a picture this view draws itself: the player's own step starts from the frame its view showed last.
    bool byFrameTime = m_didSetupDisplayLink;
    if (m_currentHighlight && !byFrameTime) {
        const double offset = now.seconds() - m_currentHighlight->start();
        for (const auto& still : m_currentHighlight->stillFramesInCurrentAngle()) {
            const double from = still->start.seconds();
            byFrameTime = byFrameTime || (from <= offset && offset <= from + still->durationSeconds());
        }
    }
    if (byFrameTime) {
        const MediaTime frame = frameDuration();
        const MediaTime target = forward ? now + frame : now - frame;
        QPointer<SubVideoView> self(this);
        seekExactly(*m_player, target < MediaTime::zero() ? MediaTime::zero() : target, [self] {
            // Paused, the frame sought goes on screen now.
            if (self && !self->m_tornDown)
                self->refreshCustomVideoLayer();
        });
        return;
    }
    if (forward)
        m_player->stepForward();
    else
        m_player->stepBackward();
}

bool SubVideoView::handleKeyUp(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Left && event->key() != Qt::Key_Right)
        return false;
    // The releases between a held key's repeats end nothing.
    if (event->isAutoRepeat() || !m_videoWasPlayingBeforeKeyDown)
        return true;
    m_videoWasPlayingBeforeKeyDown = false;
    m_subVideoPlayer->play();
    if (m_delegate)
        m_delegate->updatePlayPauseButton(true);
    return true;
}
