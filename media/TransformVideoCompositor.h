#pragma once

#include "media/VideoCompositor.h"

#include <memory>
#include <mutex>

// Draws TransformCompositionInstruction pictures on the caller's thread: the source frame placed by its transform,
// scaled to the render context, over black. A picture that already fills the output is handed on as it is.
class TransformVideoCompositor : public VideoCompositor {
public:
    void startRequest(std::shared_ptr<CompositionRequest> request) override;
    void cancelAllPendingRequests() override { }
    void renderContextChanged(std::shared_ptr<RenderContext> context) override;

private:
    std::mutex m_mutex;
    std::shared_ptr<RenderContext> m_context;
};
