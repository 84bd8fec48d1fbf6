/*
 * Draws the frames of a layout on a serial queue. A queued request goes to the renderer's start(),
 * which has renderFrame() produce a picture, nothing or a failure, and finishes the request
 * accordingly; on nothing it draws the last successful request again. renderFrame() prefers a
 * still frame and otherwise places the source picture of each position with angleTransform(). The
 * frame history belongs to the queue alone, while the render context is guarded by a lock and the
 * two flags are atomic. The check for a single track that fills the frame uses the same placement,
 * so both agree on where a picture lands.
 */
#include "video/AngleLayoutVideoCompositor.h"

#include "media/CompositionRequest.h"
#include "media/RenderContext.h"
#include "media/VideoColorDescription.h"
#include "platform/Localized.h"
#include "services/Logging.h"
#include "video/AngleLayout.h"
#include "video/AngleLayoutCompositionInstruction.h"

#include <QPainter>
#include <QRegion>

#include <atomic>
#include <cmath>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

namespace {

const QString compositorName = QStringLiteral("AngleLayoutVideoCompositor");

// From the compositor's space (y up, `height` high) to the picture's rows (y down) at `pixelScale`.
QTransform toPixels(double height, double scaleX, double scaleY)
{
    // The flip comes first, then the scaling: with a height of 1080 and a scale of 0.5, y 1080
    // becomes row 0 and y 0 becomes row 540.
    return QTransform(1, 0, 0, -1, 0, height) * QTransform::fromScale(scaleX, scaleY);
}

// A picture's own rows (y down) into the compositor's space, where its bottom row lies at y 0.
QTransform fromPictureRows(double height)
{
    return QTransform(1, 0, 0, -1, 0, height);
}

// Opaque black wherever no opaque, upright picture will cover every pixel: filling the whole frame first would write
// each covered pixel twice.
void clearUncovered(QImage& output, const std::vector<std::pair<const QImage*, QTransform>>& draws)
{
    QRegion black(output.rect());
    for (const auto& [image, transform] : draws) {
        // A transparent picture lets the background through, and the bounding box of a turned one
        // is larger than the picture, so neither may take anything off the black region.
        if (image->hasAlphaChannel() || transform.m12() != 0 || transform.m21() != 0
            || transform.type() == QTransform::TxProject)
            continue;
        // A picture reaching from 0.5 to 100.5 wholly covers columns 1 to 99; columns 0 and 100
        // stay in the black region.
        const QRectF mapped = transform.mapRect(QRectF(image->rect()));
        // Only pixels wholly inside the picture count; those its edges cut go over black.
        const QRect inner(QPoint(int(std::ceil(mapped.left())), int(std::ceil(mapped.top()))),
            QPoint(int(std::floor(mapped.right())) - 1, int(std::floor(mapped.bottom())) - 1));
        if (inner.isValid())
            black -= inner;
    }
    for (const QRect& rect : black) {
        const QRect clipped = rect & output.rect();
        for (int y = clipped.top(); y <= clipped.bottom(); ++y) {
            // Writes four bytes per pixel, so the output has to be in a 32-bit format.
            auto* row = reinterpret_cast<QRgb*>(output.scanLine(y)) + clipped.left();
            std::fill(row, row + clipped.width(), qRgb(0, 0, 0));
        }
    }
}

// Where position `index`'s picture of `size` goes, from its rows into the compositor's space.
QTransform angleTransform(const AngleLayoutCompositionInstruction& instruction, size_t index, QSize size)
{
    const auto& angle = instruction.placedAngles()[index];
    const double cw = instruction.singleVideoSize.width();
    const double ch = instruction.singleVideoSize.height();
    const double lw = instruction.layoutSize.width();
    const double lh = instruction.layoutSize.height();
    const double w = size.width();
    const double h = size.height();
    const QSizeF natural = angle.hasAngle ? angle.naturalSize : QSizeF(w, h);
    // A frame wider than the natural size is measured against itself; any other is measured
    // against the natural size, and the difference is made up below.
    const QSizeF reference = w > natural.width() ? QSizeF(w, h) : natural;
    const double rw = reference.width();
    const double rh = reference.height();
    const AnglePosition& p = angle.position;
    // Positions count y from the top, this space from the bottom. In a 2 x 2 grid of 1280 x 720
    // cells, y 0.5 with scale 1 gives 0.5 * 1440 - 720 = 0, the bottom row.
    const QTransform placement = QTransform::fromTranslate(lw * p.x, (1 - p.y) * lh - ch * p.scale);
    QTransform scaling = QTransform::fromScale(cw / rw * p.scale, ch / rh * p.scale);
    // Makes up for a frame delivered smaller than the natural size: 960 x 540 for a 1920 x 1080
    // video is enlarged by 2, so it fills the same cell as the full frame would.
    if (rw > w || rh > h)
        scaling *= QTransform::fromScale(rw / w, rh / h);
    QTransform transform = scaling * placement * instruction.masterTransform;
    // Applied before the scaling, in the picture's own units. Half a turn about the origin takes
    // the picture to -w..0 by -h..0, and the shift by (w, h) brings it back onto its own
    // rectangle.
    if (angle.hasAngle && angle.rotateAngle != 0)
        transform = QTransform().rotateRadians(angle.rotateAngle) * QTransform::fromTranslate(w, h) * transform;
    return fromPictureRows(h) * transform;
}

} // namespace

