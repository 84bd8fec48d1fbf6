/*
 * Carries out seeks, play and pause for the view and shows the progress of a tracking run. Seeks
 * are asynchronous and counted, and a layout change asked for meanwhile starts once the count is
 * back at zero. While a tracking run is set, the play button cancels it instead of starting
 * playback.
 */
#include "subvideo/ui/SubVideoView.h"

#include "drawing/DrawingToolObjectTracking.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "platform/Dispatch.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/ui/PlayerViewCustom.h"

#include <QPointer>
#include <QProgressBar>

#include <cmath>

MediaTime SubVideoView::seekTarget(double seconds) const
{
    auto item = m_player ? m_player->currentItem() : nullptr;
    // A hundred steps per unit of the frame timescale place a target well inside a frame: 25 gives
    // 2500, or steps of 0.0004 s.
    const std::int32_t timescale = item ? 100 * item->frameDuration().timescale() : 2500;
    return MediaTime::fromSeconds(seconds, timescale);
}

void SubVideoView::seek(double seconds, std::function<void(bool finished)> completion)
{
    // Without a player the completion is not called.
    if (!m_player)
        return;
    ++m_seeksInFlight;
    // updateTime judges from here whether playback ran on out of an entry, so a seek must move it
    // too.
    m_playedFrom = seconds;
    QPointer<SubVideoView> self(this);
    const int generation = m_playerGeneration;
    m_player->seek(seekTarget(seconds), [self, generation, completion = std::move(completion)](bool finished) {
        // An answer belonging to an earlier generation must not lower the count of the present
        // one.
        if (self && self->m_playerGeneration == generation && self->m_seeksInFlight > 0)
            --self->m_seeksInFlight;
        // Paused, the frame sought goes on screen now, not at the display link's next start.
        if (finished && self && !self->m_tornDown && self->m_player && self->m_player->rate() == 0)
            self->refreshCustomVideoLayer();
        if (completion)
            completion(finished);
        // A layout asked for while seeking follows the last seek.
        if (self && !self->m_tornDown && self->m_seeksInFlight == 0 && self->m_layoutAfterSeek)
            self->switchToLayout(std::exchange(self->m_layoutAfterSeek, nullptr));
    });
}

void SubVideoView::seekInHighlight(double offset)
{
    if (!m_currentHighlight)
        return;
    seek(m_currentHighlight->start() + offset);
    QPointer<SubVideoView> self(this);
    runOnMain([self, offset] {
        if (self)
            self->setTrackingProgress(offset);
    });
}

void SubVideoView::togglePlayback()
{
    if (m_drawingToolObjectTracking) {
        // The flag goes up before the view drops its pointer, as the run may be held elsewhere
        // too.
        m_drawingToolObjectTracking->cancelRequested = true;
        m_drawingToolObjectTracking.reset();
        return;
    }
    if (m_player && m_player->rate() > 0) {
        pausePlayer();
        return;
    }
    m_subVideoPlayer->play();
    if (m_delegate)
        m_delegate->updatePlayPauseButton(true);
}

void SubVideoView::pausePlayer()
{
    m_subVideoPlayer->setPlayWhenReady(false);
    if (m_player)
        m_player->pause();
    if (m_delegate)
        m_delegate->updatePlayPauseButton(false);
}

void SubVideoView::setTrackingProgress(double value)
{
    // The bar counts in thousandths: 0.256 becomes 256.
    m_trackingProgress->setValue(int(std::lround(value * 1000)));
}

void SubVideoView::setDrawingToolObjectTracking(std::shared_ptr<DrawingToolObjectTracking> job)
{
    m_drawingToolObjectTracking = std::move(job);
}
