/*
 * Keeps a track's transforms as a list sorted by time and looks up the one in force at a given
 * moment. scalingSegments fills such a list through setTransform, and rampAt relies on the order
 * setTransform keeps.
 */
#include "media/TransformCompositionInstruction.h"

#include "media/MediaAsset.h"

#include <algorithm>

void TransformCompositionInstruction::setTransform(
    const MediaTime& at, const QTransform& transform, const QSizeF& sourceSize)
{
    auto place = std::find_if(m_ramps.begin(), m_ramps.end(), [&](const Ramp& ramp) { return ramp.at >= at; });
    // An equal time replaces its ramp, so times stay unique. Otherwise the new ramp goes before
    // the first later one: with ramps at 0 and 4, one at 2 lands between them.
    if (place != m_ramps.end() && place->at == at) {
        *place = Ramp { at, transform, sourceSize };
        return;
    }
    m_ramps.insert(place, Ramp { at, transform, sourceSize });
}

// The pointer leads into m_ramps, so a later setTransform can invalidate it.
const TransformCompositionInstruction::Ramp* TransformCompositionInstruction::rampAt(const MediaTime& time) const
{
    const Ramp* found = nullptr;
    for (const Ramp& ramp : m_ramps) {
        if (ramp.at > time)
            break;
        found = &ramp;
    }
    return found;
}

std::shared_ptr<TransformCompositionInstruction> TransformCompositionInstruction::scalingSegments(
    TimeRange timeRange, std::int32_t trackID, const std::vector<CompositionSegment>& segments, const QSize& renderSize)
{
    auto instruction = std::make_shared<TransformCompositionInstruction>(timeRange, trackID);
    for (const auto& segment : segments) {
        if (!segment.asset)
            continue;
        const MediaTrack* source = segment.asset->track(segment.sourceTrackID);
        if (!source || source->displaySize().isEmpty())
            continue;
        const QSizeF natural(source->displaySize());
        instruction->setTransform(segment.targetRange.start(),
            QTransform::fromScale(renderSize.width() / natural.width(), renderSize.height() / natural.height()),
            natural);
    }
    return instruction;
}
