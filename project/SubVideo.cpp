/*
 * Plays a set of highlights in a window of its own, from preparing and naming them to building
 * their composition. `create` settles the mode and the list first, then makes the window, and
 * loads last, because loading gives up without a window that has a video pane. The composition is
 * built at once, or through a callback while the project's main video records; on success both
 * ways hand it to the window and then name the highlights whose videos are unreadable. The owner
 * is reached through `owner()`, which gives null once its object is destroyed.
 */
#include "project/SubVideo.h"

#include "export/AngleLayoutPlayerItem.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/ProjectDocument.h"
#include "project/SubVideoWindow.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"
#include "video/AngleLayouts.h"
#include "video/AngleVideo.h"
#include "video/MainVideo.h"

#include <QFileInfo>

#include <algorithm>

std::shared_ptr<SubVideo> SubVideo::create(SubVideoOwner& owner, Highlights highlights, bool resizing)
{
    // Held by a shared pointer from the start: the window receives a weak one below, and
    // `loadPlayerItem` calls `weak_from_this`.
    std::shared_ptr<SubVideo> subVideo(new SubVideo);
    subVideo->m_owner = &owner;
    subVideo->m_ownerObject = owner.subVideoOwnerObject();
    subVideo->m_resizing = resizing;
    subVideo->m_highlights = std::move(highlights);
    ProjectDocument* project = owner.subVideoProject();
    // True for an empty list as well, which is why the uses below also test that there are
    // highlights.
    const bool allPlaylistItems = std::all_of(subVideo->m_highlights->begin(), subVideo->m_highlights->end(),
        [](const auto& highlight) { return dynamic_cast<const PlaylistHighlight*>(highlight.get()) != nullptr; });
    // Items of a read-only playlist (what the search across projects found) are watched, never drawn on.
    subVideo->m_readOnly = allPlaylistItems && !subVideo->m_highlights->empty()
        && std::all_of(subVideo->m_highlights->begin(), subVideo->m_highlights->end(), [](const auto& highlight) {
               // One item without a playlist, or in a writable one, is enough to make the whole
               // window writable.
               const auto* item = dynamic_cast<const PlaylistHighlight*>(highlight.get());
               const auto list = item ? item->playlist() : nullptr;
               return list && list->readOnly;
           });
    // A stand-alone playlist holds nothing but items.
    if ((!project && !owner.playsHighlightsOfSeveralProjects())
        || (allPlaylistItems && !subVideo->m_highlights->empty()))
        subVideo->prepareAsPlaylistItems();
    // The call toggles, so it must be made only while the video plays; on a paused video it would
    // start playback.
    if (MainVideo* mainVideo = project ? project->mainVideo() : nullptr; mainVideo && mainVideo->playing())
        mainVideo->togglePlayPause();
    subVideo->m_windowController = SubVideoWindow::make();
    if (SubVideoWindow* window = subVideo->m_windowController.get()) {
        // The read-only and resizing flags are settled by now; the toolbar and the drawing tool
        // depend on them.
        window->setOwner(project, subVideo);
        window->updateToolbarVisibility();
        if (subVideo->m_resizing || subVideo->m_readOnly)
            window->switchDrawingToolOff();
        window->showWindow();
    }
    // Asked after the preparation above, so the owner sees the list without headers. A title from
    // the owner is used for both view and window, without a count.
    const QString named = owner.subVideoTitle(*subVideo->m_highlights);
    if (named.isEmpty())
        subVideo->updateTitle();
    else if (subVideo->m_windowController)
        subVideo->m_windowController->setTitles(named, named);
    subVideo->loadPlayerItem();
    return subVideo;
}

// Defined here, where `SubVideoWindow` is a complete type, as the `unique_ptr` to it requires.
SubVideo::~SubVideo() = default;

// `m_owner` is a plain pointer and does not notice the owner's end; the `QPointer` beside it does,
// so it decides whether the plain one may still be used.
SubVideoOwner* SubVideo::owner() const
{
    return m_ownerObject ? m_owner : nullptr;
}

ProjectDocument* SubVideo::document() const
{
    SubVideoOwner* alive = owner();
    return alive ? alive->subVideoProject() : nullptr;
}

