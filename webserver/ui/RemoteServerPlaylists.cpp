/*
 * Sorts its own copy of the project's playlists; the sort is stable, so playlists whose names
 * compare equal keep their order in the project.
 */
#include "webserver/ui/RemoteServerPlaylists.h"

#include "playlist/Playlist.h"
#include "project/ProjectDocument.h"
#include "services/StringExtensions.h"

#include <algorithm>

std::vector<std::shared_ptr<Playlist>> remoteServerPlaylists(const ProjectDocument* document)
{
    if (!document)
        return {};
    std::vector<std::shared_ptr<Playlist>> playlists = document->playlists();
    std::stable_sort(playlists.begin(), playlists.end(),
        [](const auto& a, const auto& b) { return localizedStandardCompare(a->name(), b->name()) < 0; });
    return playlists;
}
