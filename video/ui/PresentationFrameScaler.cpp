/*
 * Paints a video frame and its drawings into one picture on a worker queue and hands each result
 * back on the thread of the object. scale() puts the request in a single slot and starts drain()
 * only if it is not running; drain() then paints until the slot is empty. The mutex guards the
 * slot, the spare picture and both flags, while render() and its helpers are static and work on
 * their arguments alone.
 */
#include "video/ui/PresentationFrameScaler.h"

#include "platform/SerialQueue.h"
#include "video/AngleLayoutCompositionInstruction.h"

#include <QPainter>
#include <QRegion>

#include <cmath>
#include <utility>

PresentationFrameScaler::PresentationFrameScaler(std::function<void(Result)> done, QObject* parent)
    : QObject(parent)
    , m_done(std::move(done))
    , m_queue(std::make_unique<SerialQueue>("presentation picture"))
{
}

PresentationFrameScaler::~PresentationFrameScaler()
{
    {
        // The flag ends drain() after the picture in hand, so the join waits for one painting at
        // most. The lock must be released before the join, because drain() needs it to leave.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_pending.reset();
    }
    // Joins the thread before the object goes: nothing is posted to it afterwards, and what was posted is dropped
    // with it.
    m_queue.reset();
}

void PresentationFrameScaler::scale(Request request)
{
    {
        std::lock_guard lock(m_mutex);
        m_pending = std::move(request);
        if (m_running || m_stopping)
            return;
        // Set under the lock that drain() holds when it clears the flag: a request is either seen
        // by the running loop or starts a new one, and none is left waiting.
        m_running = true;
    }
    m_queue->async([this] { drain(); });
}

void PresentationFrameScaler::drain()
{
    for (;;) {
        Request request;
        QImage spare;
        {
            std::lock_guard lock(m_mutex);
            if (!m_pending || m_stopping) {
                m_running = false;
                return;
            }
            request = std::move(*m_pending);
            m_pending.reset();
            spare = std::exchange(m_spare, QImage());
        }
        // Painted without the lock, so that scale() and recycle() do not wait for it.
        auto result = std::make_shared<Result>(render(request, std::move(spare)));
        QMetaObject::invokeMethod(
            this, [this, result] { m_done(std::move(*result)); }, Qt::QueuedConnection);
    }
}

void PresentationFrameScaler::recycle(QImage picture)
{
    std::lock_guard lock(m_mutex);
    m_spare = std::move(picture);
}

QRect PresentationFrameScaler::pixelsInside(const QRectF& place)
{
    // The corners of a QRect are inclusive, hence the - 1: a place from 10.4 to 20.6 covers pixels
    // 11 to 19 whole.
    return QRect(QPoint(int(std::ceil(place.left())), int(std::ceil(place.top()))),
        QPoint(int(std::floor(place.right())) - 1, int(std::floor(place.bottom())) - 1));
}

QRect PresentationFrameScaler::targetOf(const Request& request)
{
    const QRectF bounds(QPointF(), QSizeF(request.bounds));
    QRect covered;
    // toAlignedRect() rounds outwards, so partly covered edge pixels belong to the target. With
    // both images null it stays empty and render() paints nothing.
    for (const QImage* image : { &request.frame, &request.overlay })
        if (!image->isNull())
            covered |= rectWithAspectRatioInsideRect(QSizeF(image->size()), bounds).toAlignedRect();
    return covered & request.visible;
}

void PresentationFrameScaler::paintVideo(
    QPainter& painter, const QRectF& bounds, const QImage& frame, const QImage& overlay)
{
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!frame.isNull())
        painter.drawImage(rectWithAspectRatioInsideRect(QSizeF(frame.size()), bounds), frame);
    // The drawings cover the picture as they cover the window's.
    if (!overlay.isNull())
        painter.drawImage(rectWithAspectRatioInsideRect(QSizeF(overlay.size()), bounds), overlay);
}

PresentationFrameScaler::Result PresentationFrameScaler::render(const Request& request, QImage reused)
{
    Result result;
    result.target = targetOf(request);
    result.bounds = request.bounds;
    result.visible = request.visible;
    result.serial = request.serial;
    if (result.target.isEmpty())
        return result;
    // A fresh picture of a whole screen each frame would cost as many page faults as it has pages.
    const bool reusable = reused.size() == result.target.size() && reused.format() == QImage::Format_RGB32
        && reused.isDetached();
    result.picture = reusable ? std::move(reused) : QImage(result.target.size(), QImage::Format_RGB32);
    QPainter painter(&result.picture);
    const QRectF bounds(QPointF(), QSizeF(request.bounds));
    // The frame cannot be null here: without an overlay either, the target would have been empty.
    if (request.overlay.isNull()) {
        // Black only where the frame leaves pixels of the target untouched: its edges off the pixel grid.
        const QRectF place = rectWithAspectRatioInsideRect(QSizeF(request.frame.size()), bounds);
        for (const QRect& edge : QRegion(result.target).subtracted(QRegion(pixelsInside(place))))
            painter.fillRect(edge.translated(-result.target.topLeft()), Qt::black);
    } else {
        result.picture.fill(Qt::black);
    }
    // From widget to picture coordinates: with a target at (0, 218), that point lands on (0, 0).
    painter.translate(-result.target.topLeft());
    paintVideo(painter, bounds, request.frame, request.overlay);
    return result;
}
