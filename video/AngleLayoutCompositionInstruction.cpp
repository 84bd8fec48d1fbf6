/*
 * Fixes the geometry and the angle data needed to draw a range, so that the compositor does not
 * have to ask the angles again. The constructor fits the layout into the output frame, derives
 * scale, offset and cell size, and then records one entry per position. These entries share their
 * index with the layout's positions, and the track lookup depends on that.
 */
#include "video/AngleLayoutCompositionInstruction.h"

#include "media/Composition.h"
#include "media/MediaAsset.h"
#include "video/Angle.h"
#include "video/AngleLayout.h"

#include <algorithm>

namespace {

QSizeF naturalSizeOf(const std::shared_ptr<Composition>& composition)
{
    if (!composition)
        return QSizeF(1920, 1080);
    if (!composition->naturalSize().isEmpty())
        return composition->naturalSize();
    for (const auto& track : composition->tracks(MediaTrack::Kind::Video))
        for (const auto& segment : track->segments())
            if (segment.asset)
                if (const MediaTrack* video = segment.asset->preferredTrack(MediaTrack::Kind::Video))
                    if (!video->displaySize().isEmpty())
                        return video->displaySize();
    return QSizeF(1920, 1080);
}

} // namespace

QRectF rectWithAspectRatioInsideRect(const QSizeF& aspect, const QRectF& bounds)
{
    if (aspect.width() <= 0 || aspect.height() <= 0)
        return QRectF(bounds.center(), QSizeF(0, 0));
    // The smaller ratio keeps both sides inside: 2560 x 720 in 1920 x 1080 has the ratios 0.75 and
    // 1.5 and becomes 1920 x 540 at y 270.
    const double scale = std::min(bounds.width() / aspect.width(), bounds.height() / aspect.height());
    const QSizeF size(aspect.width() * scale, aspect.height() * scale);
    return QRectF(bounds.x() + (bounds.width() - size.width()) / 2, bounds.y() + (bounds.height() - size.height()) / 2,
        size.width(), size.height());
}

AngleLayoutCompositionInstruction::AngleLayoutCompositionInstruction(TimeRange timeRange,
    std::shared_ptr<const AngleLayout> layout, bool useOriginalTrackIDs, StillFrameList stillFrames, int highlightIndex,
    QSizeF masterSize, QSizeF layoutSize, QSizeF rasterSize)
    : useOriginalTrackIDs(useOriginalTrackIDs)
    , masterSize(masterSize)
    , rasterSize(rasterSize)
    , layoutSize(layoutSize)
    , stillFrames(std::move(stillFrames))
    , highlightIndex(highlightIndex)
    , m_timeRange(timeRange)
    , m_layout(std::move(layout))
{
    masterRect = QRectF(QPointF(0, 0), masterSize);
    layoutRect = rectWithAspectRatioInsideRect(layoutSize, masterRect);
    // The fit keeps the proportions, so both quotients give the same scale: a 2560 x 720 layout in
    // 1920 x 1080 gives 540 / 720 = 0.75.
    masterScale
        = layoutRect.x() > 0 ? layoutRect.width() / layoutSize.width() : layoutRect.height() / layoutSize.height();
    singleVideoSize
        = m_layout ? QSizeF(layoutSize.width() / m_layout->width, layoutSize.height() / m_layout->height) : masterSize;
    // Qt applies the left factor first: scale, then shift.
    masterTransform
        = QTransform::fromScale(masterScale, masterScale) * QTransform::fromTranslate(layoutRect.x(), layoutRect.y());
    if (!m_layout)
        return;
    for (const AnglePosition& position : m_layout->positions) {
        PlacedAngle placed { position };
        if (auto angle = position.angle.lock()) {
            placed.hasAngle = true;
            placed.rotateAngle = angle->rotateAngle;
            placed.composition = angle->composition();
            placed.naturalSize = naturalSizeOf(placed.composition);
        }
        // A position whose angle is gone is entered too; leaving it out would shift the index of
        // those after it.
        m_placedAngles.push_back(std::move(placed));
    }
}

std::int32_t AngleLayoutCompositionInstruction::sourceTrackID(size_t index) const
{
    if (useOriginalTrackIDs && index < m_placedAngles.size())
        return m_placedAngles[index].position.videoTrackID;
    // Position 2 reads track 6002; an index beyond the placed angles also ends here.
    return highlightTrackIDBase + std::int32_t(index);
}