QString localizedDescription(AngleLayoutVideoCompositorError error)
{
    switch (error) {
    case AngleLayoutVideoCompositorError::RenderContextFrameBufferFailed:
        return localized("Render context frame buffer failed", "error during video creation for player");
    case AngleLayoutVideoCompositorError::CantCreateEmptyPixelBuffer:
        return localized("Can't create an empty pixel buffer", "error during video creation for player");
    case AngleLayoutVideoCompositorError::IncorrectVideoCompositionInstruction:
        return localized("Incorrect video composition instruction received", "error during video creation for player");
    case AngleLayoutVideoCompositorError::NoRenderContext:
        return localized("No render context available", "error during video creation for player");
    case AngleLayoutVideoCompositorError::clearBuffer:
        return localized("Clear render buffer", "error during video creation for player");
    }
    return {};
}

const QRectF& AngleLayoutVideoCompositor::maximumRenderRect()
{
    static const QRectF rect(0, 0, 3840, 2160);
    return rect;
}

// Shared by the compositor and the blocks it queues, so that a block which runs while the
// compositor is being destroyed still has its state.
struct AngleLayoutVideoCompositor::Renderer {
    // A picture, nothing (the caller repeats the last frame) or a failure.
    using RenderResult = std::variant<std::monostate, QImage, AngleLayoutVideoCompositorFailure>;

    void start(const std::shared_ptr<CompositionRequest>& request);
    RenderResult renderFrame(const CompositionRequest& request);
    void applyAttachments(const VideoColorDescription& colors);

    // Replaced from any thread; the renderer takes it once per frame.
    std::mutex m_renderContextLock;
    std::shared_ptr<RenderContext> m_renderContext;
    std::atomic<bool> m_shouldCancelAllRequests { false };
    std::atomic<bool> m_compositorGone { false };
    // Read and written on the rendering queue only.
    std::shared_ptr<CompositionRequest> m_lastVideoCompositionRequest;
    int m_currentHighlightIndex = 0;
    // Outlives the single frame, so that a still frame can take the colors of the angles drawn
    // before it.
    std::optional<VideoColorDescription> m_lastAttachments;
    VideoColorDescription m_outputColors; // of the picture being rendered
};

std::shared_ptr<AngleLayoutVideoCompositor> AngleLayoutVideoCompositor::create()
{
    return std::shared_ptr<AngleLayoutVideoCompositor>(new AngleLayoutVideoCompositor());
}

AngleLayoutVideoCompositor::AngleLayoutVideoCompositor()
    : m_renderer(std::make_shared<Renderer>())
{
}

// The queue then runs what is still queued (finding the compositor gone) and joins its thread.
AngleLayoutVideoCompositor::~AngleLayoutVideoCompositor()
{
    m_renderer->m_compositorGone = true;
}

void AngleLayoutVideoCompositor::renderContextChanged(std::shared_ptr<RenderContext> context)
{
    std::lock_guard lock(m_renderer->m_renderContextLock);
    m_renderer->m_renderContext = std::move(context);
}

void AngleLayoutVideoCompositor::startRequest(std::shared_ptr<CompositionRequest> request)
{
    // The flags are read when the block runs, not when it is queued, so a cancellation also
    // reaches requests that are already waiting. The block holds the renderer rather than the
    // compositor itself.
    m_renderingQueue.async([renderer = m_renderer, request = std::move(request)] {
        if (renderer->m_compositorGone || renderer->m_shouldCancelAllRequests) {
            request->finishCancelled();
            return;
        }
        renderer->start(request);
    });
}

void AngleLayoutVideoCompositor::cancelAllPendingRequests()
{
    // With one request being drawn and two waiting, the two are cancelled and the first runs to
    // its end, as drawing does not look at the flag. A request queued after this call comes behind
    // the resetting block and is drawn.
    m_renderer->m_shouldCancelAllRequests = true;
    // A serial queue runs this after every request queued before it: those find the flag set.
    m_renderingQueue.async([renderer = m_renderer] { renderer->m_shouldCancelAllRequests = false; });
}

