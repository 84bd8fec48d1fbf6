/*
 * Keeps the magnification and the two scroll bars' values as the state of the zoom, and derives
 * the content's size, its position and the visible part from them. Wheel, menu, range and follow
 * requests all end in setMagnification, which updates the bars' ranges, scrolls, then places the
 * content. A changed bar value comes back through scrollContentsBy, which places the content
 * again. An event filter on the content and its child widgets brings their wheel events into the
 * same wheelEvent as the view's own.
 */
#include "video/ui/VideoScrollView.h"

#include <QCoreApplication>
#include <QChildEvent>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

VideoScrollView::VideoScrollView(QWidget* parent)
    : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("VideoScrollView"));
    setFrameShape(QFrame::NoFrame);
    // The keys belong to the pane around the picture (its arrows step frames): the view never takes the focus.
    setFocusPolicy(Qt::NoFocus);
    // Overlay scrolling: the bars take no room from the picture, which would change the picture's size.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Black shows wherever the content does not cover the viewport, as at a magnification below 1.
    QPalette black = viewport()->palette();
    black.setColor(QPalette::Window, Qt::black);
    viewport()->setPalette(black);
    viewport()->setAutoFillBackground(true);
}

void VideoScrollView::setDocumentView(QWidget* view)
{
    m_documentView = view;
    if (!view)
        return;
    view->setParent(viewport());
    watchWheel(view);
    placeDocumentView();
    // Reparenting hides a widget, so it has to be shown again.
    view->show();
}

void VideoScrollView::setMagnificationRange(double minimum, double maximum)
{
    m_minMagnification = minimum;
    // A maximum below the minimum is raised to it, because std::clamp needs ordered bounds.
    m_maxMagnification = std::max(minimum, maximum);
    // Brings the current magnification into the new range: 4 becomes 2 when the range is now 1 to
    // 2.
    setMagnification(m_magnification, QPointF());
}

QSizeF VideoScrollView::contentSize() const
{
    return QSizeF(viewport()->size()) * m_magnification;
}

QRectF VideoScrollView::visibleRect() const
{
    return QRectF(QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()), QSizeF(viewport()->size()));
}

QPointF VideoScrollView::contentPointAt(const QPointF& viewportPoint) const
{
    // The bars count in magnified coordinates, hence the division: at magnification 2 with the
    // horizontal bar at 300, viewport x 100 shows content x 200.
    return (visibleRect().topLeft() + viewportPoint) / m_magnification;
}

void VideoScrollView::setMagnification(double magnification, const QPointF& anchor)
{
    const double bounded = std::clamp(magnification, m_minMagnification, m_maxMagnification);
    // Where the anchor is on screen now, and where it will be in the magnified content.
    const QPointF onScreen = anchor * m_magnification - visibleRect().topLeft();
    // With the anchor at x 200, magnification 2 and the bar at 300, the anchor is at 100 on
    // screen. Going to 3 scrolls to 200 × 3 - 100 = 500, which leaves it at 100, unless the bar's
    // range stops it earlier.
    const bool changed = bounded != m_magnification;
    m_magnification = bounded;
    // Before the scroll: a bar cuts its value to its range, and the old range may be too short for
    // the new position.
    updateScrollRanges();
    scrollTo(anchor * m_magnification - onScreen);
    // Needed even after scrollTo: when the bars' values stay the same, scrollContentsBy is not
    // called, yet the content's size may have changed.
    placeDocumentView();
    if (changed)
        emit magnificationChanged(m_magnification);
    emit boundsChanged();
}

void VideoScrollView::followZoomOf(const VideoScrollView& other)
{
    setMagnification(other.magnification(), QPointF());
    const QRectF source = other.visibleRect();
    const QSizeF sourceContent = other.contentSize();
    // Taken after the magnification is set, which this view's own range may have bounded
    // differently from the other's. A source at x 400 of 1600 then puts content 800 wide at x 200.
    const QSizeF content = contentSize();
    if (sourceContent.isEmpty())
        return;
    scrollTo(QPointF(source.x() / sourceContent.width() * content.width(),
        source.y() / sourceContent.height() * content.height()));
}

void VideoScrollView::zoomVideoMenuItemClicked(int tag)
{
    const QPointF middle = contentPointAt(QRectF(viewport()->rect()).center());
    if (tag == -1)
        setMagnification(m_magnification - menuZoomStep, middle);
    else if (tag == 1)
        setMagnification(m_magnification + menuZoomStep, middle);
    else
        setMagnification(1, QPointF(0, 0));
}

