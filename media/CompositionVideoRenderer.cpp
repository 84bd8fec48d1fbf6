/*
 * Produces the output picture of a video composition for a given time, at no more than the render
 * size. There are two paths: when one track alone fills the frame and nothing is drawn over it,
 * its decoded frame is written straight to the output frame. Otherwise the tracks' pictures go to
 * the compositor in a request, and its result, or black, is written instead. Source files are
 * opened when first needed and kept open, so memory use grows with the number of different files.
 */
#include "media/CompositionVideoRenderer.h"

#include "media/CompositionRequest.h"
#include "media/FrameGrabber.h"
#include "media/MediaAsset.h"
#include "media/PictureYuv.h"
#include "media/RenderContext.h"
#include "media/TransformVideoCompositor.h"
#include "media/VideoComposition.h"
#include "media/VideoCompositor.h"

#include <algorithm>
#include <cmath>

// The frames of one composition video track at composition times, decoded from its segments' files.
class ExportTrackFrames {
public:
    ExportTrackFrames(std::int32_t trackID, std::vector<CompositionSegment> segments, QSize maximumSize)
        : trackID(trackID)
        , m_segments(std::move(segments))
        , m_maximumSize(maximumSize)
    {
    }

    // Nothing in a gap or past the end; an error when the file cannot be read. With `asDecoded`, the frame as
    // decoded (VideoFrame::decoded) and no picture; nothing either where the file's pictures are turned.
    Expected<std::optional<VideoFrame>, MediaError> frameAt(const MediaTime& time, bool asDecoded = false)
    {
        // The first segment that contains the time decides, even if it is a gap.
        const CompositionSegment* segment = nullptr;
        for (const auto& candidate : m_segments)
            if (candidate.targetRange.containsTime(time)) {
                segment = &candidate;
                break;
            }
        if (!segment || segment->isEmpty())
            return std::optional<VideoFrame>();
        const QString path = segment->asset->path();
        // Segments cut from the same file share one grabber, so going from one to the next does
        // not open the file again. A failed open is not remembered, and the next call tries again.
        auto found = m_grabbers.find(path);
        if (found == m_grabbers.end()) {
            FrameGrabber::Options options;
            options.maximumSize = m_maximumSize;
            options.cacheBytes = int64_t(32) << 20;
            auto opened = FrameGrabber::open(path, options);
            if (!opened)
                return opened.error();
            found = m_grabbers.emplace(path, std::move(*opened)).first;
        }
        FrameGrabber& grabber = *found->second;
        // A decoded frame does not have the track's rotation applied, so the caller gets nothing
        // and takes the path through pictures.
        if (asDecoded && grabber.track().rotationDegrees != 0)
            return std::optional<VideoFrame>();
        auto frame = asDecoded ? grabber.decodedFrameAt(segment->sourceTime(time))
                               : grabber.frameAt(segment->sourceTime(time));
        if (!frame)
            return frame.error();
        return std::optional<VideoFrame>(std::move(*frame));
    }

    // The natural size of the segment's picture at `time`, as shown; empty in a gap.
    QSize sizeAt(const MediaTime& time) const
    {
        // Reads the size from the asset's track description, without opening a grabber.
        for (const auto& segment : m_segments)
            if (segment.targetRange.containsTime(time) && !segment.isEmpty() && segment.asset)
                if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
                    return source->displaySize();
        return {};
    }

    std::int32_t trackID;

private:
    std::vector<CompositionSegment> m_segments;
    // Left unset when pictures are drawn at full scale.
    QSize m_maximumSize;
    std::map<QString, std::unique_ptr<FrameGrabber>> m_grabbers;
};

CompositionVideoRenderer::CompositionVideoRenderer(
    std::shared_ptr<const VideoComposition> videoComposition, const std::vector<Source>& tracks, int outputWidth)
    : m_videoComposition(std::move(videoComposition))
{
    const QSize render = m_videoComposition->renderSize;
    // Only ever shrinks: a render width of 1920 with an output width of 960 gives 0.5, and a wider
    // output stays at 1. The width test avoids a division by zero.
    const double scale = render.width() > 0 ? std::min(1.0, double(outputWidth) / render.width()) : 1.0;
    m_renderContext = std::make_shared<RenderContext>(render, scale, 4);
    m_compositor = m_videoComposition->makeCompositor ? m_videoComposition->makeCompositor()
                                                      : std::make_shared<TransformVideoCompositor>();
    // The compositor gets its context here, before any request can reach it.
    m_compositor->renderContextChanged(m_renderContext);
    for (const Source& track : tracks) {
        // The first segment with a known picture size stands for the whole track when the decoding
        // limit is set.
        QSize natural;
        for (const auto& segment : track.segments)
            if (segment.asset && natural.isEmpty())
                if (const MediaTrack* source = segment.asset->track(segment.sourceTrackID))
                    natural = source->displaySize();
        // Decoding no larger than the pictures are drawn saves the scaler most of its work.
        QSize maximum;
        // Rounded up so that decoding does not fall below the drawn size: 1919 * 0.5 = 959.5
        // becomes 960. The lower bound of 2 keeps very small pictures from shrinking to nothing.
        if (scale < 1 && !natural.isEmpty())
            maximum = QSize(std::max(2, int(std::ceil(natural.width() * scale))),
                std::max(2, int(std::ceil(natural.height() * scale))));
        m_sources.push_back(std::make_unique<ExportTrackFrames>(track.trackID, track.segments, maximum));
    }
}

