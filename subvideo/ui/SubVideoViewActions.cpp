// What the analyst does to the entry under the play head of the sub-video view: add it to a playlist, edit its
// comment and events, and keep a resized range. The model's own undoable edits change it; dialogs pause the video
// and playback goes on at the rate it had.
#include "subvideo/ui/SubVideoView.h"

#include "drawing/AnimatedDrawing.h"
#include "media/Player.h"
#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistButtons.h"
#include "project/ProjectDocument.h"
#include "remote/RemoteDispatch.h"
#include "services/Functions.h"
#include "services/UserNotifications.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/ui/EditEvents.h"

#include <QPointer>

#include <algorithm>

namespace {

// The annotations of a clip as they are now, deep: re-timing changes drawings and still frames in place.
struct Annotations {
    // No table at all and an empty table count as different states here: heldBy compares
    // has_value() before it looks at sizes, and restore hands the optional back as it was.
    std::optional<AnimatedDrawingInAngle> drawings;
    StillFramesInAngle stillFrames;

    // Drawings are copied by a round trip through their dictionaries, still frames by copy
    // construction, so a later change in place on the clip cannot reach the snapshot. The copies
    // are new objects, which is why heldBy compares contents and not pointers.
    static Annotations of(const HighlightProtocol& clip)
    {
        Annotations copy;
        if (const auto& drawings = clip.animatedDrawingInAngle()) {
            AnimatedDrawingInAngle table;
            for (const auto& [uuid, drawing] : *drawings) {
                const auto stored = drawing ? drawing->dictionaries() : std::nullopt;
                // The key stays in the table even when there is no drawing or it gives no
                // dictionaries; its value is then null, so the table's size still matches the
                // clip's in heldBy.
                table[uuid] = stored ? AnimatedDrawing::fromDictionaries(*stored) : nullptr;
            }
            copy.drawings = std::move(table);
        }
        for (const auto& [uuid, list] : clip.stillFramesInAngle()) {
            StillFrameList frames;
            for (const auto& still : list)
                frames.push_back(std::make_shared<StillFrameTimeRange>(*still));
            copy.stillFrames[uuid] = std::move(frames);
        }
        return copy;
    }
    void restore(HighlightProtocol& clip) const
    {
        clip.setAnimatedDrawingInAngle(drawings);
        clip.setStillFramesInAngle(stillFrames);
    }
    // Whether the clip still holds these: no drawing or still frame was made, changed or removed since.
    bool heldBy(const HighlightProtocol& clip) const
    {
        // Null drawings and drawings without dictionaries both come out as nullopt, which is also
        // how `of` stores them, so such entries compare equal.
        const auto stored = [](const std::shared_ptr<AnimatedDrawing>& drawing) {
            return drawing ? drawing->dictionaries() : std::nullopt;
        };
        const auto& held = clip.animatedDrawingInAngle();
        // With equal sizes, and the keys of one side all found in the other, the key sets are the
        // same; that is why looping over the clip's side alone is enough here and for the still
        // frames below.
        if (held.has_value() != drawings.has_value() || (held && held->size() != drawings->size()))
            return false;
        if (held) {
            for (const auto& [uuid, drawing] : *held) {
                const auto kept = drawings->find(uuid);
                if (kept == drawings->end() || stored(drawing) != stored(kept->second))
                    return false;
            }
        }
        const StillFramesInAngle& frames = clip.stillFramesInAngle();
        if (frames.size() != stillFrames.size())
            return false;
        for (const auto& [uuid, list] : frames) {
            const auto kept = stillFrames.find(uuid);
            if (kept == stillFrames.end() || kept->second.size() != list.size())
                return false;
            // Still frames are compared place by place, so the same frames in another order count
            // as a change. The sizes were checked above, which keeps the index inside both lists.
            for (size_t i = 0; i < list.size(); ++i)
                if (!(*list[i] == *kept->second[i]))
                    return false;
        }
        return true;
    }
};

// A clip's range before and after a trim; the drawings' times count from the clip's start, or from the video's
// start for a clip that begins before it.
struct Trim {
    double fromStart, fromEnd, toStart, toEnd;

