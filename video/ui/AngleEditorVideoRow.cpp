/*
 * Draws one angle's videos as bars and turns mouse presses and drags on them into edits of the
 * shared session. Painting goes through a snapshot: bars() collects what is to be drawn,
 * drawBars() renders it into a pixmap, and paintEvent() copies the dirty part of that pixmap and
 * adds the time marker. A press starts a drag in the session, moves pass it the distance from the
 * press, and the release ends it. The signals tell the editor to refresh, so the row doesn't
 * repaint itself after an edit.
 */
#include "video/ui/AngleEditorVideoRow.h"

#include "video/Angle.h"
#include "video/AngleVideo.h"
#include "video/Angles.h"

#include "platform/Localized.h"
#include "services/Appearance.h"

#include <QFileInfo>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <cmath>

// The session is held by reference and must outlive the row. The angle is held weakly, so code
// here locks it and copes with null.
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
    // The editor calls this after every change of the bars too: those repaint the whole row.
    if (bars() != m_barsDrawn || m_barsPicture.isNull()) {
        m_currentPosition = fraction;
        update();
        return;
    }
    // An unchanged position with unchanged bars schedules no paint at all.
    if (fraction == m_currentPosition)
        return;
    // The old strip has to be taken before m_currentPosition changes, since markerStrip() reads
    // it; otherwise the old line would stay on screen.
    QRegion strips(markerStrip());
    m_currentPosition = fraction;
    update(strips + markerStrip());
}

QRect AngleEditorVideoRow::markerStrip() const
{
    // The one-pixel line, antialiased while a drop preview shows, with a pixel to spare on each side.
    const int x = int(std::floor(width() * m_currentPosition));
    // At width 1000 and fraction 0.25 the line is at x 250 and the strip covers pixels 248 to 252.
    return QRect(x - 2, 0, 5, height());
}

// Not clamped: times outside the duration land outside the row. With width 800 and duration 20,
// time 5 gives 200, and timeForX(200) gives 5 again.
double AngleEditorVideoRow::xForTime(double time) const
{
    const double duration = m_session.duration();
    return duration > 0 ? width() * time / duration : 0;
}

double AngleEditorVideoRow::timeForX(double x) const
{
    return width() > 0 ? m_session.duration() * x / width() : 0;
}

void AngleEditorVideoRow::setDropPreview(std::optional<DropPreview> preview)
{
    m_preview = preview;
    update();
}

// Bars that only touch don't overlap: against a video from 2 to 6, a preview starting at 6 or
// ending at 2 fits.
bool AngleEditorVideoRow::previewOverlaps() const
{
    auto angle = m_angle.lock();
    if (!m_preview || !angle)
        return false;
    const double start = m_preview->start;
    const double end = start + m_preview->duration;
    for (const auto& video : angle->videos()) {
        if (start < video->end() && video->start < end)
            return true;
    }
    return false;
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
        // The left handle is tested first, so it wins on a bar too narrow for both. On a bar from
        // 100 to 108, x 104 is the left handle and x 105 the right one.
        if (x < left + handleWidth)
            return { video, AngleEditorSession::Handle::left };
        if (x > right - handleWidth)
            return { video, AngleEditorSession::Handle::right };
        return { video, AngleEditorSession::Handle::none };
    }
    return { nullptr, AngleEditorSession::Handle::none };
}

// Positions are stored in pixels, so a new width or session duration makes the snapshot differ
// from m_barsDrawn just as an edit does. Whatever drawBars() comes to depend on belongs in here,
// or the picture goes stale.
AngleEditorVideoRow::Bars AngleEditorVideoRow::bars() const
{
    Bars bars;
    bars.size = size();
    auto angle = m_angle.lock();
    if (angle && m_session.duration() > 0) {
        for (const auto& video : angle->videos()) {
            // A video from 4 to 9 with 1 cut at the start and 2 at the end has its whole extent
            // from 3 to 11. Untrimmed videos keep zeros there, which drawBars() doesn't read.
            const bool trimmed = video->trimStart > 0 || video->trimEnd > 0;
            bars.videos.push_back({ xForTime(video->start), xForTime(video->end()),
                trimmed ? xForTime(video->start - video->trimStart) : 0,
                trimmed ? xForTime(video->end() + video->trimEnd) : 0, trimmed, video->selected, video->url });
        }
    }
    if (m_preview && m_session.duration() > 0) {
        const auto color = [](const char* name) { return Appearance::shared().color(QString::fromLatin1(name)); };
        bars.preview = std::pair(xForTime(m_preview->start), xForTime(m_preview->start + m_preview->duration));
        bars.overlaps = previewOverlaps();
        bars.previewPen = color(bars.overlaps ? "darkRed" : "darkGreen");
        bars.previewFill = color(bars.overlaps ? "lightRed" : "lightGreen");
    }
    return bars;
}

