#pragma once

#include <QSize>

#include <cstdint>
#include <memory>

class CompositionRequest;
class MediaTime;
class RenderContext;
class VideoCompositionInstruction;

// Draws the output frames of a video composition. Players and exporters call it from their own threads: every
// request started is finished exactly once (see CompositionRequest), in any order the compositor likes.
class VideoCompositor {
public:
    virtual ~VideoCompositor() = default;

    virtual void startRequest(std::shared_ptr<CompositionRequest> request) = 0;
    // The requests started before this call that have not been rendered yet finish as cancelled.
    virtual void cancelAllPendingRequests() = 0;
    // Later requests draw into pictures of this context (its size or scale changed).
    virtual void renderContextChanged(std::shared_ptr<RenderContext> context) = 0;
    // The track whose frame (of `source` pixels) alone, upright and scaled onto the whole output, is all this
    // compositor would draw for `instruction` at `time`: nothing beside, around or over it. 0 otherwise. An export
    // then scales that frame straight into its encoder's picture instead of asking for a drawn one.
    virtual std::int32_t soleFullFrameTrackID(
        const VideoCompositionInstruction& instruction, const MediaTime& time, QSize source) const
    {
        (void)instruction;
        (void)time;
        (void)source;
        return 0;
    }
};
