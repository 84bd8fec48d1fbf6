#pragma once

#include "media/VideoCompositionInstruction.h"
#include "services/StillFrameTimeRange.h"
#include "video/AnglePosition.h"

#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class AngleLayout;
class Composition;

// What the layout compositor draws over one range: a layout (or none: only still frames), fitted into the output
// frame, with the still frames of that range. Made on the main thread; immutable afterwards, so the rendering
// thread reads it freely: the layout and each placed angle's composition, rotation and natural size are taken
// over when the instruction is made, and later edits of the angles do not reach it.
class AngleLayoutCompositionInstruction : public VideoCompositionInstruction {
public:
    // The source tracks of `useOriginalTrackIDs` false are numbered from this on, by position index.
    static constexpr std::int32_t highlightTrackIDBase = 6000;

    // What the renderer needs of one position, taken at creation.
    struct PlacedAngle {
        AnglePosition position;
        bool hasAngle = false;
        double rotateAngle = 0;
        // Of the angle's composition; (1920, 1080) when it cannot be built.
        QSizeF naturalSize;
        std::shared_ptr<Composition> composition;
    };

    AngleLayoutCompositionInstruction(TimeRange timeRange, std::shared_ptr<const AngleLayout> layout,
        bool useOriginalTrackIDs, StillFrameList stillFrames, int highlightIndex, QSizeF masterSize, QSizeF layoutSize,
        QSizeF rasterSize);

    TimeRange timeRange() const override { return m_timeRange; }
    bool enablePostProcessing() const override { return overrideEnablePostProcessing; }
    bool containsTweening() const override { return m_containsTweening; }
    std::optional<std::vector<std::int32_t>> requiredSourceTrackIDs() const override
    {
        return m_requiredSourceTrackIDs;
    }
    std::int32_t passthroughTrackID() const override { return m_passthroughTrackID; }

    const std::shared_ptr<const AngleLayout>& layout() const { return m_layout; }
    const std::vector<PlacedAngle>& placedAngles() const { return m_placedAngles; }
    // The source track of position `index`.
    std::int32_t sourceTrackID(size_t index) const;

    bool overrideEnablePostProcessing = false;
    bool useOriginalTrackIDs = true;
    QSizeF masterSize;
    QSizeF rasterSize;
    QSizeF singleVideoSize;
    QSizeF layoutSize;
    QRectF masterRect;
    // In the output's own space (y up); centred, so the same rectangle with y from the top.
    QRectF layoutRect;
    double masterScale = 1;
    QTransform masterTransform;
    StillFrameList stillFrames;
    int highlightIndex = 0;
    // Set by the builders of highlight compositions before the instruction is handed on.
    bool doNotRender = false;
    bool renderForExport = false;

private:
    TimeRange m_timeRange;
    bool m_containsTweening = true;
    std::optional<std::vector<std::int32_t>> m_requiredSourceTrackIDs;
    std::int32_t m_passthroughTrackID = 0;
    std::shared_ptr<const AngleLayout> m_layout;
    std::vector<PlacedAngle> m_placedAngles;
};

// The largest rectangle of `aspect`'s proportions centred inside `bounds`.
QRectF rectWithAspectRatioInsideRect(const QSizeF& aspect, const QRectF& bounds);