    Trim reversed() const { return { toStart, toEnd, fromStart, fromEnd }; }
    void retime(HighlightProtocol& clip) const
    {
        // Both starts are held at zero because annotation times never count from before the video.
        // Trimming 10–20 to 12–18 passes (-2, 2, 10): the start shift, the amount cut from the end
        // and the old length. For a clip from -3 to 20 trimmed to 5–20, `from` is 0, giving (-5,
        // 0, 20).
        const double from = std::max(fromStart, 0.0);
        clip.retimeAnnotations(from - std::max(toStart, 0.0), fromEnd - toEnd, fromEnd - from);
    }
};

// Undo takes the annotations back across `trim` (from the range after it to the one before) and offers redo of
// that, and so on. While they are as the trim left them (`after`), `before` comes back whole, drawings the trim cut
// off included; once drawn on or changed since, they are re-timed back instead, so that no drawing made meanwhile
// is lost or brought back.
void registerAnnotationsUndo(UndoManager& manager, const std::shared_ptr<HighlightProtocol>& clip, Annotations before,
    Annotations after, Trim trim)
{
    // The closure holds the clip weakly, so a stored undo step does not keep a deleted clip alive;
    // when the clip is gone, the step does nothing. The annotations are captured by value and
    // belong to this step.
    manager.registerUndo(clip.get(), [&manager, weak = std::weak_ptr<HighlightProtocol>(clip), before, after, trim] {
        const auto shown = weak.lock();
        if (!shown)
            return;
        // Taken before either branch changes the clip, because this state becomes the `before` of
        // the opposite step.
        Annotations replaced = Annotations::of(*shown);
        if (after.heldBy(*shown))
            before.restore(*shown);
        else
            trim.reversed().retime(*shown);
        // The roles swap: the state just replaced is what the next step brings back, and a fresh
        // snapshot of the clip is what that step checks against. Drawings added after this undo
        // therefore make the redo re-time as well.
        registerAnnotationsUndo(manager, shown, std::move(replaced), Annotations::of(*shown), trim.reversed());
    });
}

// A playlist item's edits belong to its playlist's undo manager, even when a project is open;
// other clips use the project's. The result is null for an item without a playlist or a clip
// without a project, and callers must check for that.
UndoManager* undoManagerOf(const HighlightProtocol& clip, ProjectDocument* project)
{
    if (const auto* item = dynamic_cast<const PlaylistHighlight*>(&clip))
        return item->playlist() ? item->playlist()->undoManager() : nullptr;
    return project ? project->undoManager() : nullptr;
}

void postAddedBanner(const QString& highlight, const QString& playlist)
{
    UserNotifications::post(QStringLiteral("Quorlane"),
        localized("Added %@ to %@",
            "Added a highlight to a playlust notification banner, args = highlight name, playlist name", highlight,
            playlist));
}

} // namespace

// No rate, or a rate of zero or less, means the video was paused before the dialog, so it stays
// paused. The preroll finishes later, hence the second check of the view and the player inside the
// callback; an unfinished preroll starts nothing.
void SubVideoView::resumeRate(std::optional<double> rate)
{
    if (!rate || *rate <= 0 || !m_player || m_tornDown)
        return;
    QPointer<SubVideoView> self(this);
    const double resumed = *rate;
    m_player->preroll(resumed, [self, resumed](bool finished) {
        if (finished && self && self->m_player) {
            self->m_player->setRate(resumed);
            if (self->m_delegate)
                self->m_delegate->updatePlayPauseButton(true);
        }
    });
}

// True means that the clip was added or that the name prompt was opened. In the second case the
// adding happens in createPlaylistAndAdd once the prompt is answered, possibly with Cancel.
bool SubVideoView::addToPlaylist()
{
    ProjectDocument* project = m_mainDocument;
    if (!project)
        return false;
    if (!project->playlists().empty()) {
        const auto playlist = project->currentSelectedPlaylist();
        if (!m_currentHighlight || !playlist)
            return false;
        return addHighlightTo(playlist, m_currentHighlight);
    }
    QPointer<SubVideoView> self(this);
    Functions::askTextOkCancel(
        localized("Please fill in the name for the new playlist.", "add playlist from subvideo"),
        localized("Playlist", "Default playlist name"), false, window(),
        [self](std::optional<QString> name) {
            if (self)
                self->createPlaylistAndAdd(name);
        });
    return true;
}

