#pragma once

#include "media/VideoCompositor.h"
#include "platform/Error.h"
#include "platform/SerialQueue.h"

#include <QRectF>

#include <memory>

class CompositionRequest;
class RenderContext;

// The compositor's failures; the code is the case number.
enum class AngleLayoutVideoCompositorError {
    RenderContextFrameBufferFailed = 0,
    CantCreateEmptyPixelBuffer = 1,
    IncorrectVideoCompositionInstruction = 2,
    NoRenderContext = 3,
    clearBuffer = 4,
};
QString localizedDescription(AngleLayoutVideoCompositorError error);
using AngleLayoutVideoCompositorFailure = CodedError<AngleLayoutVideoCompositorError>;

// Draws every multi-angle picture: for each request it takes the source frames of the instruction's layout, scales,
// places and turns each angle into its cell with one transform, fits the layout into the output frame, and shows
// still frames in their place while they last. All rendering runs in order on its own serial queue; a request
// without new source frames repeats the last rendered one (never across highlights).
class AngleLayoutVideoCompositor : public VideoCompositor {
public:
    static std::shared_ptr<AngleLayoutVideoCompositor> create();
    // Requests still queued finish as cancelled.
    ~AngleLayoutVideoCompositor() override;

    void startRequest(std::shared_ptr<CompositionRequest> request) override;
    void cancelAllPendingRequests() override;
    void renderContextChanged(std::shared_ptr<RenderContext> context) override;
    std::int32_t soleFullFrameTrackID(
        const VideoCompositionInstruction& instruction, const MediaTime& time, QSize source) const override;

    // The largest output the highlight compositions render at, (0, 0, 3840, 2160).
    static const QRectF& maximumRenderRect();

    // What the rendering queue works on; the queue's tasks share it, so the compositor is never released on its
    // own queue.
    struct Renderer;

private:
    AngleLayoutVideoCompositor();

    std::shared_ptr<Renderer> m_renderer;
    SerialQueue m_renderingQueue { "com.Quorlane.VideoCompositorRenderingQueue" };
};