namespace {

// The vertical delta in points; some systems report Alt with the wheel as horizontal scrolling.
double wheelDelta(const QWheelEvent& event)
{
    const QPoint pixels = event.pixelDelta();
    const QPoint angle = event.angleDelta();
    const int pixel = pixels.y() != 0 ? pixels.y() : pixels.x();
    if (pixel != 0)
        return pixel;
    const int degrees = angle.y() != 0 ? angle.y() : angle.x();
    // 120 is the angle delta of one usual wheel notch. It gives 5 points here, which zoomByWheel
    // turns into a magnification step of 0.5.
    return degrees / 120.0 * VideoScrollView::pointsPerNotch;
}

} // namespace

void VideoScrollView::zoomByWheel(QWheelEvent* event)
{
    // Mapped from the global position, because an event caught by the filter carries a position
    // local to the child it was sent to.
    const QPointF pointer = viewport()->mapFromGlobal(event->globalPosition());
    const double wanted = std::clamp(m_magnification + wheelDelta(*event) * wheelZoomFactor, 0.1, 10.0);
    setMagnification(wanted, contentPointAt(pointer));
}

void VideoScrollView::wheelEvent(QWheelEvent* event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    if (modifiers & Qt::AltModifier) {
        zoomByWheel(event);
        event->accept();
        return;
    }
    if ((modifiers & Qt::MetaModifier) || m_magnification == 1) {
        if (m_mainVideoPlayer) {
            // The filter would catch the forwarded event again when the player lies in the watched
            // content, and the call would recurse without end. The flag falls back when the block
            // is left.
            const QScopedValueRollback forwarding(m_forwardingWheel, true);
            QCoreApplication::sendEvent(m_mainVideoPlayer, event);
        }
        else
            event->ignore();
        return;
    }
    const QPoint pixels = event->pixelDelta();
    // A notch of 120 scrolls by 20 points; a pixel delta is taken as it is.
    const QPointF step = pixels.isNull() ? QPointF(event->angleDelta()) / 120.0 * 20 : QPointF(pixels);
    scrollTo(visibleRect().topLeft() - step);
    event->accept();
}

void VideoScrollView::watchWheel(QObject* object)
{
    // Installing the same filter on an object again does not make it run twice, so a widget may be
    // visited more than once.
    object->installEventFilter(this);
    for (QObject* child : object->children())
        if (child->isWidgetType())
            watchWheel(child);
}

bool VideoScrollView::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel is decided here whatever view of the content it reached; what goes on to the player is not
    // caught again.
    if (event->type() == QEvent::Wheel && !m_forwardingWheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    // Widgets added to the content later get the filter too, with their own children. The event
    // itself is not consumed.
    if (event->type() == QEvent::ChildAdded)
        if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
            watchWheel(child);
    return QAbstractScrollArea::eventFilter(watched, event);
}

void VideoScrollView::scrollTo(const QPointF& origin)
{
    // The bar bounds the value to its range, which is what keeps the visible part inside the
    // content.
    horizontalScrollBar()->setValue(int(std::lround(origin.x())));
    verticalScrollBar()->setValue(int(std::lround(origin.y())));
}

void VideoScrollView::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // The deltas are not needed: the position is computed from the bars' absolute values.
    placeDocumentView();
    emit boundsChanged();
}

void VideoScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRanges();
    placeDocumentView();
    emit boundsChanged();
}

void VideoScrollView::updateScrollRanges()
{
    const QSize view = viewport()->size();
    const QSizeF content = contentSize();
    horizontalScrollBar()->setPageStep(view.width());
    verticalScrollBar()->setPageStep(view.height());
    // A view 400 wide at magnification 1.5 has content 600 wide and a range of 0 to 200. Content
    // no larger than the view gives a range of 0. Rounding up keeps a last fraction of a pixel
    // reachable.
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.width())) - view.width()));
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(content.height())) - view.height()));
}

void VideoScrollView::placeDocumentView()
{
    if (!m_documentView)
        return;
    const QSizeF content = contentSize();
    m_documentView->setGeometry(-horizontalScrollBar()->value(), -verticalScrollBar()->value(),
        int(std::lround(content.width())), int(std::lround(content.height())));
}