// Rebuilds the list from playlist items alone, dropping headers and other kinds. Pictures and
// title slides also get a fixed layout stored on the item itself, so the change outlives this
// window; ordinary clips keep theirs.
void SubVideo::prepareAsPlaylistItems()
{
    Highlights prepared;
    for (const auto& highlight : *m_highlights) {
        auto item = std::dynamic_pointer_cast<PlaylistHighlight>(highlight);
        if (!item || item->type == PlaylistHighlightItemType::Header)
            continue;
        std::shared_ptr<AngleLayout> layout;
        if (item->type == PlaylistHighlightItemType::Image)
            layout = AngleLayout::imageLayout();
        else if (item->type == PlaylistHighlightItemType::TitleSlide)
            layout = AngleLayout::stillImageLayout();
        if (layout) {
            // Listed once: opening the item again must not add the shared layout to its list again.
            auto layouts = item->angleLayouts();
            if (std::find(layouts->items.begin(), layouts->items.end(), layout) == layouts->items.end())
                layouts->items.push_back(layout);
            item->storeAngleLayout(layout);
        }
        prepared.push_back(item);
    }
    m_highlights = std::move(prepared);
}

namespace {

// A timeline highlight goes by its row's name; the other kinds by their own.
QString titleName(const HighlightProtocol& highlight)
{
    return highlight.highlightKind() == HighlightProtocol::Kind::highlight ? highlight.rowName() : highlight.name();
}

} // namespace

QString SubVideo::titleFor(const Highlights& highlights)
{
    if (highlights.empty())
        return {};
    const QString first = titleName(*highlights.front());
    const bool alike = std::all_of(
        highlights.begin(), highlights.end(), [&](const auto& highlight) { return titleName(*highlight) == first; });
    return alike ? first : localized("Compilation", "the name for a video out of multiple highlights");
}

void SubVideo::updateTitle()
{
    if (!m_highlights || m_highlights->empty())
        return;
    const QString title = titleFor(*m_highlights);
    // For two highlights named "Goal" the view is titled "Goal" and the window "Goal (2)".
    if (m_windowController)
        m_windowController->setTitles(
            title, title + QStringLiteral(" (") + QString::number(m_highlights->size()) + QStringLiteral(")"));
}

void SubVideo::detach()
{
    // The owner's removal must not destroy this object at once, since the highlights are still
    // reset afterwards; `SubVideoList::remove` parks it for a later turn while an application
    // exists.
    if (SubVideoOwner* alive = owner())
        alive->removeSubVideos(m_windowController.get());
    if (m_highlights)
        m_highlights = Highlights {};
}

// The first item's playlist stands for all of them. Mixed kinds, an empty list or an item without
// a playlist fall through to the owner, if it still exists.
void SubVideo::save()
{
    if (m_highlights && !m_highlights->empty()) {
        const bool allPlaylistItems = std::all_of(m_highlights->begin(), m_highlights->end(),
            [](const auto& highlight) { return dynamic_cast<const PlaylistHighlight*>(highlight.get()) != nullptr; });
        if (allPlaylistItems) {
            auto first = std::static_pointer_cast<PlaylistHighlight>(m_highlights->front());
            if (auto playlist = first->playlist()) {
                playlist->scheduleSave(true);
                return;
            }
        }
    }
    if (SubVideoOwner* alive = owner())
        alive->saveSubVideoEdits();
}

// Writes into the entry how far its start and end may be dragged outwards, in seconds. Stand-alone
// items with a playlist document succeed with no room at all; false makes `loadPlayerItem` stop
// before anything is composed.
bool SubVideo::setResizeRooms(SubVideoHighlight& entry) const
{
    const auto& wrapped = entry.highlight();
    const auto* item = dynamic_cast<const PlaylistHighlight*>(wrapped.get());
    if (item && item->standaloneAngles && item->playlistDocument()) {
        entry.resizeStart = 0;
        entry.resizeEnd = 0;
        return true;
    }
    const auto timelineHighlight = std::dynamic_pointer_cast<Highlight>(wrapped);
    if (!timelineHighlight && !(item && item->document()))
        return false;
    const double maximum
        = Preferences::getDouble(QString::fromLatin1(PreferenceIdentifier::Timeline::videoResizeMaxSeconds), 10.0);
    const double videoStart = entry.videoStart();
    // Without a previous highlight the room reaches back to 0, otherwise to that one's end. With a
    // start of 100 and a maximum of 10, a previous end of 96 gives 4, and one of 70 gives 30, cut
    // to 10.
    double before = videoStart;
    if (auto previous = entry.previousHighlightInRow())
        before = videoStart - previous->end();
    // Neighbours that overlap give a negative room, which stays.
    const double computed = before;
    if (videoStart < before)
        before = videoStart;
    if (computed > maximum)
        before = maximum;
    double after = maximum;
    if (timelineHighlight) {
        if (auto row = timelineHighlight->row()) {
            const auto& inRow = row->highlights();
            // The highlight is found by its times, not its identity, and its neighbour is simply
            // the next in the row's order. Without a row or a next highlight, and for playlist
            // items, the room stays at the maximum.
            const auto found = std::find_if(inRow.begin(), inRow.end(), [&](const auto& other) {
                return other->start() == timelineHighlight->start() && other->end() == timelineHighlight->end();
            });
            if (found != inRow.end() && std::next(found) != inRow.end())
                after = (*std::next(found))->start() - timelineHighlight->end();
        }
    }
    entry.resizeStart = before;
    // For an end of 20 and a maximum of 10, a next start of 23 gives 3, one of 50 gives 10, and an
    // overlapping one of 18 gives -2.
    entry.resizeEnd = std::min(after, maximum);
    return true;
}

