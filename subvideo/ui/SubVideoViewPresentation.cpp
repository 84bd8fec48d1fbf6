// A sub-video view's presentation settings of playlist items (repeat, pause after, speed) and its layout switching.
#include "subvideo/ui/SubVideoView.h"

#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"
#include "export/AngleLayoutPlayerItem.h"
#include "media/Player.h"
#include "media/PlayerItem.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "playlist/PlaylistHighlight.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/SubVideoPresentation.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/ui/PlayerViewCustom.h"

#include <QPointer>
#include <QScopedValueRollback>

#include <cmath>

namespace {

using P = PreferenceIdentifier;

// One null check covers both a missing entry and an entry that wraps no playlist item. The pointer
// is not const because the setters below edit the item in place.
PlaylistHighlight* playlistItemOf(const std::shared_ptr<SubVideoHighlight>& entry)
{
    return entry ? dynamic_cast<PlaylistHighlight*>(entry->highlight().get()) : nullptr;
}

// The outline shows the settings of its items: it redraws and saves the edited one.
void announceEdit(const PlaylistHighlight& item)
{
    NotificationCenter::defaultCenter().post(QString::fromLatin1(NotificationName::updateAndSavePlaylist), &item);
}

} // namespace

// --- presentation settings

bool SubVideoView::applyEntryEnd()
{
    // Returns true when the end was dealt with here, by a repeat or a pause, and false when
    // playback simply runs on. Entries that are not playlist items always run on.
    const PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    if (!item || !m_player)
        return false;
    // Pausing reports the time at once; past the boundary (a late tick) that report would move the view on to the
    // next entry in the middle of this one's step.
    const QScopedValueRollback ending(m_endingEntry, true);
    switch (SubVideoPresentation::atEntryEnd(*item, m_highlightPlaybackCount)) {
    case SubVideoPresentation::EntryEnd::playOn:
        return false;
    case SubVideoPresentation::EntryEnd::repeat:
        pausePlayer();
        setPosition(m_currentHighlight->start());
        m_subVideoPlayer->play();
        if (m_delegate)
            m_delegate->updatePlayPauseButton(true);
        // Counts the repeats already started; atEntryEnd uses it to decide whether another one
        // follows.
        ++m_highlightPlaybackCount;
        return true;
    case SubVideoPresentation::EntryEnd::pause:
        pausePlayer();
        // While this is set playerItemDidPlayToEnd returns early, so a pause at the end of the
        // last entry is not followed by a repeat.
        m_ignoreNextPresentationSettings = true;
        return true;
    }
    return false;
}

// Handles the end of the whole composition, and of the playback modes only repeating matters here.
// Play is called from the seek's completion, so it starts at the entry's beginning and not at the
// old end. The repeat is counted at once, without waiting for the seek.
void SubVideoView::playerItemDidPlayToEnd()
{
    if (m_tornDown || m_ignoreNextPresentationSettings || !m_player)
        return;
    const PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    if (!item || !SubVideoPresentation::repeats(item->presentationPlaybackMode, m_highlightPlaybackCount))
        return;
    // The last entry starts again; nothing ever seeks past the composition's end.
    QPointer<SubVideoView> self(this);
    seek(m_currentHighlight->start(), [self](bool) {
        if (!self || self->m_tornDown)
            return;
        self->m_subVideoPlayer->play();
        if (self->m_delegate)
            self->m_delegate->updatePlayPauseButton(true);
    });
    ++m_highlightPlaybackCount;
}

// Changes the speed without starting a paused player. Playing at 1 with an item speed of 2: resume
// is 1, the player stops, the view takes 2, and after the preroll the player runs at 2. When
// paused, resume is 0 and the method ends once the view has the new rate.
void SubVideoView::applySpeedOfCurrentItem(const PlaylistHighlight& item)
{
    const float speed = SubVideoPresentation::playableSpeed(item);
    if (m_player && m_player->rate() == double(speed))
        return;
    // The kept rate comes first, because selectNavigatorHighlight has already set the player to 0
    // when its seek leads here. The value only decides whether to play on; the speed itself comes
    // from the item.
    const double resume = m_onPausedCallbackRate != 0 ? m_onPausedCallbackRate : (m_player ? m_player->rate() : 0);
    if (m_player)
        m_player->setRate(0);
    // Paused now: the view only keeps the rate, and the next play starts at it.
    m_subVideoPlayer->setPlaybackRate(speed);
    if (!m_player || resume <= 0)
        return;
    // An item that is not ready gets the rate directly, without a preroll.
    if (m_player->status() != PlayerItem::Status::ReadyToPlay) {
        m_player->setRate(speed);
        return;
    }
    QPointer<SubVideoView> self(this);
    m_player->preroll(speed, [self, speed](bool) {
        if (!self || !self->m_player || self->m_tornDown)
            return;
        self->m_player->setRate(speed);
        // Cleared so that a later speed change goes by the player's own rate again.
        self->m_onPausedCallbackRate = 0;
    });
}

