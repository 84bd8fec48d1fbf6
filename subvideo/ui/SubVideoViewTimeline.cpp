// A sub-video view's time line of entries: laying them out, following the play head, moving to a position and
// changing the current entry.
#include "subvideo/ui/SubVideoView.h"

#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "playlist/PlaylistHighlight.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SampleBufferDisplayLayer.h"
#include "subvideo/ui/SubVideoNavigatorViewController.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/ui/PlayerViewCustom.h"
#include "video/ui/PresentationMode.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

// The player's item puts the entries end to end, so they do so here too; a boundary belongs to the entry it
// opens, as its first frame is on screen there. The tolerance takes up the rounding of the item's times.
constexpr double boundaryToleranceSeconds = 1e-4;

// Whether composition time `t` lies in entry `index`: from its start up to the next one's, the last to its end.
bool entryContains(const SubVideoView::Entries& entries, size_t index, double t)
{
    // Both bounds are shifted back by the tolerance, so neighbours neither overlap nor leave a gap
    // as long as each entry starts where the one before ends. With entries 0 to 5 and 5 to 9, t =
    // 4.99995 already belongs to the second, as 4.99995 is not below 4.9999. The last entry has no
    // neighbour and takes in its own end, so the final frame still has an entry.
    const SubVideoHighlight& entry = *entries[index];
    const double end = entry.start() + entry.playbackDuration();
    if (index + 1 == entries.size())
        return entry.start() - boundaryToleranceSeconds <= t && t <= end + boundaryToleranceSeconds;
    return entry.start() - boundaryToleranceSeconds <= t && t < end - boundaryToleranceSeconds;
}

} // namespace

// --- the timeline of the entries

std::vector<double> SubVideoView::layOut(const Entries& entries)
{
    // Writes each entry's start as a side effect and returns one value more than there are
    // entries, the last being the total length: durations 4 and 6 give 0, 4, 10. An empty list
    // gives just 0.
    std::vector<double> starts { 0 };
    double running = 0;
    for (const auto& entry : entries) {
        entry->setStart(running);
        running += entry->playbackDuration();
        starts.push_back(running);
    }
    return starts;
}

void SubVideoView::setHighlights(const Entries& entries, std::shared_ptr<PlayerItem> playerItem)
{
    // An empty list changes nothing: the former entries and item stay in place.
    if (entries.empty())
        return;
    m_highlights.clear();
    // A lone entry with both resize margins opens the trimming mode. Times there count from the
    // earliest allowed start, and updateTime returns at once, so no entry is followed.
    if (entries.size() == 1 && entries.front()->resizeStart && entries.front()->resizeEnd) {
        const auto& entry = entries.front();
        m_isResizing = true;
        m_highlights = entries;
        const HighlightProtocol& wrapped = *entry->highlight();
        const double clampedStart = std::max(0.0, wrapped.start());
        const double end = wrapped.end();
        // For a clip from 10 to 20 with margins 3 and 5, the slider spans 7 to 25. A trim of 0.2
        // to 0.8 puts the handles at 12 and 18, and the position below becomes 12 - 7 = 5, counted
        // from the start of the widened range.
        const double minimum = clampedStart - *entry->resizeStart;
        const double maximum = end + *entry->resizeEnd;
        double rangeStart = clampedStart;
        double rangeEnd = end;
        const auto* item = dynamic_cast<const PlaylistHighlight*>(&wrapped);
        if (item && item->standaloneAngles && item->playlistDocument()) {
            rangeStart = clampedStart + (end - wrapped.start()) * item->trimmed.start;
            rangeEnd = clampedStart + (end - wrapped.start()) * item->trimmed.end;
        }
        if (m_delegate)
            m_delegate->setResizeRange(minimum, maximum, rangeStart, rangeEnd);
        if (m_drawingView)
            m_drawingView->hide();
        loadPlayerItem(std::move(playerItem), std::vector<double> { 0 });
        setPosition(rangeStart - minimum);
        return;
    }
    m_highlights = entries;
    // All entries share the one drawing tool; without a drawing view the null pointer also clears
    // a tool set earlier.
    const std::shared_ptr<DrawingTool> tool = m_drawingView ? m_drawingView->drawingTool() : nullptr;
    for (const auto& entry : m_highlights)
        entry->drawingTool = tool;
    // layOut has to run for every new list, as updateTime, setPosition and previousHighlight all
    // work from the starts it writes.
    loadPlayerItem(std::move(playerItem), layOut(m_highlights));
    updateOverlays(m_currentHighlight);
}

MediaTime SubVideoView::frameDuration() const
{
    auto item = m_player ? m_player->currentItem() : nullptr;
    // Without an item, 25 frames a second is assumed, so callers get a usable step of 0.04 s.
    return item ? item->frameDuration() : MediaTime(1, 25);
}

