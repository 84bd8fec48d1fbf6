#pragma once

#include "export/VideoExporter.h"
#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "tests/common/TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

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

// Runs `exporter` to `path` with `preset` and waits for the end: whether it completed.
inline bool exportAndWait(const std::shared_ptr<VideoExporter>& exporter, const QString& path, const QString& preset)
{
    std::optional<bool> completed;
    exporter->progressHandler = [&](const VideoExporter::ErrorPointer& error, float progress) {
        if (error)
            completed = false;
        else if (progress == 1.0f)
            completed = true;
    };
    exporter->exportTo(path, false, preset);
    return waitUntil([&] { return completed.has_value(); }, 120000) && *completed;
}

// Exports `composition` to `path` with `preset` and waits for the end: whether it completed.
inline bool exportAndWait(const std::shared_ptr<Composition>& composition, const QString& path, const QString& preset)
{
    return exportAndWait(VideoExporter::initWithComposition(composition), path, preset);
}
