/*
 * Connects the shared search panel to one playlist's search. The constructor fills five checkboxes
 * from the playlist's search object; the overridden hooks hand that object to the base class as
 * its engine, write the boxes back into it and run a replacement. Since the options live in the
 * playlist and not in the panel, a panel opened later starts from what the earlier one set.
 * openPopup() builds a panel, finds its place on the screen and shows it.
 */
#include "playlist/ui/PlaylistSearchReplaceController.h"

#include "playlist/Playlist.h"
#include "playlist/PlaylistSearchReplace.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QScreen>

#include <algorithm>
#include <tuple>
#include <utility>

PlaylistSearchReplaceController::PlaylistSearchReplaceController(std::shared_ptr<Playlist> playlist, QWidget* parent)
    : SearchReplacePanel("playlist search and replace panel", parent)
    , m_playlist(std::move(playlist))
{
    setObjectName(QStringLiteral("PlaylistSearchReplaceController"));
    // Without a playlist `search` is null, and the && leaves each of the five boxes unchecked.
    const PlaylistSearchReplace* search = searchReplace();
    m_searchHighlightNames
        = addOption("searchHighlightNames", "Highlight names", search && search->searchHighlightNames, 0, 1);
    m_searchHighlightComments
        = addOption("searchHighlightComments", "Comments", search && search->searchHighlightComments, 1, 1);
    m_searchEvents = addOption("searchEvents", "Events", search && search->searchEvents, 2, 1);
    m_searchTimedEvents = addOption("searchTimedEvents", "Timed events", search && search->searchTimedEvents, 3, 1);
    m_searchGoupNames = addOption("searchGoupNames", "Group names", search && search->searchGoupNames, 4, 1);
    showEngine();
}

PlaylistSearchReplaceController* PlaylistSearchReplaceController::openPopup(
    const std::shared_ptr<Playlist>& playlist, QWidget* anchor, QWidget* owner, QWidget* keepVisible)
{
    auto* panel = new PlaylistSearchReplaceController(playlist, owner);
    panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // Closing deletes the panel, so a caller that keeps the returned pointer needs a guarded one
    // such as QPointer.
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The placing below reads the panel's width and height, so it needs its final size before it
    // is shown.
    panel->adjustSize();
    if (QWidget* at = anchor ? anchor : owner) {
        const QPoint below = at->mapToGlobal(QPoint(0, at->height()));
        QPoint place = below;
        if (QScreen* screen = at->screen()) {
            const QRect area = screen->availableGeometry();
            // QRect::bottom() is top + height - 1, hence the + 1. On an area from 0 to 1079, a
            // panel 300 high placed at y 800 would end at 1100 > 1080, so it goes above the
            // anchor.
            if (below.y() + panel->height() > area.bottom() + 1)
                place.setY(at->mapToGlobal(QPoint(0, 0)).y() - panel->height());
            // std::clamp needs low <= high. For a panel wider than the area, std::max lifts the
            // upper bound to the left edge, and the panel starts there.
            place.setX(std::clamp(place.x(), area.left(), std::max(area.left(), area.right() + 1 - panel->width())));
            place.setY(std::clamp(place.y(), area.top(), std::max(area.top(), area.bottom() + 1 - panel->height())));
            // The matches stay in sight: left of the outline, else right of it, where the screen has room.
            if (keepVisible) {
                const QRect kept(keepVisible->mapToGlobal(QPoint(0, 0)), keepVisible->size());
                if (QRect(place, panel->size()).intersects(kept)) {
                    // Only a place that lies wholly in the screen area is taken. If neither side
                    // has one, the panel stays where it was and covers part of the view.
                    for (const int left : { kept.left() - panel->width(), kept.right() + 1 }) {
                        const QRect beside(QPoint(left, place.y()), panel->size());
                        if (area.contains(beside)) {
                            place = beside.topLeft();
                            break;
                        }
                    }
                }
            }
        }
        panel->move(place);
    }
    panel->show();
    panel->searchField()->setFocus();
    return panel;
}

bool PlaylistSearchReplaceController::searching(const Playlist* playlist)
{
    const PlaylistSearchReplace* search = playlist ? playlist->searchReplace().get() : nullptr;
    // A running search without a search string does not count.
    return search && search->searching() && search->searchString();
}

PlaylistSearchReplace* PlaylistSearchReplaceController::searchReplace() const
{
    return m_playlist ? m_playlist->searchReplace().get() : nullptr;
}

SearchReplace* PlaylistSearchReplaceController::engine() const
{
    return searchReplace();
}

void PlaylistSearchReplaceController::applyOwnOptions()
{
    PlaylistSearchReplace* search = searchReplace();
    using Keys = PreferenceIdentifier::SearchReplace::Playlist;
    // Each row ties a search option to its checkbox and preference key, so the loop sets the
    // playlist's option and the stored preference to the same value.
    const std::tuple<bool PlaylistSearchReplace::*, QCheckBox*, const char*> options[] = {
        { &PlaylistSearchReplace::searchHighlightNames, m_searchHighlightNames,
            Keys::PlaylistSearchReplaceSearchHighlightNames },
        { &PlaylistSearchReplace::searchHighlightComments, m_searchHighlightComments,
            Keys::PlaylistSearchReplaceSearchHighlightComments },
        { &PlaylistSearchReplace::searchEvents, m_searchEvents, Keys::PlaylistSearchReplaceSearchEvents },
        { &PlaylistSearchReplace::searchTimedEvents, m_searchTimedEvents,
            Keys::PlaylistSearchReplaceSearchTimedEvents },
        { &PlaylistSearchReplace::searchGoupNames, m_searchGoupNames, Keys::PlaylistSearchReplaceSearchGoupNames },
    };
    for (const auto& [option, box, key] : options) {
        search->*option = box->isChecked();
        Preferences::set(key, box->isChecked());
    }
}

void PlaylistSearchReplaceController::runReplace(const QString& query, const QString& replacement)
{
    // Held here: the panel may close while the questions are up.
    const std::shared_ptr<Playlist> playlist = m_playlist;
    playlist->searchReplace()->replace(query, replacement, playlist);
}
