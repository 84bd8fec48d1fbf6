#pragma once

#include "media/Composition.h"
#include "media/MediaAsset.h"

#include <gtest/gtest.h>

#include <memory>

// A composition of the whole of the movie at `path`, for the export tests.
inline std::shared_ptr<Composition> compositionOfMovie(const QString& path)
{
    auto asset = MediaAsset::load(path);
    EXPECT_TRUE(bool(asset)) << path.toStdString();
    auto composition = std::make_shared<Composition>();
    if (asset) {
        EXPECT_FALSE(composition->insertTimeRange(
            TimeRange(MediaTime::zero(), (*asset)->duration()), *asset, MediaTime::zero()));
    }
    return composition;
}
