#pragma once

#include "timeline/EventViewer.h"

class Playlist;

// What the event viewer counts of a stand-alone playlist: every item but the headers, depth first, each with its
// events. Main thread.
EventViewerSource playlistEventViewerSource(const Playlist& playlist);