bool SubVideoView::addHighlightTo(const std::shared_ptr<Playlist>& playlist,
    const std::shared_ptr<SubVideoHighlight>& entry, const std::shared_ptr<PlaylistHighlight>& header)
{
    if (!playlist || !entry || !entry->highlight())
        return false;
    const std::shared_ptr<HighlightProtocol> clip = entry->highlight();
    // Into a stand-alone playlist the clip brings its media along.
    PlaylistButtons::addHighlights(clip, playlist, header);
    // The banner names a timeline highlight by its row and any other clip by its own name.
    const auto* highlight = dynamic_cast<const Highlight*>(clip.get());
    postAddedBanner(highlight ? highlight->rowName() : clip->name(), playlist->name());
    return true;
}

void SubVideoView::createPlaylistAndAdd(const std::optional<QString>& name)
{
    ProjectDocument* project = m_mainDocument;
    if (!name || !project)
        return;
    const auto playlist = project->createPlaylist(*name);
    if (!playlist) {
        Functions::runModalAlert(localized("Error creating the playlist, please try again.",
                                     "Sub video could not craete the playlist"),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return;
    }
    // Without a current entry the playlist is still created and announced, but it stays empty and
    // its tab is not brought forward.
    if (m_currentHighlight)
        addHighlightTo(playlist, m_currentHighlight);
    // A shared one reaches the companion apps with its items.
    project->remoteDispatch()->playlistAdded(playlist);
    if (!m_currentHighlight)
        return;
    QPointer<ProjectDocument> owner(project);
    runOnMain([owner, playlist] {
        if (owner)
            owner->showPlaylistTab(playlist, true);
    });
}

void SubVideoView::editComment()
{
    // Read before pausePlayer(), since a paused player would report no rate to go back to.
    const std::optional<double> rate = m_player ? std::optional<double>(m_player->rate()) : std::nullopt;
    pausePlayer();
    if (!m_currentHighlight)
        return;
    // The entry and its old text are fixed now and passed along, so the answer goes to the clip
    // the dialog was opened for even if the play head has moved to another entry.
    const std::shared_ptr<SubVideoHighlight> entry = m_currentHighlight;
    const std::optional<QString> old = entry->comment();
    QPointer<SubVideoView> self(this);
    Functions::askTextOkCancel(localized("Edit comment", "edit comment from sub video"), old.value_or(QString()), true,
        window(), [self, entry, old, rate](std::optional<QString> text) {
            if (self)
                self->commentEdited(text, old, entry, rate);
        });
}

void SubVideoView::commentEdited(const std::optional<QString>& text, const std::optional<QString>& old,
    const std::shared_ptr<SubVideoHighlight>& entry, std::optional<double> rate)
{
    if (text && (!old || *text != *old) && entry) {
        // Trimming only decides whether the text is blank. A text such as " Corner " is stored
        // with its spaces, while "  " clears the comment.
        const bool blank = text->trimmed().isEmpty();
        entry->editComment(blank ? std::nullopt : text);
        updateOverlays(entry);
    }
    // Also reached after Cancel or an unchanged text, so playback resumes however the dialog was
    // closed.
    resumeRate(rate);
}

bool SubVideoView::editEvents()
{
    if (!m_currentHighlight)
        return false;
    const std::optional<double> rate = m_player ? std::optional<double>(m_player->rate()) : std::nullopt;
    pausePlayer();
    const std::shared_ptr<HighlightProtocol> clip = m_currentHighlight->highlight();
    // The previous window object goes first, so eventEditWindow() is empty when neither branch
    // below applies.
    m_eventEditWindow.reset();
    // A highlight can still point to a row that no longer lists it, so having a row is not enough;
    // the row's own list decides.
    const auto inItsRow = [](const std::shared_ptr<Highlight>& highlight) {
        const auto row = highlight->row();
        return row && std::find(row->highlights().begin(), row->highlights().end(), highlight) != row->highlights().end();
    };
    if (auto highlight = std::dynamic_pointer_cast<Highlight>(clip);
        highlight && inItsRow(highlight) && highlight->timeline() && m_mainDocument) {
        m_eventEditWindow = std::make_shared<EditEvents>(m_mainDocument, EditEvents::HighlightList { highlight }, false);
    } else if (auto item = std::dynamic_pointer_cast<PlaylistHighlight>(clip); item && item->playlist()) {
        m_eventEditWindow = std::make_shared<EditEvents>(item->playlist(), EditEvents::ItemList { item }, false);
    } else {
        return false;
    }
    if (QWidget* top = window()) {
        QPointer<SubVideoView> self(this);
        const std::shared_ptr<SubVideoHighlight> entry = m_currentHighlight;
        // The callback uses the entry the sheet was opened for, and the overlays are refreshed
        // before playback resumes so that the edited events show.
        m_eventEditWindow->showWindow(top, [self, entry, rate] {
            if (!self)
                return;
            self->updateOverlays(entry);
            self->resumeRate(rate);
        });
    }
    return true;
}

// An empty result covers both a stored range and a call with nothing to resize; only the refusal
// of an empty range gives a message.
std::optional<QString> SubVideoView::commitResize()
{
    if (!m_isResizing || !m_currentHighlight || !m_delegate)
        return std::nullopt;
    const auto [newStart, newEnd] = m_delegate->rangeSelection();
    // Written as a negated comparison so that a NaN in the selection is refused along with empty
    // and reversed ranges.
    if (!(newEnd - newStart > 0))
        return localized("The highlight keeps its range: its end must lie after its start.",
            "sub video resize refused for an empty range");
    const std::shared_ptr<HighlightProtocol> clip = m_currentHighlight->highlight();
    if (!clip)
        return std::nullopt;
    const double start = clip->start();
    const double end = clip->end();
    // A stand-alone item keeps its start and end, and the trim is stored as fractions of that
    // range. With a clip from 100 to 110, a selection of 102–108 gives `trimmed` 0.2 to 0.8.
    if (auto* item = dynamic_cast<PlaylistHighlight*>(clip.get());
        item && item->standaloneAngles && item->playlistDocument()) {
        if (auto drawing = item->animatedDrawingInCurrentAngle())
            for (const auto& object : drawing->objects)
                object->drawingTool.reset();
        const double length = item->videoAssetDuration() ? item->videoAssetDuration()->seconds() : end - start;
        // The drawings count from the current trimmed start, so this must run before `trimmed` is
        // overwritten. With 100–110 already trimmed at 0.2, moving the start to 101 shifts them by
        // 102 - 101 = 1 second.
        item->retimeAnnotations((start + item->trimmed.start * (end - start)) - newStart, end - newEnd, length);
        item->trimmed = { (newStart - start) / (end - start), (newEnd - start) / (end - start) };
        if (auto playlist = item->playlist()) {
            playlist->shouldSave = true;
            playlist->scheduleSave(true);
        }
        return std::nullopt;
    }
    UndoManager* manager = undoManagerOf(*clip, m_mainDocument);
    // The group joins the annotations' undo with whatever setStartAndEnd registers, so one undo
    // takes back both. Without a manager the range still changes, but no undo is registered here.
    if (manager)
        manager->beginUndoGrouping();
    const Trim trim { start, end, newStart, newEnd };
    // Must be copied before retime, which changes the drawings in place; afterwards those cut off
    // by the trim could not be brought back.
    Annotations before = Annotations::of(*clip);
    trim.retime(*clip);
    if (manager)
        registerAnnotationsUndo(*manager, clip, std::move(before), Annotations::of(*clip), trim);
    clip->setStartAndEnd(newStart, newEnd);
    if (manager)
        manager->endUndoGrouping();
    return std::nullopt;
}