void AngleLayoutVideoCompositor::Renderer::start(const std::shared_ptr<CompositionRequest>& request)
{
    auto fail = [&](const AngleLayoutVideoCompositorFailure& failure) {
        // Clearing is an intended outcome, so it is neither logged nor reported as an error.
        if (failure.code() == AngleLayoutVideoCompositorError::clearBuffer) {
            request->finishCancelled();
            return;
        }
        logInternalParts({ compositorName, failure.localizedDescription() }, QStringLiteral("startRequest(_:)"));
        request->finishWithError(failure);
    };
    RenderResult result = renderFrame(*request);
    if (auto* failure = std::get_if<AngleLayoutVideoCompositorFailure>(&result))
        return fail(*failure);
    if (auto* image = std::get_if<QImage>(&result)) {
        // Keeps the request, not the picture, so a repeat is drawn into a buffer of the current
        // render context. Only a frame drawn for its own request is remembered; a repeat leaves
        // this unchanged.
        m_lastVideoCompositionRequest = request;
        request->finish(std::move(*image), m_outputColors);
        return;
    }
    if (m_lastVideoCompositionRequest) {
        // The picture freezes on the last frame drawn.
        RenderResult again = renderFrame(*m_lastVideoCompositionRequest);
        if (auto* failure = std::get_if<AngleLayoutVideoCompositorFailure>(&again))
            return fail(*failure);
        if (auto* image = std::get_if<QImage>(&again)) {
            request->finish(std::move(*image), m_outputColors);
            return;
        }
    }
    request->finishCancelled();
}

void AngleLayoutVideoCompositor::Renderer::applyAttachments(const VideoColorDescription& colors)
{
    m_lastAttachments = colors;
    m_outputColors = colors;
}

// Gives the track whose picture alone makes up the whole output at `time`, or 0 when there is
// none. Works from its arguments only and touches no renderer state. A sole position with scale
// 0.5 covers just part of the output and gives 0.
std::int32_t AngleLayoutVideoCompositor::soleFullFrameTrackID(
    const VideoCompositionInstruction& instruction, const MediaTime& time, QSize source) const
{
    const auto* layout = dynamic_cast<const AngleLayoutCompositionInstruction*>(&instruction);
    if (!layout || layout->doNotRender || !layout->layout() || layout->placedAngles().size() != 1 || source.isEmpty())
        return 0;
    for (const auto& still : layout->stillFrames)
        if (still && still->contains(time))
            return 0;
    const QSizeF master = layout->masterSize;
    if (master.width() <= 0 || master.height() <= 0)
        return 0;
    // Upright, not mirrored, and onto every pixel of the output and no further (to a thousandth of a pixel).
    const QTransform onto = angleTransform(*layout, 0, source) * toPixels(master.height(), 1, 1);
    // Half a turn can still count as plain scaling, with both factors negative, so the signs are
    // tested as well. An upright picture has a positive m22 because the two vertical flips cancel
    // out.
    if (onto.type() > QTransform::TxScale || onto.m11() <= 0 || onto.m22() <= 0)
        return 0;
    const QRectF covered = onto.mapRect(QRectF(QPointF(0, 0), QSizeF(source)));
    const double tolerance = 1e-3;
    if (std::abs(covered.left()) > tolerance || std::abs(covered.top()) > tolerance
        || std::abs(covered.right() - master.width()) > tolerance
        || std::abs(covered.bottom() - master.height()) > tolerance)
        return 0;
    return layout->sourceTrackID(0);
}

