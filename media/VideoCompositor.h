#pragma once

#include <memory>

class CompositionRequest;
class RenderContext;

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
};
