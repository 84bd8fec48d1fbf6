// Mouse editing of the timeline canvas: selection, resizing by the edges, drawing new highlights, copying them
// to other rows, the rubber band and dragging highlights out. Modifiers are read once, at the press:
// Command ↔ Ctrl, Option ↔ Alt, Control ↔ Meta. A plain drag from a bar's edge resizes too, as Linux video editors
// do (Meta is the window manager's key on most desktops); from elsewhere on the bar it drags the highlight out.

#include "timeline/ui/TimelineView.h"

#include "platform/DragType.h"
#include "platform/KeyedArchiver.h"
#include "project/ProjectDocument.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"
#include "timeline/TimelineOrderings.h"
#include "timeline/ui/TimelineGestures.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"

#include <QDataStream>
#include <QDrag>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

constexpr double dragOutDistance = 3;

bool commandHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & TimelineGestures::drawKey;
}

bool controlHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & TimelineGestures::resizeKey;
}

bool optionHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & TimelineGestures::copyKey;
}

bool shiftHeld(Qt::KeyboardModifiers modifiers)
{
    return modifiers & Qt::ShiftModifier;
}

// The drag image of one highlight: a rounded square in its colour.
QPixmap dragImage(const QColor& color)
{
    QPixmap image(64, 64);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color.darker(150), 2));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(8, 16, 48, 32), 6, 6);
    return image;
}

} // namespace

bool TimelineView::nearBarEdge(const QRectF& bar, const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    // With Control the whole bar up to its middle counts; a plain press keeps the bar's middle half for dragging out.
    const double margin = std::min(10.0, bar.width() / (controlHeld(modifiers) ? 2 : 4));
    return point.x() < bar.left() + margin || point.x() > bar.right() - margin;
}

std::shared_ptr<Highlight> TimelineView::resizableHighlightAt(const QPointF& point, Qt::KeyboardModifiers modifiers)
{
    if (modifiers != Qt::NoModifier)
        return nullptr;
    for (const auto& location : hitsAt(point)) {
        if (location.eventContent.type != EventContentType::highlight || !location.contains(point))
            continue;
        if (auto highlight = location.eventContent.objectAs<Highlight>())
            return nearBarEdge(location.position, point, modifiers) ? highlight : nullptr;
    }
    return nullptr;
}

void TimelineView::beginResize(const std::shared_ptr<Highlight>& highlight, const QPointF& point)
{
    m_mouseDownPos = point;
    m_editHighlight = highlight;
    // Undo comes back to the times the bar has now, whatever edit last set them.
    highlight->beginDirectTimeChange();
}

std::optional<double> TimelineView::pointerTime(const QPointF& point, bool clamped) const
{
    if (!m_viewController || !m_viewController->timelineViewScroll())
        return std::nullopt;
    const double raw = timeForX(point.x());
    if (!clamped)
        return raw;
    return raw < 0 ? 0 : std::min(raw, m_timelineTime);
}

void TimelineView::mousePressEvent(QMouseEvent* event)
{
    // The hover tip is transient: a press anywhere ends it, rather than leave it over what the press now drags.
    closePopover();
    if (event->button() == Qt::LeftButton)
        press(event, 1);
    else
        QWidget::mousePressEvent(event);
}

void TimelineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    closePopover();
    if (event->button() == Qt::LeftButton)
        press(event, 2);
    else
        QWidget::mouseDoubleClickEvent(event);
}

void TimelineView::popUpMenuUnlessDoubleClicked(QMenu* menu, const QPoint& globalPosition)
{
    // The second click of a double click comes to the menu once it is up, and the double click never here: the
    // menu waits out the double-click time, and a further press drops it.
    dropPendingMenu();
    m_pendingMenu = menu;
    QTimer::singleShot(QGuiApplication::styleHints()->mouseDoubleClickInterval(), menu, [this, menu, globalPosition] {
        if (m_pendingMenu != menu)
            return;
        m_pendingMenu = nullptr;
        popUpMenu(menu, globalPosition);
    });
}

