#pragma once

#include "media/ExportSession.h"

#include <QString>

#include <optional>
#include <vector>

// What every movie this application writes (exports and recordings) says of its maker: a description and a
// software item, both "Quorlane <version> (<build>)", and the title when one is given.
std::vector<ExportSession::MetadataItem> softwareMetadataItems(const std::optional<QString>& title = std::nullopt);