void SubVideo::loadPlayerItem()
{
    if (!m_highlights)
        return;
    Highlights kept;
    std::copy_if(m_highlights->begin(), m_highlights->end(), std::back_inserter(kept),
        [](const auto& highlight) { return highlight->end() > 0; });
    if (!m_windowController || !m_windowController->hasVideoPane())
        return;
    // The builder and the window share these entry objects, so the resize rooms have to be set
    // before the composition is built.
    auto entries = SubVideoHighlight::wrap(kept);
    if (entries.empty())
        return;
    if (m_resizing && entries.size() == 1 && !setResizeRooms(*entries.front()))
        return;
    auto builder = std::make_shared<AngleLayoutPlayerItem>(Highlights(entries.begin(), entries.end()));
    ProjectDocument* project = document();
    if (project && project->mainVideo() && project->mainVideo()->recording()) {
        // The pending load holds the sub-video weakly, so closing the window is not delayed by it
        // and a late result is dropped. The builder is captured strongly because its `angleSize`
        // is read when the item arrives.
        std::weak_ptr<SubVideo> weak = weak_from_this();
        builder->loadAsync(project, m_resizing, 0, 10, [weak, builder, entries](std::shared_ptr<PlayerItem> item) {
            if (auto self = weak.lock())
                self->didLoadPlayerItem(std::move(item), entries, builder->angleSize);
        });
        return;
    }
    auto item = builder->makeComposition(m_resizing);
    m_windowController->install(std::move(item), entries, builder->angleSize);
    reportUnreadable(kept);
}

// Lists a highlight once however many of its positions fail. Highlights without a layout and
// playlist items that are not clips, such as pictures and title slides, are passed over.
QStringList SubVideo::unreadableHighlights(const Highlights& highlights)
{
    QStringList names;
    for (const auto& highlight : highlights) {
        auto layout = highlight->angleLayout();
        if (!layout)
            continue;
        const auto* item = dynamic_cast<const PlaylistHighlight*>(highlight.get());
        if (item && item->type != PlaylistHighlightItemType::Highlight)
            continue;
        const auto unreadable = [&](const AnglePosition& position) {
            auto angle = position.angle.lock();
            // An angle that no longer exists counts as unreadable.
            if (!angle)
                return true;
            for (const auto& video : angle->videos()) {
                // Only videos overlapping the highlight matter, and touching edges do not overlap:
                // for a highlight from 60 to 70, a video from 0 to 60 is skipped and one from 60
                // to 120 is checked.
                if (!video || video->fakeVideo || video->end() <= highlight->start()
                    || video->start >= highlight->end())
                    continue;
                if (video->loadError || !video->asset || !QFileInfo::exists(video->url))
                    return true;
            }
            return false;
        };
        if (std::any_of(layout->positions.begin(), layout->positions.end(), unreadable))
            names.append(highlight->name());
    }
    return names;
}

void SubVideo::reportUnreadable(const Highlights& highlights) const
{
    const QStringList names = unreadableHighlights(highlights);
    if (names.isEmpty() || !m_windowController)
        return;
    m_windowController->showMessage(localized("The video of %@ is missing or cannot be read. The other highlights "
                                              "play; the playlist stays as it is.",
        "sub video player: items whose video file is missing or damaged. param = their names",
        names.join(QStringLiteral(", "))));
}

// Ends the load begun while recording. The window may have lost its pane or been hidden in the
// meantime, so both are tested again; a null item means the composition could not be built.
void SubVideo::didLoadPlayerItem(std::shared_ptr<PlayerItem> item,
    const std::vector<std::shared_ptr<SubVideoHighlight>>& entries, const QSizeF& angleSize)
{
    if (!m_windowController || !m_windowController->hasVideoPane())
        return;
    if (item) {
        m_windowController->install(std::move(item), entries, angleSize);
        Highlights wrapped;
        // The check recognises playlist items by a cast, so it is given the wrapped highlights and
        // not the entries around them.
        for (const auto& entry : entries)
            wrapped.push_back(entry->highlight());
        reportUnreadable(wrapped);
        return;
    }
    if (!m_windowController->isVisible())
        return;
    m_windowController->showMessageAndClose(localized(
        "Error creating the video for the selected highlights. Please check your capture and try again later!",
        "Error when a video could not (yet) be created for sub video playback. Can happen in capture mode with "
        "slow load or mem issues."));
}