// The first argument tells the button whether there is a playlist item to set at all; without one
// the state is off.
void SubVideoView::applyPauseAfterHighlight()
{
    if (!m_delegate)
        return;
    const PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    m_delegate->updatePauseAfterButton(item != nullptr, item && item->presentationPauseAfterHighlight);
}

// A playlist item starts its repeats from zero. This also runs after cyclePlaybackMode, so
// choosing another mode restarts the count; for other entries the count is left alone.
void SubVideoView::applyPresentationPlaybackMode()
{
    const PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    if (item)
        m_highlightPlaybackCount = 0;
    if (m_delegate)
        m_delegate->updatePlaybackModeButton(
            item != nullptr, item ? item->presentationPlaybackMode : PlaylistHighlightPlaybackMode::Normal);
}

// A playlist item shows its own speed, any other entry the stored preference, or 1 when none is
// stored.
void SubVideoView::applyPresentationSpeed()
{
    if (!m_delegate)
        return;
    const PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    m_delegate->showPlaybackRate(item ? SubVideoPresentation::playableSpeed(*item)
                                      : Preferences::getFloat(P::Playback::Sub::playbackRateSubVideo, 1.0f));
}

// The item is changed first and the button is then set from it. The refresh also runs without an
// item, which puts a button that was just clicked back to its off state.
void SubVideoView::togglePauseAfterHighlight()
{
    PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    if (item) {
        item->presentationPauseAfterHighlight = !item->presentationPauseAfterHighlight;
        announceEdit(*item);
    }
    applyPauseAfterHighlight();
}

void SubVideoView::cyclePlaybackMode()
{
    PlaylistHighlight* item = playlistItemOf(m_currentHighlight);
    if (item) {
        item->presentationPlaybackMode = SubVideoPresentation::nextPlaybackMode(item->presentationPlaybackMode);
        announceEdit(*item);
    }
    applyPresentationPlaybackMode();
}

// A title that cannot be read as a rate counts as 1. The rate goes into the preference in every
// case, and into the current playlist item as well, which keeps its own speed from then on.
void SubVideoView::setPlaybackRate(const QString& title)
{
    const float rate = SubVideoPresentation::rateFromTitle(title).value_or(1.0f);
    Preferences::set(P::Playback::Sub::playbackRateSubVideo, rate);
    if (m_subVideoPlayer->playbackRate() != rate)
        m_subVideoPlayer->setPlaybackRate(rate); // a paused player starts at it when played
    if (PlaylistHighlight* item = playlistItemOf(m_currentHighlight)) {
        item->presentationSpeed = rate;
        announceEdit(*item);
    }
}

// The preference is stored even when there is no player yet.
void SubVideoView::setVolume(float volume)
{
    Preferences::set(P::Playback::Sub::volumeSubVideo, volume);
    if (m_player)
        m_player->setVolume(volume);
}

// --- layout switching

void SubVideoView::switchToNextAngle()
{
    if (!m_currentHighlight)
        return;
    auto layouts = m_currentHighlight->angleLayouts();
    if (!layouts)
        return;
    auto next = SubVideoPresentation::nextLayout(layouts->items, m_currentHighlight->angleLayout());
    if (!next)
        return;
    // The menu below shows the next layout straight away, even when switchToLayout has only noted
    // it until a running seek is done.
    switchToLayout(next);
    if (m_delegate)
        m_delegate->updateLayoutMenu(layouts->items, next);
}

void SubVideoView::selectAngleLayout(const QUuid& uuid)
{
    if (!m_currentHighlight)
        return;
    auto layouts = m_currentHighlight->angleLayouts();
    auto current = m_currentHighlight->angleLayout();
    if (current && layouts) {
        for (const auto& layout : layouts->items) {
            if (layout && layout->uuid == uuid) {
                // Choosing the layout already shown does nothing, so the composition is not
                // rebuilt for it.
                if (layout->uuid != current->uuid)
                    switchToLayout(layout);
                return;
            }
        }
    }
    // Unknown: the menu shows the entry's layout again.
    if (m_delegate)
        m_delegate->updateLayoutMenu(layouts ? layouts->items : std::vector<std::shared_ptr<AngleLayout>> {}, current);
}

