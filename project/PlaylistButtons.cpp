/*
 * Routes one clip into a playlist, choosing the path by the target's host document and by what the
 * clip is. For a stand-alone target, timeline highlights and project items go through the
 * document's import, the items first rebuilt as timeline highlights, while an item of another
 * package is duplicated and its files copied before it is added. Whatever matches none of these
 * goes through addHighlightToPlaylist, which waits for the playlist to load.
 */
#include "project/PlaylistButtons.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectDocument.h"
#include "project/StandaloneVideoCopies.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <atomic>

namespace {

// Null when the playlist has no host or its host is not a PlaylistDocument; addHighlights takes
// that as "not stand-alone".
PlaylistDocument* standaloneDocumentOf(const Playlist& playlist)
{
    PlaylistDocumentHost* host = playlist.playlistDocument();
    return host ? qobject_cast<PlaylistDocument*>(host->hostObject()) : nullptr;
}

} // namespace

std::shared_ptr<Highlight> PlaylistButtons::timelineHighlight(
    const PlaylistHighlight& item, ProjectDocument& project, std::vector<std::shared_ptr<Row>>& rows)
{
    auto row = Row::create(item.name(), item.color());
    // Stored before the highlight is made, so `rows` gains a row even when the dictionary yields
    // nothing and null is returned.
    rows.push_back(row);
    row->setTimeline(project.timeline());
    auto highlight = Highlight::fromDictionary(item.dictionary(), row);
    if (!highlight)
        return nullptr;
    highlight->setStillFramesInAngle(item.stillFramesInAngle());
    highlight->setAnimatedDrawingInAngle(item.animatedDrawingInAngle());
    highlight->updateAngleLayout();
    RowAddOptions plain;
    plain.plain = true;
    plain.quiet = true;
    return row->addHighlight(highlight, plain);
}

void PlaylistButtons::addHighlightToPlaylist(const std::shared_ptr<HighlightProtocol>& highlight, int index,
    bool append, const std::shared_ptr<PlaylistHighlight>& group, const std::shared_ptr<Playlist>& playlist)
{
    if (!highlight || !playlist)
        return;
    std::shared_ptr<PlaylistHighlight> item;
    // The item is made now, not after loading, so it reflects the clip as it was when the button
    // was used.
    if (const auto* timeline = dynamic_cast<const Highlight*>(highlight.get()))
        item = playlist->makeItemFromHighlight(*timeline);
    else if (const auto* clip = dynamic_cast<const PlaylistHighlight*>(highlight.get()))
        item = clip->duplicate(true);
    if (item)
        item->setPlaylist(playlist);
    // The lambda holds the playlist, the item and the group by shared pointer, so they last until
    // a pending load has ended.
    playlist->afterLoading([playlist, item, group, index, append] {
        if (item) {
            if (group)
                group->insertChild(item, -1);
            else
                playlist->addHighlights(item, index, append);
        }
        playlist->scheduleSave(true);
    });
}

void PlaylistButtons::addHighlights(const std::shared_ptr<HighlightProtocol>& clip,
    const std::shared_ptr<Playlist>& target, const std::shared_ptr<PlaylistHighlight>& group)
{
    if (!clip || !target)
        return;
    PlaylistDocument* standalone = standaloneDocumentOf(*target);
    const auto item = std::dynamic_pointer_cast<PlaylistHighlight>(clip);
    if (standalone && item && item->document()) {
        // A project's item: its footage is cut into the package like a timeline highlight's.
        auto* project = qobject_cast<ProjectDocument*>(item->document()->hostObject());
        // Declared outside the `if` so that the new row lives through the import call. When no
        // highlight can be rebuilt, nothing is added.
        std::vector<std::shared_ptr<Row>> rows;
        if (auto highlight = project ? timelineHighlight(*item, *project, rows) : nullptr)
            standalone->importHighlights({ highlight }, group, -1);
        return;
    }
    if (const auto highlight = std::dynamic_pointer_cast<Highlight>(clip); standalone && highlight) {
        standalone->importHighlights({ highlight }, group, -1);
        return;
    }
    // An item already in the target's package fails the last test and is added below as a plain
    // copy.
    if (standalone && item && item->standaloneAngles && item->playlistDocument()
        && item->playlistDocument() != target->playlistDocument()) {
        // Another package's item: a copy with its video files copied in.
        const auto copy = item->duplicate(false);
        if (!copy)
            return;
        StandaloneVideoCopies::Moves moved;
        // Stays true, so nothing here interrupts the copying. If it fails, the playlist has not
        // been touched yet.
        const std::atomic<bool> proceed = true;
        if (!StandaloneVideoCopies::copyItemVideos({ copy }, standalone->fileUrl(), moved, proceed))
            return;
        const QString source = item->playlistDocument()->fileUrl();
        StandaloneVideoCopies::adopt(copy, moved, *standalone, target);
        if (!source.isEmpty() && !standalone->fileUrl().isEmpty()) {
            copy->copyStillFrames(source, standalone->fileUrl());
            copy->copyTitleSlideImages(source, standalone->fileUrl());
        }
        target->addHighlights(copy, -1, true);
        target->scheduleSave(true);
        return;
    }
    // With `append` set the item goes to the end, or last into `group`; the index 0 is not what
    // places it.
    addHighlightToPlaylist(clip, 0, true, group, target);
}
