#pragma once

#include "services/PlaylistTitleSlideConfiguration.h"

#include <QString>

#include <optional>

// A stored title slide. Storing or deleting the slide stores or deletes its configuration with it.
struct PlaylistTitleSlide {
    qint64 id = 0; // row of the store; 0 until inserted
    QString name;
    std::optional<PlaylistTitleSlideConfiguration> configuration;

    bool operator==(const PlaylistTitleSlide&) const = default;
};