void AngleEditorVideoRow::drawBars(QPainter& painter, const Bars& bars) const
{
    painter.fillRect(QRect(QPoint(), bars.size), QColor(40, 40, 40));
    const double height = bars.size.height();
    for (const Bars::Video& video : bars.videos) {
        const QRectF bar(QPointF(video.start, 4), QPointF(video.end, height - 4));
        // The parts cut off, faintly.
        if (video.trimmed)
            painter.fillRect(
                QRectF(QPointF(video.wholeStart, 8), QPointF(video.wholeEnd, height - 8)), QColor(90, 110, 140, 90));
        painter.fillRect(bar, video.selected ? QColor(90, 150, 230) : QColor(70, 110, 170));
        painter.setPen(Qt::white);
        painter.drawText(bar.adjusted(handleWidth, 0, -handleWidth, 0), Qt::AlignVCenter | Qt::AlignLeft,
            QFileInfo(video.url).fileName());
        painter.fillRect(QRectF(bar.left(), bar.top(), 2, bar.height()), QColor(220, 220, 220));
        painter.fillRect(QRectF(bar.right() - 2, bar.top(), 2, bar.height()), QColor(220, 220, 220));
    }
    if (bars.preview) {
        const QRectF bar(QPointF(bars.preview->first, 4), QPointF(bars.preview->second, height - 4));
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(bars.previewPen, 1));
        painter.setBrush(bars.previewFill);
        painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        if (bars.overlaps) {
            painter.setPen(Qt::white);
            painter.drawText(bar.adjusted(2, 2, -2, -2), Qt::AlignVCenter | Qt::AlignLeft,
                localized("Add after", "angle editor drop preview"));
        }
    }
}

void AngleEditorVideoRow::paintEvent(QPaintEvent* event)
{
    Bars now = bars();
    const qreal ratio = devicePixelRatioF();
    // A changed pixel ratio, as on a move to another screen, needs a new picture even when the
    // bars are the same.
    if (now != m_barsDrawn || m_barsPicture.isNull() || m_barsPicture.devicePixelRatio() != ratio) {
        m_barsPicture = QPixmap(size() * ratio);
        m_barsPicture.setDevicePixelRatio(ratio);
        QPainter picture(&m_barsPicture);
        drawBars(picture, now);
        m_barsDrawn = std::move(now);
    }
    QPainter painter(this);
    const QRect dirty = event->rect();
    // The source rectangle counts the pixmap's own pixels: at ratio 2, a dirty strip 5 wide at x
    // 10 is read from x 20, 10 wide.
    painter.drawPixmap(dirty.topLeft(), m_barsPicture,
        QRectF(QPointF(dirty.topLeft()) * ratio, QSizeF(dirty.size()) * ratio));
    if (m_barsDrawn.preview)
        painter.setRenderHint(QPainter::Antialiasing);
    const double x = width() * m_currentPosition;
    painter.setPen(QPen(QColor(120, 220, 120), 1));
    painter.drawLine(QPointF(x, 0), QPointF(x, height()));
}

void AngleEditorVideoRow::mousePressEvent(QMouseEvent* event)
{
    // Selection is cleared across all angles, so at most one video stays selected, and a press
    // beside the bars deselects.
    for (const auto& video : m_session.angles()->allVideos())
        video->selected = false;
    const auto [video, handle] = hit(event->position().x());
    m_dragging = video != nullptr;
    m_pressX = event->position().x();
    m_pressed = video;
    // Also true when no bar was hit; m_dragging keeps the move and release handlers from acting on
    // it then.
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
    // The distance is the total since the press, not since the last move: 50 pixels on a row 600
    // wide with duration 60 is 5 seconds.
    m_session.dragBy(offRow ? 0 : duration * (event->position().x() - m_pressX) / width());
    emit videoChanged();
    // The grab offset is taken after dragBy(0) has put the bar back, so the press position and the
    // start belong together: held at 7 on a bar starting at 5, it is 2.
    if (offRow && m_pressed)
        emit videoDraggedOver(m_pressed, event->globalPosition(), timeForX(m_pressX) - m_pressed->start);
}

void AngleEditorVideoRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    const int y = int(event->position().y());
    const bool offRow = m_moving && (y < 0 || y >= height());
    // The bar goes back to its old place before the drag ends; the move to another angle is left
    // to the receiver of videoDraggedOut.
    if (offRow)
        m_session.dragBy(0);
    m_session.endDrag();
    // The row gives up its reference before the signals go out. It is still used after
    // dragFinished, so a slot of that signal must not delete it.
    auto video = std::move(m_pressed);
    emit dragFinished();
    if (offRow && video && width() > 0)
        emit videoDraggedOut(video, event->globalPosition(), timeForX(m_pressX) - video->start);
}
