// Sending the timeline's selection to a playlist of the project: highlights as items with the project's current
// layout, global markers as items around their time, into the chosen, the selected or a new playlist.

#include "project/ProjectDocument.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/UserNotifications.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"

#include <QPointer>

namespace {

using HighlightList = std::vector<std::shared_ptr<Highlight>>;
using MarkerList = std::vector<std::shared_ptr<GlobalMarker>>;

void postAddedBanner(std::size_t count, const QString& playlistName)
{
    // The name and the number fill the two %@ places in that order, so 3 and "Goals" read as
    // "Added 3 items to Goals".
    UserNotifications::post(localized("Added %@ items to %@",
        "Banner text on add highlights to playlist, first param amount, second playlist name", QString::number(count),
        playlistName));
}

// The playlist's own save turn: items added while it loads go in once its loaded items are there.
void addToPlaylist(const std::shared_ptr<Playlist>& playlist, const HighlightList& highlights,
    const MarkerList& markers, std::optional<double> before, std::optional<double> after,
    const std::shared_ptr<PlaylistHighlight>& parent)
{
    // The lists and pointers are captured by value because the turn may run after the caller has
    // returned and the selection has changed. Holding the playlist itself keeps it alive until
    // then.
    playlist->afterLoading([playlist, highlights, markers, before, after, parent] {
        // Saving stays off while items go in one by one. It has to be on again before
        // scheduleSave, so that the whole batch ends in a single save request.
        playlist->shouldSave = false;
        for (const auto& highlight : highlights) {
            // With a parent the item becomes its child, otherwise it goes to the playlist itself.
            // Markers below follow the same parent.
            auto item = playlist->makeItemFromHighlight(*highlight);
            if (parent)
                parent->appendChild(item);
            else
                playlist->addHighlights(item);
        }
        // Both times are needed to give a marker a span, so without them the markers are passed
        // over and only highlights are added.
        if (before && after) {
            for (const auto& marker : markers)
                playlist->addGlobalMarker(*marker, parent, *before, *after);
        }
        playlist->shouldSave = true;
        playlist->scheduleSave(true);
    });
}

} // namespace

std::shared_ptr<Playlist> ProjectDocument::currentSelectedPlaylist()
{
    // Null when there are no windows, when this project has no tool pane, or when the pane has no
    // selected playlist. Callers must check it.
    ProjectWindows* windows = ProjectWindows::shared();
    ToolPane* tools = windows ? windows->toolPane(*this) : nullptr;
    return tools ? tools->currentSelectedPlaylist() : nullptr;
}

ToolPane::PlaylistSelection ProjectDocument::selectedPlaylistItems()
{
    // Without windows or a tool pane the result is an empty selection, not an error.
    ProjectWindows* windows = ProjectWindows::shared();
    ToolPane* tools = windows ? windows->toolPane(*this) : nullptr;
    return tools ? tools->selectedPlaylistItems() : ToolPane::PlaylistSelection {};
}