// Swaps the composition for one in another layout and goes back to the same time. The first half
// stops playback and puts the new item in; resumeAfterLayoutSwitch does the rest from the status
// callback, so time and rate are handed over by value.
void SubVideoView::switchToLayout(const std::shared_ptr<AngleLayout>& layout)
{
    if (!layout)
        return;
    const auto current = m_currentHighlight ? m_currentHighlight->angleLayout() : nullptr;
    if (current && current->uuid == layout->uuid)
        return;
    // A seek under way would land on the old item: the switch follows once it is done.
    if (m_seeksInFlight > 0) {
        // Holds one layout: if several are chosen during a seek, the last one wins.
        m_layoutAfterSeek = layout;
        return;
    }
    m_layoutAfterSeek.reset();
    if (m_currentHighlight) {
        // The entry takes the layout before the composition is built from these same entries.
        // Without a player the choice is still kept in the entry.
        m_currentHighlight->selectAngleLayout(layout);
        updateAngleDots(m_currentHighlight);
    }
    if (m_highlights.empty() || !m_player)
        return;
    ++m_layoutSwitchCount;
    showLoading();
    // Both are read before the player is stopped; afterwards the rate would be 0 and playback
    // would not resume.
    const double time = m_player->currentTime().seconds();
    const double rate = m_player->rate();
    m_subVideoPlayer->setPlayWhenReady(false);
    m_player->setRate(0);

    std::vector<std::shared_ptr<HighlightProtocol>> highlights(m_highlights.begin(), m_highlights.end());
    AngleLayoutPlayerItem builder(std::move(highlights));
    auto item = builder.makeComposition(m_isResizing);

    m_drawingUnderAvailable.reset();
    updateDrawingUnderAvailability();
    QPointer<SubVideoView> self(this);
    // Set before setHighlights puts the new item in, so that the callback is in place when its
    // status is reported.
    m_statusCallback = [self, time, rate] {
        if (self)
            self->resumeAfterLayoutSwitch(time, rate);
    };
    if (m_drawingView) {
        const auto shown = m_currentHighlight ? m_currentHighlight->angleLayout() : nullptr;
        m_drawingView->setVideoSize(shown ? QSizeF(shown->renderSize()) : QSizeF());
        m_drawingView->updateVideoRectAsync();
        auto tool = m_drawingView->drawingTool();
        // The shown drawings belong to the old layout's angle.
        const auto shownObjects = tool->objects();
        // Walks over a copy, because remove changes the tool's own list.
        for (const auto& object : shownObjects)
            tool->remove(*object, false);
        tool->updateSelection(false);
        // The drawing tool counts from the start of the entry: at 25 in an entry that starts at 20
        // it gets 5.
        tool->currentTime = m_currentHighlight ? time - m_currentHighlight->start() : time;
        tool->refreshBackground();
        m_drawingView->setAngleSize(builder.angleSize);
        m_drawingView->updateVideoRect();
    }
    // A copy, so that setHighlights is not handed the very member it replaces.
    const Entries entries = m_highlights;
    setHighlights(entries, std::move(item));
    attachVideoOutput();
    // The new item is held still until resumeAfterLayoutSwitch sets the old rate again.
    m_player->setRate(0);
    setPosition(time);
}

// Runs in steps that each wait for the one before: seek, hide the loading state, preroll, set the
// rate. The view and its player can go away between them and are checked in each.
void SubVideoView::resumeAfterLayoutSwitch(double time, double rate)
{
    if (m_tornDown || !m_player)
        return;
    m_player->setRate(0);
    double rewind = Preferences::getDouble(QString::fromLatin1(P::Playback::videoAngleSwitchRewindTime), 0);
    // A stored value that is infinite or not a number counts as no rewind.
    if (!std::isfinite(rewind))
        rewind = 0;
    std::optional<double> entryStart;
    if (m_currentHighlight)
        entryStart = m_currentHighlight->start();
    const double target = SubVideoPresentation::resumeTime(time, rewind, entryStart);
    QPointer<SubVideoView> self(this);
    seek(target, [self, rate](bool) {
        if (!self || self->m_tornDown || !self->m_player)
            return;
        self->hideLoading();
        // A player that was paused before the switch ends here, on the frame it has sought to.
        if (rate <= 0)
            return;
        self->m_player->preroll(rate, [self, rate](bool finished) {
            if (finished && self && self->m_player)
                self->m_player->setRate(rate);
        });
    });
}