CompositionVideoRenderer::~CompositionVideoRenderer()
{
    cancelPending();
}

void CompositionVideoRenderer::cancelPending()
{
    if (m_compositor)
        m_compositor->cancelAllPendingRequests();
}

std::optional<MediaError> CompositionVideoRenderer::renderInto(
    const MediaTime& time, AVFrame& frame, const QString& outputPath)
{
    // Only what is drawn over a picture needs it in 32 bits: the rest stays as decoded, scaled once.
    auto instruction = m_videoComposition->instructionAt(time);
    // Counts as drawn over when no instruction covers the time, too; this must match the condition
    // in render(), or the short path would lose the overlay.
    const bool laidOver = m_videoComposition->animationTool && (!instruction || instruction->enablePostProcessing());
    if (instruction && !laidOver) {
        for (auto& source : m_sources) {
            const QSize size = source->sizeAt(time);
            // The size is passed because whether a track fills the frame depends on its picture; a
            // track in a gap has none and is skipped.
            if (size.isEmpty() || m_compositor->soleFullFrameTrackID(*instruction, time, size) != source->trackID)
                continue;
            auto decoded = source->frameAt(time, true);
            if (!decoded)
                return decoded.error();
            // No decoded frame to use, for example because the file's pictures are turned: the
            // loop ends and the general path below draws the frame. A read error is returned
            // instead, without a second try.
            if (!*decoded || !(*decoded)->decoded)
                break;
            if (!writeDecodedToFrame(*(*decoded)->decoded, frame, m_decodedScaler))
                return MediaError(MediaErrorCode::EncodingFailed, outputPath);
            return std::nullopt;
        }
    }
    auto rendered = render(time);
    if (!rendered)
        return rendered.error();
    if (!writePictureToFrame(*rendered, frame, m_pictureScaler))
        return MediaError(MediaErrorCode::EncodingFailed, outputPath);
    return std::nullopt;
}

Expected<QImage, MediaError> CompositionVideoRenderer::render(const MediaTime& time)
{
    auto instruction = m_videoComposition->instructionAt(time);
    std::map<std::int32_t, CompositionRequest::SourceFrame> frames;
    // No list means no filter: frames are then fetched from every track.
    const auto required = instruction ? instruction->requiredSourceTrackIDs() : std::nullopt;
    for (auto& source : m_sources) {
        if (required && std::find(required->begin(), required->end(), source->trackID) == required->end())
            continue;
        auto frame = source->frameAt(time);
        if (!frame)
            return frame.error();
        // A track in a gap gets no entry, so the compositor sees a null source frame for it.
        if (*frame)
            frames.emplace(
                source->trackID, CompositionRequest::SourceFrame { (*frame)->image, (*frame)->colorDescription });
    }
    QImage composed;
    if (instruction) {
        auto request = std::make_shared<CompositionRequest>(time, instruction, std::move(frames));
        m_compositor->startRequest(request);
        // Blocks until the compositor finishes the request, which may happen inside startRequest()
        // or on another thread. A compositor must therefore settle every request it is given, or
        // rendering stops here.
        const auto outcome = request->waitForOutcome();
        if (const auto* rendered = std::get_if<CompositionRequest::Rendered>(&outcome))
            composed = rendered->image;
        else if (const auto* failed = std::get_if<Error>(&outcome))
            return MediaError(MediaErrorCode::EncodingFailed, QString(), failed->localizedDescription());
    }
    // Reached with a null image when no instruction covers the time, the request was cancelled or
    // the compositor returned an empty picture; all of these give a black frame.
    if (composed.isNull()) {
        composed = QImage(m_renderContext->pixelSize(), QImage::Format_RGB32);
        composed.fill(Qt::black);
    }
    // As on the platform, only the ranges whose instruction asks for it are post-processed.
    if (m_videoComposition->animationTool && (!instruction || instruction->enablePostProcessing())) {
        // QImage shares its pixels between copies, so the picture gets its own before the tool
        // draws on it; the compositor may still hold the original.
        composed.detach();
        m_videoComposition->animationTool(composed, time);
    }
    // Tested after the tool has run, since it may replace the image with one in another format.
    // Callers get one of these three 32-bit formats.
    if (composed.format() != QImage::Format_RGB32 && composed.format() != QImage::Format_ARGB32
        && composed.format() != QImage::Format_ARGB32_Premultiplied)
        composed = composed.convertToFormat(QImage::Format_RGB32);
    return composed;
}
