#include "video/ui/AngleEditorVideoRow.h"

#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include <QMouseEvent>
#include <QPainter>

AngleEditorVideoRow::AngleEditorVideoRow(
    AngleEditorSession& session, const std::shared_ptr<Angle>& angle, QWidget* parent)
    : QWidget(parent)
    , m_session(session)
    , m_angle(angle)
{
    setMinimumHeight(30);
    setMouseTracking(false);
}

void AngleEditorVideoRow::setCurrentPosition(double fraction)
{
    m_currentPosition = fraction;
    update();
}

double AngleEditorVideoRow::xForTime(double time) const
{
    const double duration = m_session.duration();
    return duration > 0 ? width() * time / duration : 0;
}

std::pair<std::shared_ptr<AngleVideo>, AngleEditorSession::Handle> AngleEditorVideoRow::hit(double x) const
{
    auto angle = m_angle.lock();
    if (!angle || m_session.duration() <= 0)
        return { nullptr, AngleEditorSession::Handle::none };
    for (const auto& video : angle->videos()) {
        const double left = xForTime(video->start);
        const double right = xForTime(video->end());
        if (!(left < x && x < right))
            continue;
        if (x < left + handleWidth)
            return { video, AngleEditorSession::Handle::left };
        if (x > right - handleWidth)
            return { video, AngleEditorSession::Handle::right };
        return { video, AngleEditorSession::Handle::none };
    }
    return { nullptr, AngleEditorSession::Handle::none };
}

void AngleEditorVideoRow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(40, 40, 40));
    auto angle = m_angle.lock();
    if (angle && m_session.duration() > 0) {
        for (const auto& video : angle->videos()) {
            const QRectF bar(QPointF(xForTime(video->start), 4), QPointF(xForTime(video->end()), height() - 4));
            // The parts cut off, faintly.
            if (video->trimStart > 0 || video->trimEnd > 0) {
                const QRectF whole(QPointF(xForTime(video->start - video->trimStart), 8),
                    QPointF(xForTime(video->end() + video->trimEnd), height() - 8));
                painter.fillRect(whole, QColor(90, 110, 140, 90));
            }
            painter.fillRect(bar, video->selected ? QColor(90, 150, 230) : QColor(70, 110, 170));
            painter.setPen(Qt::white);
            painter.drawText(bar.adjusted(handleWidth, 0, -handleWidth, 0), Qt::AlignVCenter | Qt::AlignLeft,
                video->fileName());
            painter.fillRect(QRectF(bar.left(), bar.top(), 2, bar.height()), QColor(220, 220, 220));
            painter.fillRect(QRectF(bar.right() - 2, bar.top(), 2, bar.height()), QColor(220, 220, 220));
        }
    }
    const double x = width() * m_currentPosition;
    painter.setPen(QPen(QColor(120, 220, 120), 1));
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void AngleEditorVideoRow::mousePressEvent(QMouseEvent* event)
{
    for (const auto& video : m_session.angles()->allVideos())
        video->selected = false;
    const auto [video, handle] = hit(event->position().x());
    m_dragging = video != nullptr;
    m_pressX = event->position().x();
    m_pressed = video;
    m_moving = handle == AngleEditorSession::Handle::none;
    if (video) {
        video->selected = true;
        m_session.beginDrag(video, handle);
    }
    emit videoPressed();
}

void AngleEditorVideoRow::mouseMoveEvent(QMouseEvent* event)
{
    const double duration = m_session.duration();
    if (!m_dragging || width() <= 0 || duration <= 0)
        return;
    // Off the row a moved bar waits at its old place: it is going to another angle.
    const double y = event->position().y();
    const bool offRow = m_moving && (y < 0 || y >= height());
    m_session.dragBy(offRow ? 0 : duration * (event->position().x() - m_pressX) / width());
    emit videoChanged();
}

void AngleEditorVideoRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const int y = int(event->position().y());
    const bool offRow = m_moving && (y < 0 || y >= height());
    if (offRow)
        m_session.dragBy(0);
    m_session.endDrag();
    auto video = std::move(m_pressed);
    emit dragFinished();
    const double duration = m_session.duration();
    if (offRow && video && width() > 0)
        emit videoDraggedOut(video, event->globalPosition(), duration * m_pressX / width() - video->start);
}