void TimelineView::dropPendingMenu()
{
    if (QMenu* menu = m_pendingMenu.data())
        menu->deleteLater();
    m_pendingMenu = nullptr;
}

void TimelineView::press(QMouseEvent* event, int clickCount)
{
    dropPendingMenu();
    if (!std::isfinite(m_currentVideoTime))
        return;
    const QPointF point = event->position();
    m_mouseDownPos.reset();
    m_editHighlight.reset();
    m_mouseDownEventPos = point;
    m_lastModifierFlags = event->modifiers();
    const auto modifiers = m_lastModifierFlags;
    const auto current = timeline();
    const std::initializer_list<EventContentType> clickKinds
        = { EventContentType::globalMarker, EventContentType::highlight, EventContentType::highlightEventRow,
              EventContentType::event, EventContentType::timedEvent };

    const EventLocationList hits = hitsAt(point);
    const auto firstHighlight = [&](std::initializer_list<EventContentType> kinds) -> std::shared_ptr<Highlight> {
        for (const auto& location : hits) {
            if (!location.isOneOf(kinds) || !location.contains(point))
                continue;
            if (auto highlight = location.eventContent.objectAs<Highlight>())
                return highlight;
        }
        return nullptr;
    };

    if (optionHeld(modifiers)) {
        if (const auto pressed = firstHighlight({ EventContentType::highlight }))
            m_tempHighlightOnDrag = pressed->duplicate();
        return;
    }
    if (controlHeld(modifiers)) {
        if (const auto pressed = firstHighlight({ EventContentType::highlight })) {
            if (clickCount == 2) {
                pressed->selected = true;
                update();
                contextMenuResize();
                return;
            }
            // A Control-click inside a bar is the secondary click; near its edges it resizes.
            if (QMenu* menu = menuForEvent(point, modifiers, clickCount)) {
                popUpMenuUnlessDoubleClicked(menu, event->globalPosition().toPoint());
                return;
            }
            beginResize(pressed, point);
        }
        return;
    }
    const auto edgeHighlight = clickCount == 1 ? resizableHighlightAt(point, modifiers) : nullptr;

    if (!commandHeld(modifiers) && !shiftHeld(modifiers) && current)
        current->deselectAll();

    if (clickCount == 2) {
        for (const auto& location : hits) {
            if (!location.isOneOf(clickKinds) || !location.contains(point))
                continue;
            const auto& content = location.eventContent;
            if (const auto marker = content.objectAs<GlobalMarker>()) {
                moveVideoTo(marker->time);
                return;
            }
            if (const auto highlight = content.objectAs<Highlight>()) {
                highlight->selected = true;
                update();
                return;
            }
            if (const auto event = content.objectAs<Event>()) {
                if (!event->time()) {
                    event->selected = true;
                    update();
                    return;
                }
                // A timed event moves the play head; a highlight further down the list may still be hit.
                if (MainVideo* video = mainVideo())
                    video->setCurrentTime(*event->time(), false);
            }
        }
    } else {
        for (const auto& location : hits) {
            if (!location.isOneOf(clickKinds) || !location.contains(point))
                continue;
            const auto& content = location.eventContent;
            if (const auto marker = content.objectAs<GlobalMarker>()) {
                if (shiftHeld(modifiers) && current) {
                    current->selectGlobalMarker(marker);
                } else {
                    marker->selected = !marker->selected;
                    if (current)
                        current->setLastSelectedGlobalMarker(marker);
                }
                update();
                return;
            }
            if (const auto highlight = content.objectAs<Highlight>()) {
                if (shiftHeld(modifiers) && current) {
                    current->selectHighlight(highlight);
                } else {
                    const auto row = highlight->row();
                    highlight->selected = row && row->selected ? false : !highlight->selected;
                    if (current)
                        current->setLastSelectedHighlight(highlight);
                }
                if (edgeHighlight == highlight)
                    beginResize(highlight, point);
                update();
                return;
            }
            if (const auto event = content.objectAs<Event>()) {
                event->selected = !event->selected;
                update();
                return;
            }
        }
    }
    m_mouseDownPos = point;
    update();
}

