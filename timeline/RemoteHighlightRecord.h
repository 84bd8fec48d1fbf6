#pragma once

#include "remote/RemoteHighlight.h"

class Highlight;

// The link's record of a timeline highlight: its row's name and colour (empty and black once the row is gone), the
// times ordered, its comment and its events.
RemoteHighlight remoteHighlightOf(const Highlight& highlight);
