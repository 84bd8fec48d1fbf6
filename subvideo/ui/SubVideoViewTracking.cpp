// The sub-video view's part in object tracking: the current entry's video for a run, and the window while it runs.
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"
#include "export/AngleLayoutPlayerItem.h"
#include "media/PlayerItem.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoView.h"
#include "video/ui/PlayerViewCustom.h"

#include <QProgressBar>

#include <algorithm>
#include <cmath>

namespace {

// Tracking reads the picture at this width at most: players stay many pixels wide, decoding stays cheap.
constexpr int trackingWidth = 1280;

} // namespace

std::unique_ptr<DrawingToolObjectTrackingFrames> SubVideoView::trackingFrames(double startSeconds)
{
    if (!m_currentHighlight)
        return nullptr;
    AngleLayoutPlayerItem builder({ std::static_pointer_cast<HighlightProtocol>(m_currentHighlight) });
    const auto item = builder.makeComposition(false);
    if (!item || !builder.composition || !item->videoComposition())
        return nullptr;
    const int natural = item->naturalSize().width() > 0 ? item->naturalSize().width() : trackingWidth;
    return DrawingToolObjectTrackingCompositionFrames::open(
        *builder.composition, item->videoComposition(), std::min(natural, trackingWidth), startSeconds);
}

void SubVideoView::setTracking(std::shared_ptr<DrawingToolObjectTracking> run)
{
    const bool running = run != nullptr;
    setDrawingToolObjectTracking(std::move(run));
    if (running)
        pausePlayer();
    m_subVideoPlayer->setCanScrub(!running);
    setTrackingProgress(0);
    m_trackingView->setVisible(running);
    if (running)
        m_trackingView->raise();
}

void SubVideoView::trackingDidAdvance(double seconds, double duration)
{
    if (!m_currentHighlight)
        return;
    seek(m_currentHighlight->start() + seconds);
    setTrackingProgress(duration > 0 ? std::clamp(seconds / duration, 0.0, 1.0) : 0);
}