void TimelineView::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !std::isfinite(m_currentVideoTime)) {
        if (!event->buttons())
            hover(event->position(), event->modifiers());
        QWidget::mouseMoveEvent(event);
        return;
    }
    // The press opens the menu: it drags nothing, as the menu would take the pointer at once.
    if (m_pendingMenu)
        return;
    const auto modifiers = m_lastModifierFlags;
    if (m_editHighlight && m_mouseDownPos) {
        // A Control-press or a plain press on a bar's edge.
        if (const auto time = pointerTime(event->position(), true))
            dragResize(*time);
    } else if (controlHeld(modifiers)) {
        dragCarryOrOut(event);
    } else if (commandHeld(modifiers)) {
        if (m_mouseDownPos)
            dragDraw(event->position());
        else
            dragCarryOrOut(event);
    } else if (m_mouseDownPos) {
        dragRubberBand(event->position());
    } else {
        dragCarryOrOut(event);
    }
}

void TimelineView::dragResize(double time)
{
    const auto& highlight = m_editHighlight;
    if (!m_editSide) {
        const auto pressed = pointerTime(*m_mouseDownPos, false).value_or(0);
        const double middle = highlight->start() + (highlight->end() - highlight->start()) * 0.5;
        m_editSide = pressed < middle ? QStringLiteral("start") : QStringLiteral("end");
    }
    const auto row = highlight->row();
    const auto apply = [&] {
        // Neighbours in the row's list limit the edge.
        const Row::HighlightList* list = row ? &row->highlights() : nullptr;
        std::optional<std::size_t> index;
        if (list) {
            for (std::size_t i = 0; i < list->size(); ++i) {
                if ((*list)[i]->start() == highlight->start() && (*list)[i]->end() == highlight->end()) {
                    index = i;
                    break;
                }
            }
        }
        if (*m_editSide == QStringLiteral("start")) {
            const double lower = index && *index > 0 ? (*list)[*index - 1]->end() : 0;
            highlight->storeStart(time < lower ? lower : std::min(time, highlight->end()));
        } else if (highlight->start() > time) {
            highlight->storeEnd(highlight->start());
        } else {
            const double upper = index && *index + 1 < list->size() ? (*list)[*index + 1]->start() : m_timelineTime;
            highlight->storeEnd(std::min(time, upper));
        }
    };
    // Where the bar is drawn before it changes: found among the drawn entries, or in its row's band.
    std::optional<QRectF> drawnAt;
    for (const auto& location : m_eventLocations) {
        const bool own = location.eventContent.objectAs<Highlight>() == highlight;
        if (own || (row && location.eventContent.type == EventContentType::row
                && location.eventContent.objectAs<Row>() == row)) {
            const double x1 = xForTime(highlight->start());
            drawnAt = own ? location.position : QRectF(x1, location.position.top(), xForTime(highlight->end()) - x1, 0);
            if (own)
                break;
        }
    }
    // Times of a row's highlights change under its lock, like every other edit of its list.
    if (row)
        row->readWriteLock().write(apply);
    else
        apply();
    if (row)
        row->highlightTimesChanged();
    if (!videoIsPlaying())
        moveVideoTo(*m_editSide == QStringLiteral("start") ? highlight->start() : highlight->end());
    trackPlayhead = false;
    // Only the bar changes: the span it was last drawn over and the one it covers now, with what reaches beyond a
    // bar (the halo, the pixel columns that join narrow neighbours).
    if (drawnAt) {
        const double left = std::min(drawnAt->left(), xForTime(highlight->start())) - paintMargin - 1;
        const double right = std::max(drawnAt->right(), xForTime(highlight->end())) + paintMargin + 1;
        const int x = static_cast<int>(std::floor(left));
        // A bar's entry starts at its inset below the band's top, a band's at the top itself: both within -4.
        update(QRect(x, static_cast<int>(drawnAt->top()) - 4, static_cast<int>(std::ceil(right)) - x,
            static_cast<int>(rowHeight) + 6));
    } else {
        update();
    }
}

