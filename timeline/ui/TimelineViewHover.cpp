// The hover popover of the canvas: what lies under the resting pointer, shown beside it on every move.

#include "timeline/ui/TimelineView.h"

#include "drawing/AnimatedDrawing.h"
#include "platform/Localized.h"
#include "services/Functions.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/ui/TimelineGestures.h"
#include "timeline/ui/TimelinePopover.h"
#include "timeline/ui/TimelineViewController.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolTip>

#include <cmath>

namespace {

// The badge of a highlight with still frames or drawings under the current layout: a pointed brush.
QIcon drawingsBadge()
{
    // The shapes are given on a 20 by 20 grid and scaled by 2 to the 40 by 40 picture, so the tip
    // at (3, 18) lands on (6, 36).
    QPixmap picture(40, 40);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(2, 2);
    painter.setPen(QPen(QColor(60, 60, 60), 1.2));
    painter.setBrush(QColor(230, 160, 40));
    QPainterPath handle;
    handle.moveTo(17, 3);
    handle.lineTo(19, 5);
    handle.lineTo(9, 15);
    handle.lineTo(7, 13);
    handle.closeSubpath();
    painter.drawPath(handle);
    painter.setBrush(QColor(60, 60, 60));
    QPainterPath tip;
    tip.moveTo(7, 13);
    tip.lineTo(9, 15);
    tip.lineTo(3, 18);
    tip.closeSubpath();
    painter.drawPath(tip);
    return QIcon(picture);
}

QString timeText(double seconds)
{
    return Functions::timeString(seconds);
}

} // namespace

// Walks the hits under the point and returns the text of the last one that has any, or an empty
// string, which the callers take as no popover. The badge belongs to that same entry: an event
// listed after a highlight with drawings replaces its text and clears its badge.
QString TimelineView::hoverText(const QPointF& point, Qt::KeyboardModifiers modifiers, bool* badge)
{
    if (badge)
        *badge = false;
    QString shown;
    // Without a scroll area the whole canvas counts as visible; with one, the viewport's rectangle
    // is brought into canvas coordinates to be compared with the hits.
    QRectF visible(rect());
    if (m_viewController && m_viewController->timelineViewScroll()) {
        const QWidget* viewport = m_viewController->timelineViewScroll()->viewport();
        visible = QRectF(mapFrom(viewport, QPoint(0, 0)), QSizeF(viewport->size()));
    }
    for (const auto& location : hitsAt(point)) {
        // Entries scrolled mostly out of sight tell nothing.
        if (!visible.contains(location.position.topLeft()) && !visible.contains(location.position.bottomRight()))
            continue;
        if (!location.contains(point))
            continue;
        const auto& content = location.eventContent;
        QString text;
        bool withBadge = false;
        if (content.type == EventContentType::globalMarker) {
            if (const auto marker = content.objectAs<GlobalMarker>())
                text = timeText(marker->time) + QStringLiteral(": ") + marker->name;
        } else if (content.type == EventContentType::highlight) {
            const auto highlight = content.objectAs<Highlight>();
            if (!highlight)
                continue;
            // The resize key held hides what lies under it and below it in the list.
            if (modifiers & TimelineGestures::resizeKey)
                break;
            // Highlight 3 with two events and a comment reads "#3", the two names on lines of
            // their own, a blank line, "Comment:" and the comment.
            text = QLatin1Char('#') + QString::number(highlight->number());
            if (!highlight->events().empty()) {
                QStringList names;
                for (const auto& event : highlight->events())
                    names.append(event->name());
                text += QLatin1Char('\n') + names.join(QLatin1Char('\n'));
            }
            if (const auto comment = highlight->comment())
                text += QStringLiteral("\n\nComment:\n") + *comment;
            const auto drawing = highlight->animatedDrawingInCurrentAngle();
            // A drawing without objects earns no badge; a still frame does so by itself.
            withBadge = !highlight->stillFramesInCurrentAngle().empty() || (drawing && !drawing->objects.empty());
        } else if (content.type == EventContentType::event || content.type == EventContentType::timedEvent) {
            const auto event = content.objectAs<Event>();
            // An event without a time yields no text, so an entry found earlier stays the one
            // shown.
            if (event && event->time())
                text = timeText(*event->time()) + QStringLiteral(": ") + event->name();
        }
        if (text.isEmpty())
            continue;
        // The last entry under the pointer that tells something is what shows.
        shown = text;
        if (badge)
            *badge = withBadge;
    }
    return shown;
}

