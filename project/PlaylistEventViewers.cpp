// The event viewers of a stand-alone playlist.

#include "project/PlaylistDocument.h"

#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistEvent.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemTree.h"
#include "playlist/PlaylistEventViewerSource.h"
#include "project/ProjectWindows.h"
#include "services/CSV.h"
#include "services/StringExtensions.h"
#include "timeline/EventViewerCache.h"

#include <QPointer>

#include <algorithm>

EventViewerCache& PlaylistDocument::eventViewerCache()
{
    if (!m_eventViewerCache) {
        // Made on first use and kept, so later calls return the same cache. It asks this function
        // for its source instead of holding the playlist, so a playlist set later is picked up.
        m_eventViewerCache = std::make_unique<EventViewerCache>(
            [guard = QPointer<PlaylistDocument>(this)]() -> std::optional<EventViewerSource> {
                if (!guard)
                    return std::nullopt;
                // A document without a playlist still answers, with an empty source of the
                // playlist kind; only a document that is gone answers with nothing.
                if (!guard->playlist()) {
                    EventViewerSource empty;
                    empty.kind = EventViewerSource::Kind::playlist;
                    return empty;
                }
                return playlistEventViewerSource(*guard->playlist());
            });
    }
    return *m_eventViewerCache;
}

void PlaylistDocument::dropEventViewerCache()
{
    if (m_eventViewerCache)
        m_eventViewerCache->invalidate();
}

void PlaylistDocument::displayEventViewerWindow()
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    // The close callback must name the viewer to remove, but its address exists only once
    // showEventViewer has returned. Both sides share this cell; while it is null the callback
    // removes nothing.
    auto closed = std::make_shared<const ProjectWindows::KeptWindow*>(nullptr);
    auto viewer = windows->showEventViewer(*this, [guard = QPointer<PlaylistDocument>(this), closed] {
        if (guard && *closed)
            guard->m_eventViewers.remove(*closed);
    });
    *closed = viewer.get();
    m_eventViewers.append(std::move(viewer));
}

bool PlaylistDocument::exportEventViewerCSV(const QString& path)
{
    // False covers both cases: there is no model to compute from, or the file could not be
    // written.
    const auto model = eventViewerCache().currentModel();
    return model && model->computeTotals().write(path);
}

void PlaylistDocument::exportCSVSavePanel()
{
    ProjectWindows* windows = ProjectWindows::shared();
    if (!windows)
        return;
    windows->runCSVSavePanel(localized("Choose the location to save the CSV file.", "CSV save"), displayName(),
        [guard = QPointer<PlaylistDocument>(this)](std::optional<QString> path) {
            // The document may be gone when the panel answers, and without a chosen path nothing
            // is written.
            if (guard && path)
                guard->exportEventViewerCSV(*path);
        });
}

QStringList PlaylistDocument::eventNames(bool timed) const
{
    QStringList names;
    if (!m_playlist)
        return names;
    ItemList items;
    flattenPlaylistItems(m_playlist->highlights(), false, items);
    for (const auto& item : items) {
        if (item->type != PlaylistHighlightItemType::Highlight)
            continue;
        for (const auto& event : item->events()) {
            // An event with a time counts only for `timed`, one without only for the other list. A
            // name used both ways, say "Goal" once with a time and once without, is in both lists,
            // but once in each.
            if (event && event->time.has_value() == timed && !names.contains(event->name))
                names << event->name;
        }
    }
    std::stable_sort(names.begin(), names.end(),
        [](const QString& a, const QString& b) { return localizedStandardCompare(a, b) < 0; });
    return names;
}

bool PlaylistDocument::validateMenuItem(const QString& action)
{
    return !action.isEmpty() && action != QLatin1String("revertDocumentToSaved");
}