void TimelineView::dragDraw(const QPointF& point)
{
    const auto time = pointerTime(point, true);
    if (!time)
        return;
    if (!videoIsPlaying())
        moveVideoTo(*time);
    trackPlayhead = false;
    update();
    const double pointerRaw = pointerTime(point, false).value_or(0);
    const double pressRaw = pointerTime(*m_mouseDownPos, false).value_or(0);
    // A drawn highlight never starts before the start of the video.
    const double from = std::max(0.0, std::min(pointerRaw, pressRaw));
    const double to = std::max(0.0, std::max(pointerRaw, pressRaw));
    if (!m_tempHighlightOnDrag) {
        for (const auto& location : m_eventLocations) {
            if (location.eventContent.type != EventContentType::row)
                continue;
            const auto row = location.eventContent.objectAs<Row>();
            if (!row || !location.contains(point) || !location.contains(*m_mouseDownPos))
                continue;
            // The new highlight stays a preview on its row until the release adds it: inserted now, the row's
            // folding rules could hand back one of its highlights, which the drag would then stretch.
            m_tempHighlightOnDrag = std::make_shared<Highlight>(row, from, to);
            m_dragOffset = location.position.top();
            m_drawingNew = true;
            update();
            return;
        }
        return;
    }
    m_tempHighlightOnDrag->storeStart(from);
    m_tempHighlightOnDrag->storeEnd(to);
}

void TimelineView::dragRubberBand(const QPointF& point)
{
    if (!visibleRegion().boundingRect().contains(point.toPoint()) && m_viewController
        && m_viewController->timelineViewScroll())
        m_viewController->timelineViewScroll()->ensureVisible(
            static_cast<int>(point.x()), static_cast<int>(point.y()), 1, 1);
    if (m_selectionBox)
        m_selectionBox->point2 = point;
    else
        m_selectionBox = SelectionRect { *m_mouseDownPos, point };
    update();
}

void TimelineView::dragCarryOrOut(QMouseEvent* event)
{
    const QPointF point = event->position();
    if (m_tempHighlightOnDrag) {
        for (const auto& location : m_eventLocations) {
            if (location.eventContent.type == EventContentType::row && location.contains(point)
                && location.eventContent.objectAs<Row>())
                m_dragOffset = location.position.top();
        }
        update();
        return;
    }
    if (!m_mouseDownEventPos || m_draggingOut)
        return;
    const QPointF moved = point - *m_mouseDownEventPos;
    if (std::hypot(moved.x(), moved.y()) < dragOutDistance)
        return;
    startDragOut();
}

QMimeData* TimelineView::dragData(QColor* firstColor) const
{
    const auto current = timeline();
    if (!current)
        return nullptr;
    ProjectDocument* project = document();
    const bool eventMode = project && project->mode() == TimelineMode::event;
    const auto highlights = current->collectSelectedHighlights(eventMode, true);
    if (highlights.empty())
        return nullptr;

    if (firstColor) {
        // Event mode colours a highlight by the hue of its row's name among the event names, as the rows are drawn.
        *firstColor = highlights.front()->color();
        if (eventMode) {
            const QStringList names = current->eventNames() + current->timedEventNames();
            if (const auto index = rowNameIndex(names, *highlights.front()))
                *firstColor = QColor::fromHsvF(float(double(*index) / double(names.size())), 1, 1, 1);
        }
    }
    return highlightDragData(highlights);
}

QMimeData* TimelineView::highlightDragData(const std::vector<std::shared_ptr<Highlight>>& highlights)
{
    // One archive per highlight, in order: the items of the drag.
    QByteArray items;
    QDataStream stream(&items, QIODevice::WriteOnly);
    stream << static_cast<quint32>(highlights.size());
    for (const auto& highlight : highlights) {
        const auto archived = KeyedArchiver::archivedData(QVariant(highlight->toDictionary()));
        stream << (archived ? *archived : QByteArray());
    }
    auto* mime = new QMimeData;
    mime->setData(QString::fromLatin1(DragType::timelineHighlight), items);
    return mime;
}