// May run twice for one request: when markers are selected and a time is missing, it asks for both
// times and calls itself with them. Nothing has been added before that question, so the second
// pass starts from scratch and reads the selection again.
void ProjectDocument::addSelectedToPlaylist(std::shared_ptr<Playlist> target, std::optional<double> before,
    std::optional<double> after, std::shared_ptr<PlaylistHighlight> parent)
{
    const bool eventMode = mode() == TimelineMode::event;
    // A stand-alone playlist takes the highlights with their footage, cut into its package.
    if (PlaylistDocumentHost* host = target ? target->playlistDocument() : nullptr) {
        // Any target with a document host ends in this branch, which takes highlights only. The
        // banner appears only after importHighlights reports success.
        if (auto* standalone = qobject_cast<PlaylistDocument*>(host->hostObject())) {
            const HighlightList selected = m_timeline->collectSelectedHighlights(eventMode, true);
            if (!selected.empty() && standalone->importHighlights(selected, parent, -1))
                postAddedBanner(selected.size(), target->name());
        }
        return;
    }
    HighlightList highlights;
    for (const auto& highlight : m_timeline->collectSelectedHighlights(eventMode, true)) {
        // The layout is pinned on a duplicate, so the highlight in the timeline keeps its own
        // setting.
        auto copy = highlight->duplicate();
        copy->setPinnedAngleLayout(currentAngleLayout());
        highlights.push_back(std::move(copy));
    }
    MarkerList markers;
    for (const auto& marker : m_timeline->globalMarkers()) {
        if (marker->isVisible && marker->selected)
            markers.push_back(marker);
    }

    // Highlights selected along with the markers wait for the answer too. If either number is
    // missing from it, neither kind is added.
    if (!markers.empty() && (!before || !after)) {
        ProjectWindows* windows = ProjectWindows::shared();
        if (!windows)
            return;
        // The answer can arrive after the project has closed; the guarded pointer is then null and
        // the answer is dropped.
        QPointer<ProjectDocument> self(this);
        windows->askNumbers(*this,
            localized("Please fill in the time before and after the global marker you want to use to create the "
                      "playlist highlight.",
                "add global marker to playlist"),
            localized("Time before", "add global marker to playlist"),
            localized("Time after", "add global marker to playlist"), 1, 1,
            [self, target, parent](std::optional<double> first, std::optional<double> second) {
                // Both values are set on this second call, so the question is not asked again.
                if (self && first && second)
                    self->addSelectedToPlaylist(target, first, second, parent);
            });
        return;
    }
    // Checked before the name prompt below, so an empty selection never leads to an empty new
    // playlist.
    if (highlights.empty() && markers.empty())
        return;

    // With no playlist in the project the items gathered so far travel with the prompt. A
    // selection changed while it is open has no effect on them.
    if (m_playlists.empty()) {
        QPointer<ProjectDocument> self(this);
        Functions::askTextOkCancel(
            localized("Please fill in the name for the new playlist.", "add highlights to playlist"),
            localized("Playlist", "default name for a playlist"), false, windowForSheet(),
            [self, highlights, markers, before, after](std::optional<QString> name) {
                if (self)
                    self->addSelectedToNewPlaylist(name, highlights, markers, before, after);
            });
        return;
    }

    // An explicit target wins over the playlist selected in the tool pane. With neither, the
    // request ends without a banner.
    const std::shared_ptr<Playlist> playlist = target ? target : currentSelectedPlaylist();
    if (!playlist)
        return;
    addToPlaylist(playlist, highlights, markers, before, after, parent);
    // Counts what was handed over, for example 3 highlights and 2 markers as 5, and does not wait
    // for a playlist that is still loading.
    postAddedBanner(highlights.size() + markers.size(), playlist->name());
}

void ProjectDocument::addSelectedToNewPlaylist(const std::optional<QString>& name, const HighlightList& highlights,
    const MarkerList& markers, std::optional<double> before, std::optional<double> after)
{
    // No name means the prompt was cancelled, so no file is created.
    if (!name)
        return;
    // The file comes first: if it can't be created, m_playlists is still unchanged and the user
    // can simply try again.
    const auto file = createPlaylistFile(*name);
    if (!file) {
        Functions::runModalAlert(localized("Error creating the playlist, please try again.", "creating playlist"),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return;
    }
    auto playlist = Playlist::initWithDocument(*file, *name, this);
    playlist->shouldCleanup = true;
    m_playlists.push_back(playlist);
    addToPlaylist(playlist, highlights, markers, before, after, nullptr);
    if (!markers.empty() && before && after)
        playlist->updateReport();
    postAddedBanner(highlights.size() + markers.size(), *name);
    savePlaylist(playlist);
    // Showing the tab is left to a main-thread turn that holds the playlist but only watches the
    // project, which may be gone by then.
    QPointer<ProjectDocument> self(this);
    runOnMain([self, playlist] {
        if (!self)
            return;
        logInternal(QStringLiteral("ToolView"), QStringLiteral("loadPlaylist(playlist:)"));
        self->showPlaylistTab(playlist, true);
    });
}

void ProjectDocument::addHighlightsToSelectedPlaylist(const HighlightList& highlights)
{
    const auto playlist = currentSelectedPlaylist();
    if (!playlist)
        return;
    // The highlights are used as given, with no pinned layout and no banner. The empty times match
    // the empty marker list.
    addToPlaylist(playlist, highlights, {}, std::nullopt, std::nullopt, nullptr);
}
