#pragma once

#include "media/CompositionSegment.h"
#include "media/FFmpegPointers.h"
#include "media/MediaError.h"
#include "media/MediaTime.h"
#include "platform/Expected.h"

#include <QImage>
#include <QSize>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ExportTrackFrames;
class RenderContext;
class VideoCompositor;
struct VideoComposition;

// Draws a composition's pictures through its video composition: the source frames each instruction needs are
// decoded from the segments' files, the compositor composes them and the animation tool lays its overlays over the
// result. Pictures come out at the render size (smaller when `outputWidth` is narrower), 32-bit (A)RGB. One thread.
class CompositionVideoRenderer {
public:
    struct Source {
        std::int32_t trackID = 0;
        std::vector<CompositionSegment> segments;
    };

    CompositionVideoRenderer(
        std::shared_ptr<const VideoComposition> videoComposition, const std::vector<Source>& tracks, int outputWidth);
    ~CompositionVideoRenderer();
    CompositionVideoRenderer(const CompositionVideoRenderer&) = delete;
    CompositionVideoRenderer& operator=(const CompositionVideoRenderer&) = delete;

    // The picture shown at `time`; black where no instruction or source covers it.
    Expected<QImage, MediaError> render(const MediaTime& time);
    // The same picture written into an encoder's frame (writable, of its own size and format; BT.709 limited
    // range). Where the compositor would draw one source frame onto the whole picture and nothing is laid over
    // it, that frame is scaled straight into the encoder's format by the filter the decoders' pictures are
    // scaled with (see FrameGrabberScaler), never through a 32-bit picture. `outputPath` is named where the
    // conversion fails.
    std::optional<MediaError> renderInto(const MediaTime& time, AVFrame& frame, const QString& outputPath);
    void cancelPending();

private:
    std::shared_ptr<const VideoComposition> m_videoComposition;
    std::vector<std::unique_ptr<ExportTrackFrames>> m_sources;
    std::shared_ptr<VideoCompositor> m_compositor;
    std::shared_ptr<RenderContext> m_renderContext;
    ScaleContextPointer m_pictureScaler;
    ScaleContextPointer m_decodedScaler;
};