// The order of the exits matters: highlight state is settled before anything is drawn, black
// export frames come before the size check, and still frames come before the angles. An empty
// result asks start() to repeat the last frame, so it is returned only where that is acceptable.
AngleLayoutVideoCompositor::Renderer::RenderResult AngleLayoutVideoCompositor::Renderer::renderFrame(
    const CompositionRequest& request)
{
    const auto* instruction = dynamic_cast<const AngleLayoutCompositionInstruction*>(request.instruction().get());
    if (!instruction) {
        logInternalParts(
            { compositorName,
                localizedDescription(AngleLayoutVideoCompositorError::IncorrectVideoCompositionInstruction) },
            QStringLiteral("renderFrame(forRequest:)"));
        return AngleLayoutVideoCompositorFailure(AngleLayoutVideoCompositorError::IncorrectVideoCompositionInstruction);
    }
    if (instruction->doNotRender && !instruction->renderForExport) {
        // Forgotten here so that a later request with nothing to draw cannot bring back a picture
        // from before the clearing.
        m_lastVideoCompositionRequest.reset();
        return AngleLayoutVideoCompositorFailure(AngleLayoutVideoCompositorError::clearBuffer);
    }
    if (instruction->highlightIndex != m_currentHighlightIndex) {
        // A frozen frame never crosses into another highlight.
        m_currentHighlightIndex = instruction->highlightIndex;
        m_lastVideoCompositionRequest.reset();
        // Otherwise a still frame at the start of the new highlight would carry the colors of the
        // previous one.
        m_lastAttachments.reset();
    }
    std::shared_ptr<RenderContext> context;
    {
        std::lock_guard lock(m_renderContextLock);
        // The copy keeps this context alive to the end of the frame, even if another thread
        // replaces it meanwhile, and the lock is not held while drawing.
        context = m_renderContext;
    }
    QImage output = context ? context->newPixelBuffer() : QImage();
    if (output.isNull()) {
        logInternalParts({ compositorName, localizedDescription(AngleLayoutVideoCompositorError::NoRenderContext) },
            QStringLiteral("renderFrame(forRequest:)"));
        return AngleLayoutVideoCompositorFailure(AngleLayoutVideoCompositorError::NoRenderContext);
    }
    // Cleared for each frame, so one whose sources specify no colors does not pass on those of the
    // frame before.
    m_outputColors = {};
    if (instruction->doNotRender) {
        output.fill(Qt::black);
        return output; // black frames in an export
    }

    const QSizeF master = instruction->masterSize;
    // The scale below divides by both sides.
    if (master.width() <= 0 || master.height() <= 0)
        return std::monostate {};
    const QTransform pixels
        = toPixels(master.height(), output.width() / master.width(), output.height() / master.height());

    const MediaTime now = request.compositionTime();
    for (const auto& still : instruction->stillFrames) {
        if (!still || !still->contains(now))
            continue;
        std::optional<QImage> picture = still->image();
        if (picture && !picture->isNull()) {
            const double w = picture->width();
            const double h = picture->height();
            QTransform place;
            double width = w;
            double height = h;
            if (std::abs(h / w - master.height() / master.width()) < 1e-9) {
                if (QSizeF(w, h) != master) {
                    place = QTransform::fromScale(master.width() / w, master.height() / h);
                    width = master.width();
                    height = master.height();
                }
            } else {
                // With other proportions the height decides. An 800 x 600 picture in a 1920 x 1080
                // output whose layout fills the height is scaled by 1.8 to 1440 x 1080 and then
                // shifted by 240 to the middle; a very wide one runs past both sides.
                const double scale = instruction->layoutRect.height() / h;
                place = QTransform::fromScale(scale, scale);
                width = w * scale;
                height = h * scale;
            }
            if (width != master.width() || height != master.height())
                place *= QTransform::fromTranslate((master.width() - width) * 0.5, (master.height() - height) * 0.5);
            if (m_lastAttachments)
                applyAttachments(*m_lastAttachments);
            output.fill(Qt::black);
            QPainter painter(&output);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.setTransform(fromPictureRows(h) * place * pixels);
            painter.drawImage(QPointF(0, 0), *picture);
            painter.end();
            return output;
        }
        // A still frame is due but has no picture: the last frame stays up if there is one,
        // otherwise the search goes on to the next still frame and finally to the angles.
        if (m_lastVideoCompositionRequest)
            return std::monostate {};
    }

    const auto& layout = instruction->layout();
    const auto& placed = instruction->placedAngles();
    if (!layout || placed.empty())
        return std::monostate {};
    bool attachmentsTaken = false;
    // Last position first, so that the first ends up on top.
    std::vector<std::pair<const QImage*, QTransform>> draws;
    for (size_t i = placed.size(); i-- > 0;) {
        const CompositionRequest::SourceFrame* source = request.sourceFrame(instruction->sourceTrackID(i));
        // A position without a source frame leaves its area to whatever lies below it or to black;
        // the others are still drawn.
        if (!source)
            continue;
        // The loop runs backwards, so of three positions the one with index 2 is asked first, and
        // the first source that specifies colors sets them for the whole picture.
        if (!attachmentsTaken && source->colorDescription.isSpecified()) {
            applyAttachments(source->colorDescription);
            attachmentsTaken = true;
        }
        // Only a pointer is kept; the image belongs to the request, which outlives this list.
        draws.emplace_back(&source->image, angleTransform(*instruction, i, source->image.size()) * pixels);
    }
    if (draws.empty())
        return std::monostate {};
    // Has to come before the painter, since it writes straight into the rows, and takes the same
    // transforms as the drawing.
    clearUncovered(output, draws);
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const auto& [image, transform] : draws) {
        painter.setTransform(transform);
        painter.drawImage(QPointF(0, 0), *image);
    }
    // The painter works on `output`, so painting ends before the image is moved into the result.
    painter.end();
    return output;
}
