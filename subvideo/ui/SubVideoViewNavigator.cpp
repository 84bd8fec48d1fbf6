// The navigator, the keys and the clicks of the sub-video view.
#include "subvideo/ui/SubVideoView.h"

#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoThumbnails.h"
#include "subvideo/ui/SubVideoNavigatorViewController.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

// Connects the view with its highlight navigator and turns keys and clicks into playback actions.
// setupNavigatorThumbnails gives the navigator two callbacks and the list of entries; a selected
// row comes back through selectNavigatorHighlight as a seek. Both callbacks hold the view weakly,
// so one that outlives it does nothing. Tab steps through the same m_highlights with playback
// paused around the jump, and the delegate is told each new position next to the seek itself.
void SubVideoView::setNavigator(SubVideoNavigatorViewController* navigator)
{
    m_navigator = navigator;
}

SubVideoNavigatorViewController* SubVideoView::navigator() const
{
    return m_navigator;
}

void SubVideoView::setupNavigatorThumbnails()
{
    if (m_tornDown)
        return;
    // Pictures are requested only when there are none and no request is running, so this can be
    // called again at no cost. Until both ready flags are set nothing starts, and
    // m_thumbnailsAwaitFirstPicture stays true to record that.
    if (m_thumbnails->isEmpty() && !m_thumbnails->isRunning() && !m_highlights.empty()) {
        auto item = m_player ? m_player->currentItem() : nullptr;
        m_thumbnailsAwaitFirstPicture = !(m_playerReadyToPlay && m_playerLayersReadyToPlay);
        // The rows ask again until their pictures are in.
        if (item && !m_thumbnailsAwaitFirstPicture)
            m_thumbnails->start(*item, SubVideoThumbnails::requestsFor(m_highlights));
    }
    if (!m_navigator)
        return;
    QPointer<SubVideoView> self(this);
    // The completion runs at once, inside the call: with the picture if it is in, otherwise with
    // nullopt.
    m_navigator->getThumbnail = [self](const std::shared_ptr<SubVideoHighlight>&, double seconds,
                                    const std::function<void(std::optional<QImage>)>& completion) {
        completion(self ? self->thumbnail(seconds) : std::nullopt);
    };
    m_navigator->onRowSelected = [self](const std::shared_ptr<SubVideoHighlight>& entry) {
        if (self)
            self->selectNavigatorHighlight(entry);
    };
    m_navigator->buildEntries(m_highlights);
    if (m_currentHighlight)
        m_navigator->selectRow(m_currentHighlight);
}

// Also empties the callbacks, since the navigator may live on after the cancel.
// setupNavigatorThumbnails installs them again.
void SubVideoView::cancelNavigatorThumbnails()
{
    m_thumbnails->cancel();
    if (m_navigator) {
        m_navigator->onRowSelected = {};
        m_navigator->getThumbnail = {};
    }
}

std::optional<QImage> SubVideoView::thumbnail(double seconds) const
{
    return m_thumbnails->image(seconds);
}

// The rate is kept in a member because applySpeedOfCurrentItem reads it as the rate to resume
// while the player itself stands at 0. A player at 1.5 goes to 0, seeks and returns to 1.5; a
// paused one saves 0 and stays paused.
void SubVideoView::selectNavigatorHighlight(const std::shared_ptr<SubVideoHighlight>& entry)
{
    if (!entry || m_tornDown)
        return;
    m_onPausedCallbackRate = m_player ? float(m_player->rate()) : 0;
    if (m_player)
        m_player->setRate(0);
    setPosition(entry->start());
    if (m_delegate)
        m_delegate->updatePosition(entry->start());
    if (m_onPausedCallbackRate > 0 && m_player)
        m_player->setRate(m_onPausedCallbackRate);
}

void SubVideoView::jumpToAdjacentHighlight(bool backwards)
{
    if (m_isResizing) {
        if (m_delegate)
            m_delegate->toggleActiveRangeHandle();
        return;
    }
    std::shared_ptr<SubVideoHighlight> target;
    if (backwards) {
        target = previousHighlight();
    } else {
        if (m_highlights.size() < 2 || !m_currentHighlight)
            return;
        // Found by start time, not by pointer. With starts 0, 8 and 20, the entry at 8 leads to
        // 20; from 20 there is no next entry and the call ends without wrapping round.
        const auto found = std::find_if(m_highlights.begin(), m_highlights.end(),
            [&](const auto& entry) { return entry->start() == m_currentHighlight->start(); });
        if (found == m_highlights.end() || found + 1 == m_highlights.end())
            return;
        target = *(found + 1);
    }
    if (!target)
        return;
    // A pause after a highlight sets this flag, and playerItemDidPlayToEnd returns early while it
    // is set. Jumping to another entry ends that state.
    m_ignoreNextPresentationSettings = false;
    setPosition(target->start());
    if (m_delegate)
        m_delegate->updatePosition(target->start());
}

// The rate has to be read before the pause, afterwards it is lost. A player that was already
// paused stays paused.
void SubVideoView::performWhilePaused(const std::function<void()>& work)
{
    const double rate = m_player ? m_player->rate() : 0;
    pausePlayer();
    work();
    if (rate > 0 && m_player)
        m_player->setRate(rate);
}

// Returns whether the key was used; false leaves it to the caller.
bool SubVideoView::handleNavigationKey(QKeyEvent* event)
{
    // A key pressed lets the position slider follow playback again.
    m_sliderSkipNextUpdate = 0;
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right:
        handleArrowKeyDown(event->key() == Qt::Key_Right, event->modifiers().testFlag(Qt::ShiftModifier));
        return true;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Qt usually reports Shift+Tab as Backtab, but Tab with the Shift modifier counts as well.
        const bool backwards = event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
        performWhilePaused([this, backwards] { jumpToAdjacentHighlight(backwards); });
        return true;
    }
    case Qt::Key_Space:
        togglePlayback();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        toggleMarkForRemoval();
        return true;
    default:
        return false;
    }
}

void SubVideoView::mousePressEvent(QMouseEvent* event)
{
    // While the drawing tool is on, a click on the picture is the tool's (one it passes on included).
    const bool drawing = m_drawingView && m_drawingView->isVisible() && m_drawingView->drawingTool()->isEnabled();
    if (event->button() == Qt::LeftButton && !drawing) {
        togglePlayback();
        m_mouseDownPosition = event->scenePosition().toPoint();
        m_dragStarted = false;
    }
    QWidget::mousePressEvent(event);
}

void SubVideoView::mouseReleaseEvent(QMouseEvent* event)
{
    m_mouseDownPosition.reset();
    QWidget::mouseReleaseEvent(event);
}

void SubVideoView::toggleMarkForRemoval()
{
    if (m_currentHighlight)
        setMarkForRemoval(!m_currentHighlight->markForRemoval);
}

// The signal goes out even when the mark already had this value.
void SubVideoView::setMarkForRemoval(bool marked)
{
    if (!m_currentHighlight)
        return;
    m_currentHighlight->markForRemoval = marked;
    emit markForRemovalChanged(marked);
}