// hover also compares the visible tooltip with this text to know its own hint again, so both uses
// must take it from here.
QString TimelineView::rowGestureHint()
{
    return localized("Ctrl-drag on a row draws a new highlight; drag a highlight's edge to change its start or end",
        "tooltip of a timeline row");
}

void TimelineView::hover(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    // Without a finite play time the cursor, tooltip and popover are left as they are.
    if (!std::isfinite(m_currentVideoTime))
        return;
    // The resize cursor over a bar's edge; the row's own space tells how to draw a highlight on it.
    if (resizableHighlightAt(point, modifiers))
        setCursor(Qt::SizeHorCursor);
    else
        updateCursor(modifiers);
    // The walk does not stop at the first hit: a row and a bar on it can both lie under the
    // pointer, and the hint needs a row without a bar.
    bool onRow = false;
    bool onBar = false;
    for (const auto& location : hitsAt(point)) {
        if (!location.contains(point))
            continue;
        onRow = onRow || location.eventContent.type == EventContentType::row;
        onBar = onBar || location.isOneOf({ EventContentType::highlight, EventContentType::highlightEventRow });
    }
    const bool hinted = onRow && !onBar;
    setToolTip(hinted ? rowGestureHint() : QString());
    // The hint shown over the row's space would stay up beside the bar's own popover.
    if (!hinted && QToolTip::isVisible() && QToolTip::text() == rowGestureHint())
        QToolTip::hideText();
    // Hidden before the new text is known, so that a point with nothing to tell leaves no old
    // popover behind.
    closePopover();
    bool badge = false;
    const QString text = hoverText(point, modifiers, &badge);
    if (text.isEmpty())
        return;
    if (!m_popover)
        m_popover = new TimelinePopover(this);
    m_popover->content = text;
    m_popover->icon = badge ? drawingsBadge() : QIcon();
    m_popover->setContent();
    m_popover->showBeside(mapToGlobal(point).toPoint());
    // refreshPopover has no mouse event to read, so it works from this point and these modifiers.
    m_popoverPoint = point;
    m_popoverModifiers = modifiers;
}

void TimelineView::closePopover()
{
    m_popoverNeedsCheck = false;
    if (m_popover)
        m_popover->hide();
}

// Marks a visible popover for a check and asks for a repaint instead of working out the text here.
// Qt merges several update calls into one paint, so many changes in a row stay cheap.
void TimelineView::recheckPopover()
{
    if (!m_popover || !m_popover->isVisible())
        return;
    m_popoverNeedsCheck = true;
    update();
}

// Works out the text anew for the remembered point, for content that changed while the pointer
// rested.
void TimelineView::refreshPopover()
{
    m_popoverNeedsCheck = false;
    if (!m_popover || !m_popover->isVisible())
        return;
    bool badge = false;
    const QString text = hoverText(m_popoverPoint, m_popoverModifiers, &badge);
    if (text.isEmpty()) {
        closePopover();
        return;
    }
    // The icon records the last badge: it is null exactly when none was set. With text and badge
    // unchanged the popover is left alone.
    if (text == m_popover->content && badge == !m_popover->icon.isNull())
        return;
    m_popover->content = text;
    m_popover->icon = badge ? drawingsBadge() : QIcon();
    m_popover->setContent();
    // Grown or shrunk, it stays whole on the screen.
    m_popover->showBeside(mapToGlobal(m_popoverPoint).toPoint());
}

void TimelineView::leaveEvent(QEvent* event)
{
    closePopover();
    QWidget::leaveEvent(event);
}