QPixmap TimelineView::dragPixmap(const QColor& color)
{
    return dragImage(color);
}

void TimelineView::startDragOut()
{
    if (!timeline())
        return;
    const EventLocationList hits = hitsAt(*m_mouseDownEventPos);
    if (const auto* hit = findEventLocation(hits, *m_mouseDownEventPos, { EventContentType::highlight })) {
        if (const auto highlight = hit->eventContent.objectAs<Highlight>()) {
            const auto row = highlight->row();
            if (!highlight->selected && !(row && row->selected)) {
                highlight->selected = true;
                redrawOnMain();
            }
        }
    }
    QColor firstColor;
    QMimeData* mime = dragData(&firstColor);
    if (!mime)
        return;

    m_draggingOut = true;
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(dragImage(firstColor.isValid() ? firstColor : QColor(Qt::black)));
    drag->setHotSpot(QPoint(32, 32));
    // Copies inside the application; the drop target reads the type above.
    drag->exec(Qt::CopyAction);
    m_draggingOut = false;
    m_mouseDownEventPos.reset();
}

void TimelineView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    if (std::isfinite(m_currentVideoTime))
        release(event);
}

void TimelineView::release(QMouseEvent* event)
{
    const auto current = timeline();
    const QPointF point = event->position();

    if (m_editHighlight && m_editSide) {
        // Only a drag resizes: a click on an edge is a click.
        const auto highlight = m_editHighlight;
        if (highlight->end() != highlight->start()) {
            highlight->setStartEnd();
        } else if (const auto row = highlight->row()) {
            // The row keeps the times it removes for undo: those from before the drag, not the sliver.
            highlight->storeStart(highlight->oldStart);
            highlight->storeEnd(highlight->oldEnd);
            row->removeHighlight(highlight);
        }
        update();
    } else if (m_tempHighlightOnDrag && m_drawingNew) {
        // One undo step "Add highlight" for the whole drawing gesture.
        const auto drawn = m_tempHighlightOnDrag;
        if (const auto row = drawn->row())
            row->addHighlight(std::make_shared<Highlight>(row, drawn->start(), drawn->end()));
        update();
    } else if (m_tempHighlightOnDrag) {
        const auto copy = m_tempHighlightOnDrag;
        const auto sourceRow = copy->row();
        for (const auto& location : m_eventLocations) {
            if (location.eventContent.type != EventContentType::row || !location.contains(point))
                continue;
            const auto row = location.eventContent.objectAs<Row>();
            if (!row || (sourceRow && row->name() == sourceRow->name()))
                continue;
            row->addHighlight(copy, RowAddOptions { .quiet = false, .plain = false, .allowOverlap = true });
            break;
        }
        update();
    } else if (m_selectionBox) {
        if (!shiftHeld(event->modifiers()) && current)
            current->deselectAll();
        const QRectF band = m_selectionBox->rect();
        for (const auto& location : hitsIn(band)) {
            const QRectF& r = location.position;
            // Inclusive, so thin bars and markers on the band's edge are taken.
            if (r.left() > band.right() || r.right() < band.left() || r.top() > band.bottom()
                || r.bottom() < band.top())
                continue;
            if (const auto highlight = location.eventContent.objectAs<Highlight>())
                highlight->selected = true;
            else if (const auto event = location.eventContent.objectAs<Event>())
                event->selected = true;
        }
        update();
    }

    m_drawingNew = false;
    m_selectionBox.reset();
    m_editHighlight.reset();
    m_mouseDownPos.reset();
    m_editSide.reset();
    m_tempHighlightOnDrag.reset();
    m_dragOffset.reset();
    m_lastModifierFlags = {};
    updateSelectionState();
}
