/*
 * Paints the newest frame as soon as it comes and keeps a clock beside it. The clock is a pair of
 * anchors, its own time and the host time at the same moment, and runs on by the host time passed
 * since. enqueue() compares each frame's time with it and moves it after a jump; the clock does
 * not delay or drop a frame.
 */
#include "capture/ui/SampleBufferPreviewView.h"

#include "media/CaptureSample.h"
#include "services/Logging.h"

#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace {

double steadySeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

SampleBufferPreviewView::SampleBufferPreviewView(QWidget* parent)
    : QWidget(parent)
    , m_hostClock(steadySeconds)
{
    logInternal(QStringLiteral("SampleBufferPreviewView"), QStringLiteral("init"));
    // Promises Qt that paintEvent() covers every pixel, which its black fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setClockTime(0);
}

void SampleBufferPreviewView::setHostClock(std::function<double()> clock)
{
    // Read with the old clock before the swap, so that the preview time goes on without a jump.
    const double now = clockTime();
    m_hostClock = std::move(clock);
    setClockTime(now);
}

double SampleBufferPreviewView::clockTime() const
{
    // Set to 5 at host time 100, the clock reads 7 at host time 102.
    return m_clockAnchor + (m_hostClock() - m_hostAnchor);
}

void SampleBufferPreviewView::setClockTime(double seconds)
{
    m_clockAnchor = seconds;
    m_hostAnchor = m_hostClock();
}

void SampleBufferPreviewView::enqueue(const CaptureVideoSample& sample)
{
    const double presentation = sample.time.seconds();
    // A frame without a finite time is shown but leaves the clock alone.
    if (std::isfinite(presentation)) {
        const double now = clockTime();
        const double distance = std::abs(presentation - now);
        // With the clock at 0.2, a frame at 5000 moves it to 5000; the next at 5000.03 is close
        // enough to leave it running.
        if (distance > maximumClockDistance) {
            std::printf("Change time: %g - %g = %g\n", now, presentation, distance);
            std::fflush(stdout);
            setClockTime(presentation);
            ++m_clockResyncs;
            flush();
        }
    }
    m_image = sample.image;
    ++m_framesShown;
    update();
}

void SampleBufferPreviewView::flush()
{
    m_image = QImage();
    update();
}

void SampleBufferPreviewView::startAfresh()
{
    m_framesShown = 0;
    m_clockResyncs = 0;
    setClockTime(0);
    flush();
}

void SampleBufferPreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull() || width() <= 0 || height() <= 0)
        return;
    // Fill the view: the largest part of the frame with the view's ratio, centred.
    const double scale = std::max(width() / double(m_image.width()), height() / double(m_image.height()));
    const QSizeF shown(width() / scale, height() / scale);
    const QRectF source(QPointF((m_image.width() - shown.width()) / 2, (m_image.height() - shown.height()) / 2), shown);
    painter.drawImage(QRectF(rect()), m_image, source);
}