void SubVideoView::updateTime(double seconds, bool fromPlayer)
{
    if (m_isResizing || !m_player)
        return;
    m_customVideoLayer->flush();
    // The player's own clock replaces the argument when fromPlayer is set.
    const double time = fromPlayer ? m_player->currentTime().seconds() : seconds;
    const bool playing = m_player->rate() > 0;
    const double frame = frameDuration().seconds();
    // Two frames ahead, the entry's end step can run before the next entry's picture shows. At 25
    // frames a second a tick at 4.93 looks at 5.01, past a boundary at 5.
    const double lookAhead = time + 2 * frame;
    // A tick comes as late as the main thread is busy: playback that ran on from the entry before (from the last
    // tick or seek there, with no seek since) gives that entry its end step however far past the boundary it
    // landed.
    const double playedFrom = m_playedFrom;
    // The old value was copied above because the test for running on needs the time before this
    // tick.
    if (m_followingPlayback && playing)
        m_playedFrom = time;
    for (size_t i = 0; i < m_highlights.size(); ++i) {
        const auto& entry = m_highlights[i];
        if (entryContains(m_highlights, i, time) && entry != m_currentHighlight) {
            // Only a periodic tick during playback can count as running on; a jump through
            // setPosition from outside a tick cannot. With entries 0 to 5 and 5 to 9, a last tick
            // at 4.8 and this one at 5.3 qualify, since 4.8 lies in the first entry and before the
            // second's start.
            const bool ranOn = m_followingPlayback && playing && !m_ignoreNextPresentationSettings && m_currentHighlight
                && i > 0 && m_highlights[i - 1] == m_currentHighlight && playedFrom >= m_currentHighlight->start()
                && playedFrom < entry->start() && playedFrom <= time;
            if (ranOn && applyEntryEnd()) {
                // Playback stopped past the boundary, so go back to the last frame of the entry
                // just played: start 0, length 5 and frame 0.04 give 4.96. The maximum keeps an
                // entry shorter than a frame from landing before its own start. The rate is 0
                // here, so the nested updateTime does not run the end step again.
                if (m_player->rate() == 0 && m_ignoreNextPresentationSettings)
                    setPosition(std::max(m_currentHighlight->start(),
                        m_currentHighlight->start() + m_currentHighlight->playbackDuration() - frame));
                return;
            }
            setCurrentHighlight(entry);
            break;
        }
        // While m_ignoreNextPresentationSettings is set, neither this branch nor the one above
        // runs the end step; setCurrentHighlight clears it for the next entry. If applyEntryEnd
        // returns false, playback simply goes on over the boundary.
        if (playing && !m_ignoreNextPresentationSettings && entry != m_currentHighlight
            && entryContains(m_highlights, i, lookAhead) && applyEntryEnd())
            return;
    }
    // The current entry may be left over from an earlier list, so it must be found in this one and
    // contain the time before the drawing is refreshed. The tool's time counts from the entry's
    // start: 7 in an entry starting at 5 is 2.
    const auto& current = m_currentHighlight;
    const auto at = std::find(m_highlights.begin(), m_highlights.end(), current);
    if (current && at != m_highlights.end() && entryContains(m_highlights, size_t(at - m_highlights.begin()), time)
        && m_drawingView && m_drawingView->isVisible()) {
        auto tool = m_drawingView->drawingTool();
        tool->currentTime = time - current->start();
        tool->refreshBackground();
        m_drawingView->update();
    }
}

void SubVideoView::setPosition(double seconds)
{
    // Makes the next periodic tick pass without effect. updateTime comes before the seek, so the
    // still frames examined below are those of the entry at the target.
    m_sliderSkipNextUpdate = 1;
    updateTime(seconds, false);
    if (!m_currentHighlight) {
        seek(seconds);
        return;
    }
    // A still's start does not count the pauses before it, so shift adds up their lengths; the
    // stills must come in order of time. With stills at 2 for 3 s and at 4 for 1 s, the second
    // fills 7 to 8, and 7.5 falls in it. At exactly 7 or 8 a plain seek is enough.
    const double relative = seconds - m_currentHighlight->start();
    double shift = 0;
    for (const auto& still : m_currentHighlight->stillFrames()) {
        const double stillStart = still->start.seconds();
        const double stillDuration = still->durationSeconds();
        if (relative > stillStart + shift && relative < stillStart + stillDuration + shift) {
            if (still->image()) {
                seek(seconds);
                return;
            }
            // The still's picture comes from the frame before it: show that first, then the pause.
            m_sliderSkipNextUpdate = 2;
            const double before = m_player ? 2 * frameDuration().seconds() : 0.1;
            QPointer<SubVideoView> self(this);
            seek(m_currentHighlight->start() + stillStart + shift - before, [self, seconds](bool) {
                if (!self)
                    return;
                // Ticks during the first seek may have used up the count, so it is set again for
                // the second.
                self->m_sliderSkipNextUpdate = 2;
                self->seek(seconds);
            });
            return;
        }
        shift += stillDuration;
    }
    seek(seconds);
}

