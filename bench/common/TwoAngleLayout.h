/*
 * Assembles a video composition in which a single instruction covers the whole duration and
 * carries the two-angle layout. The composition takes its render size from that same layout, so
 * the two agree.
 */
#pragma once

#include "media/MediaTime.h"
#include "media/VideoComposition.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"
#include "video/AngleLayoutVideoCompositor.h"

#include <memory>

// Two 1080p angles side by side (video tracks 1001 and 1002) at 30 fps over `duration`, drawn by the layout
// compositor.
inline std::shared_ptr<VideoComposition> twoAngleLayout(const MediaTime& duration)
{
    auto layout = std::make_shared<AngleLayout>();
    layout->title = QStringLiteral("2 angles horizontal");
    layout->videoSize = QSize(1920, 1080);
    layout->width = 2;
    layout->positions = { AnglePosition(1001), AnglePosition(1002) };
    // The second angle starts halfway across; the first keeps its default position.
    layout->positions[1].x = 0.5;
    auto videoComposition = std::make_shared<VideoComposition>();
    videoComposition->renderSize = layout->renderSize();
    // 100 / 3000 s is 1/30 s a frame.
    videoComposition->frameDuration = MediaTime(100, 3000);
    // A factory, so a compositor is created on each call rather than here.
    videoComposition->makeCompositor = [] { return AngleLayoutVideoCompositor::create(); };
    videoComposition->instructions = { std::make_shared<AngleLayoutCompositionInstruction>(
        TimeRange(MediaTime::zero(), duration), layout, true, StillFrameList {}, 0, QSizeF(layout->renderSize()),
        QSizeF(layout->renderSize()), QSizeF(2, 1)) };
    return videoComposition;
}
