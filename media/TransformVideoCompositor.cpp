/*
 * Answers each request before startRequest returns, with the source image itself, a newly drawn
 * picture or an error. renderContextChanged supplies the context that later requests draw into, so
 * a request arriving before any context fails. The mutex guards that pointer alone.
 */
#include "media/TransformVideoCompositor.h"

#include "media/CompositionRequest.h"
#include "media/RenderContext.h"
#include "media/TransformCompositionInstruction.h"
#include "platform/Localized.h"

#include <QPainter>

#include <cmath>

void TransformVideoCompositor::renderContextChanged(std::shared_ptr<RenderContext> context)
{
    std::lock_guard lock(m_mutex);
    m_context = std::move(context);
}

void TransformVideoCompositor::startRequest(std::shared_ptr<CompositionRequest> request)
{
    std::shared_ptr<RenderContext> context;
    {
        // The copied pointer keeps this context alive for the whole request, even when another
        // thread replaces it meanwhile, and the lock is not held while drawing.
        std::lock_guard lock(m_mutex);
        context = m_context;
    }
    const auto* instruction = dynamic_cast<const TransformCompositionInstruction*>(request->instruction().get());
    if (!context || !instruction) {
        request->finishWithError(Error(localized("The video composition cannot be drawn.", "export compositor")));
        return;
    }
    const QSize pixels = context->pixelSize();
    const auto* source = request->sourceFrame(instruction->trackID());
    const auto* ramp = instruction->rampAt(request->compositionTime());
    // With no usable frame or no ramp, the target stays the whole output.
    QRectF target { QPointF(), QSizeF(pixels) };
    if (source && !source->image.isNull() && ramp) {
        const QSizeF natural = ramp->sourceSize.isEmpty() ? QSizeF(source->image.size()) : ramp->sourceSize;
        const QRectF placed = ramp->transform.mapRect(QRectF(QPointF(), natural));
        // A 1920x1080 source under a half-size transform maps to 960x540; a render scale of 0.5
        // then makes it 480x270.
        const double scale = context->renderScale();
        target = QRectF(placed.x() * scale, placed.y() * scale, placed.width() * scale, placed.height() * scale);
    }
    const bool fills = std::abs(target.x()) < 0.5 && std::abs(target.y()) < 0.5
        && std::abs(target.width() - pixels.width()) < 0.5 && std::abs(target.height() - pixels.height()) < 0.5;
    // The image size must match too: a smaller decoded picture can fill the target and still need
    // scaling.
    if (source && !source->image.isNull() && fills && source->image.size() == pixels) {
        request->finish(source->image, source->colorDescription);
        return;
    }
    QImage picture = context->newPixelBuffer();
    if (picture.isNull()) {
        request->finishWithError(Error(localized("The video composition cannot be drawn.", "export compositor")));
        return;
    }
    picture.fill(Qt::black);
    if (source && !source->image.isNull()) {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, source->image);
    }
    request->finish(std::move(picture), source ? source->colorDescription : VideoColorDescription {});
}
