#pragma once

#include <memory>
#include <vector>

class Playlist;
class ProjectDocument;

// The playlists a project's remote server panel lists: the project's playlists by name, ascending, in the
// platform's standard order (letter case ignored, runs of digits compared by value); none when the project is
// gone. Main thread.
std::vector<std::shared_ptr<Playlist>> remoteServerPlaylists(const ProjectDocument* document);