std::shared_ptr<SubVideoHighlight> SubVideoView::previousHighlight() const
{
    if (m_highlights.empty())
        return nullptr;
    if (!m_currentHighlight)
        return m_highlights.front();
    if (m_highlights.size() == 1)
        return m_currentHighlight;
    const double now = m_player ? m_player->currentTime().seconds() : 0;
    // More than a second into an entry, going back means its own beginning: for a start at 5, 6.5
    // gives the current entry and 5.5 the one before. The first entry has none before it and gives
    // itself.
    if (now > m_currentHighlight->start() + 1)
        return m_currentHighlight;
    for (size_t i = 0; i < m_highlights.size(); ++i) {
        // The match is by start time, not by pointer; null comes back if no entry in the list
        // starts there.
        if (m_highlights[i]->start() == m_currentHighlight->start())
            return i == 0 ? m_highlights.front() : m_highlights[i - 1];
    }
    return nullptr;
}

void SubVideoView::setCurrentHighlight(const std::shared_ptr<SubVideoHighlight>& entry)
{
    if (entry == m_currentHighlight)
        return;
    // Entry-bound state is reset before anyone hears of the change. A null entry is allowed and
    // leaves no current one.
    m_highlightPlaybackCount = 0;
    m_ignoreNextPresentationSettings = false;
    m_currentHighlight = entry;
    propagateCurrentHighlight();
    if (m_navigator)
        m_navigator->selectRow(entry);
    emit markForRemovalChanged(entry && entry->markForRemoval);
    if (const auto* item = entry ? dynamic_cast<const PlaylistHighlight*>(entry->highlight().get()) : nullptr)
        applySpeedOfCurrentItem(*item);
    // The rest waits for the event loop, outside the updateTime loop that may have led here. The
    // view can be gone or torn down by then, hence the guard, and the captured pointer keeps the
    // entry alive even if the list was replaced.
    QPointer<SubVideoView> self(this);
    QTimer::singleShot(0, this, [self, entry] {
        if (!self || self->m_tornDown)
            return;
        self->applyPauseAfterHighlight();
        self->applyPresentationPlaybackMode();
        self->applyPresentationSpeed();
        self->refreshOverlays(entry);
        self->updateControlsForHighlight(entry);
        if (self->m_presented)
            PresentationMode::shared().renderOverlays(self->presentedAnimatedDrawing());
    });
}

void SubVideoView::propagateCurrentHighlight()
{
    if (m_drawingView)
        m_drawingView->drawingTool()->setCurrentHighlight(m_currentHighlight);
}

void SubVideoView::updateControlsForHighlight(const std::shared_ptr<SubVideoHighlight>& entry)
{
    std::shared_ptr<AngleLayout> layout = entry ? entry->angleLayout() : nullptr;
    if (m_delegate && entry) {
        auto layouts = entry->angleLayouts();
        m_delegate->updateLayoutMenu(layouts ? layouts->items : std::vector<std::shared_ptr<AngleLayout>> {}, layout);
    }
    if (!m_drawingView)
        return;
    // This call can come late, so the drawing area follows the entry that is current now, while
    // the menu above was filled from the entry passed in.
    layout = m_currentHighlight ? m_currentHighlight->angleLayout() : nullptr;
    m_drawingView->setVideoSize(layout ? QSizeF(layout->renderSize()) : QSizeF());
    m_drawingView->updateVideoRectAsync();
}

void SubVideoView::periodicTimeUpdate(const MediaTime& time)
{
    if (m_statusCallback)
        return; // a rebuilt item is on its way
    if (m_endingEntry)
        return; // the pause of an entry's end step reports the time it leaves
    // Each skipped tick takes one off the count, so a value of 2 drops two ticks. The flag is up
    // only around updateTime, which is how that method tells played time from a jump.
    if (m_sliderSkipNextUpdate < 1) {
        m_followingPlayback = true;
        updateTime(time.seconds(), false);
        m_followingPlayback = false;
        if (m_delegate)
            m_delegate->updatePosition(time.seconds());
    } else {
        --m_sliderSkipNextUpdate;
    }
}

void SubVideoView::statusDidChange(int status)
{
    if (!m_playerReadyToPlay && PlayerItem::Status(status) == PlayerItem::Status::ReadyToPlay)
        setPlayerReadyToPlay(true);
    // The callback is taken out before it runs, so it runs once, may install a successor, and no
    // longer holds back periodicTimeUpdate.
    if (auto callback = std::exchange(m_statusCallback, {}))
        callback();
}
