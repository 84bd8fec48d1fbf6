#pragma once

#include "remote/RemoteHighlight.h"

#include <QUuid>

#include <cstdint>
#include <optional>

// A playlist item on the remote link: the highlight fields plus the item's identity, its kind as stored (0 clip,
// 1 group header, 2 image, 3 title slide) and the group it belongs to.
struct RemotePlaylistHighlight : RemoteHighlight {
    QUuid uuid;
    std::int64_t type = 0;
    std::optional<QUuid> parent;
};
