#pragma once

#include "media/CompositionSegment.h"
#include "media/MediaTime.h"
#include "media/VideoCompositionInstruction.h"

#include <QSize>
#include <QSizeF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <vector>

// The plain instruction of an export without a compositor of its own: one track's pictures, each placed by the
// transform in force at its time (the last one set at or before it), over black. Transforms work in the source's
// natural size, so a picture decoded smaller lands in the same place.
class TransformCompositionInstruction : public VideoCompositionInstruction {
public:
    struct Ramp {
        MediaTime at;
        QTransform transform;
        QSizeF sourceSize; // the natural size the transform was made for
    };

    TransformCompositionInstruction(TimeRange timeRange, std::int32_t trackID, bool enablePostProcessing = true)
        : m_timeRange(timeRange)
        , m_trackID(trackID)
        , m_enablePostProcessing(enablePostProcessing)
    {
    }

    TimeRange timeRange() const override { return m_timeRange; }
    bool enablePostProcessing() const override { return m_enablePostProcessing; }
    std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const override
    {
        return std::vector<std::int32_t> { m_trackID };
    }
    std::int32_t trackID() const { return m_trackID; }

    // One ramp at the start of every segment of `segments` that shows a video: its natural size scaled to
    // `renderSize` in each direction.
    static std::shared_ptr<TransformCompositionInstruction> scalingSegments(TimeRange timeRange, std::int32_t trackID,
        const std::vector<CompositionSegment>& segments, const QSize& renderSize);

    // Ramps are kept in time order.
    void setTransform(const MediaTime& at, const QTransform& transform, const QSizeF& sourceSize);
    const std::vector<Ramp>& ramps() const { return m_ramps; }
    // The ramp in force at `time`; null before the first.
    const Ramp* rampAt(const MediaTime& time) const;

private:
    TimeRange m_timeRange;
    std::int32_t m_trackID;
    bool m_enablePostProcessing;
    std::vector<Ramp> m_ramps;
};
