/*
 * Paints the title column and answers what the pointer can hit. The paint handler walks the
 * project's current timeline from top to bottom, either by rows or, in event mode, by event names,
 * and hands each title to one drawing routine. That routine draws the title, asks for its badge
 * number and appends its hit entries, which the mouse code later searches in the same order. A
 * running y coordinate carries the layout, and its final value sets the widget's height.
 * Preferences are read once into flags, so they must be reloaded before a changed setting shows.
 */
#include "timeline/ui/TimelineTitles.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "services/Preferences.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"
#include "timeline/ui/TimelineCache.h"
#include "timeline/ui/TimelineViewController.h"

#include <QApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <set>

namespace {

constexpr double titleLineWidth = 0.5;

// Black or white, whichever reads better on the given colour. The limit itself goes to black: a
// brightness of 0.49 gives white, 0.5 gives black.
QColor contrastColor(const QColor& color)
{
    return brightness(color) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
}

// Small line icons in place of the images of the sub-row kinds, drawn in a 20 × 20 box.
void drawIcon(QPainter& painter, EventContentType kind, const QPointF& origin, const QColor& color)
{
    // The saved state undoes the shift of origin as well as pen and brush; without it the next
    // title would be drawn from the icon's corner.
    painter.save();
    painter.translate(origin);
    painter.setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    switch (kind) {
    case EventContentType::globalMarker: // a pin
        painter.setBrush(color);
        painter.drawEllipse(QRectF(6, 2, 8, 8));
        painter.drawLine(QPointF(10, 10), QPointF(10, 19));
        break;
    case EventContentType::highlight: { // a bolt
        QPainterPath bolt;
        bolt.moveTo(12, 1);
        bolt.lineTo(5, 11);
        bolt.lineTo(10, 11);
        bolt.lineTo(8, 19);
        bolt.lineTo(15, 8);
        bolt.lineTo(10, 8);
        bolt.closeSubpath();
        painter.setBrush(color);
        painter.drawPath(bolt);
        break;
    }
    case EventContentType::event: { // a tag
        QPainterPath tag;
        tag.moveTo(2, 5);
        tag.lineTo(12, 5);
        tag.lineTo(18, 10);
        tag.lineTo(12, 15);
        tag.lineTo(2, 15);
        tag.closeSubpath();
        painter.drawPath(tag);
        painter.drawEllipse(QRectF(11, 9, 2, 2));
        break;
    }
    case EventContentType::timedEvent: // a clock
        painter.drawEllipse(QRectF(2, 2, 16, 16));
        painter.drawLine(QPointF(10, 10), QPointF(10, 5));
        painter.drawLine(QPointF(10, 10), QPointF(14, 12));
        break;
    // A kind without an icon draws nothing, and the state is still restored below.
    default:
        break;
    }
    painter.restore();
}

// Decides whether a row's title gets a triangle and whether its open sub-rows are drawn. Only the
// events' own flag is asked, so a visible event in a hidden highlight is enough. A row without
// highlights gives false.
bool holdsVisibleEvent(const Row& row)
{
    return std::any_of(row.highlights().begin(), row.highlights().end(), [](const auto& highlight) {
        return std::any_of(highlight->events().begin(), highlight->events().end(),
            [](const auto& event) { return event->isVisible; });
    });
}

} // namespace

// The state of one paint. `y` is the top edge of the title to draw next: the paint handler moves
// it on, and the title drawing only reads it. The painter is held by reference, so a pass must not
// outlive the paint that made it.
struct TimelineTitles::Pass {
    QPainter& painter;
    double width = 0;
    double y = 0;
};

TimelineTitles::TimelineTitles(QWidget* parent)
    : QWidget(parent)
{
    reloadPreferences();
}

// Null once the view controller is gone or before one is set, since the controller is held by a
// QPointer. Callers have to test the result.
ProjectDocument* TimelineTitles::document() const
{
    return m_viewController ? m_viewController->document() : nullptr;
}

std::shared_ptr<Timeline> TimelineTitles::timeline() const
{
    ProjectDocument* project = document();
    return project ? project->timeline() : nullptr;
}

// The type is checked before the value, so a missing preference or one stored as another type
// turns its flag off; the text "true" does not count as a bool. Nothing is repainted here.
void TimelineTitles::reloadPreferences()
{
    const QVariant color = Preferences::get(QStringLiteral("timelineAppearanceColor"), QVariant());
    m_appearanceShowHighlightsInColor = color.typeId() == QMetaType::QString
        && color.toString() == QStringLiteral("Show highlights in colour");
    const QVariant count = Preferences::get(QStringLiteral("timelineShowHighlightCount"), QVariant());
    m_showHighlightCount = count.typeId() == QMetaType::Bool && count.toBool();
}

void TimelineTitles::detach()
{
    // With no hit entries a press finds nothing. The list stays empty while the project is
    // closing, because the paint handler then returns before it fills it.
    m_eventLocations.clear();
    draggingRow.reset();
    draggingOverRow.reset();
}

void TimelineTitles::refresh()
{
    // The controller goes first so that the canvas follows a change of open rows or selection
    // together with the titles.
    if (m_viewController)
        m_viewController->refreshAll();
    redrawLater();
}

void TimelineTitles::redrawLater()
{
    // The widget may be destroyed before the posted function runs; the QPointer is then null and
    // the call does nothing.
    QPointer<TimelineTitles> self(this);
    runOnMain([self] {
        if (self)
            self->update();
    });
}

void TimelineTitles::paintEvent(QPaintEvent*)
{
    ProjectDocument* project = document();
    const auto current = timeline();
    if ((current && (current->isImporting() || current->isHidden())) || (project && project->isClosing()))
        return;
    // Cleared only once the draw is certain to go ahead. The early return above leaves the entries
    // of the last draw in place, so they still match what was painted then.
    m_eventLocations.clear();
    if (!parentWidget())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    Pass pass { painter, double(width()), 0 };

    if (current) {
        const auto& markers = current->globalMarkers();
        // The markers' title exists only while at least one marker is visible; otherwise the first
        // row starts at y 0.
        if (std::any_of(markers.begin(), markers.end(), [](const auto& marker) { return marker->isVisible; })) {
            drawTitle(pass,
                localized("Global Markers", "The title of the row where the global markers are placed in the timeline"),
                Appearance::shared().color(QStringLiteral("rowColor")),
                EventContent(EventContentType::globalMarker, current), false, EventContentType::globalMarker);
            pass.y = titleHeight;
        }

        if (project && project->mode() == TimelineMode::event) {
            const QStringList names = current->eventNames();
            const QStringList timedNames = current->timedEventNames();
            // Both lists share one range of colour indexes. With 3 untimed and 2 timed names the
            // count is 5: the untimed rows take 0 to 2 and the timed ones 3 to 4.
            const int count = static_cast<int>(names.size() + timedNames.size());
            const auto drawNameRows = [&](const QStringList& list, int firstIndex, bool timed) {
                for (qsizetype i = 0; i < list.size(); ++i) {
                    const QString& name = list[i];
                    const QColor color = TimelineCache::eventRowColor(firstIndex + static_cast<int>(i), count);
                    const bool open
                        = timed ? current->openTimedEventRows().contains(name) : current->openEventRows().contains(name);
                    EventContent content(timed ? EventContentType::timedEventRow : EventContentType::eventRow, current);
                    content.extra = name;
                    // Set for both open and closed rows of the event view, and left without a
                    // value for the event sub-rows of a highlight row. The mouse code tells the
                    // two uses of `eventRow` apart by whether a value is present, not by the
                    // value.
                    content.extraBool = open;
                    drawTitle(pass, name, color, content, true, EventContentType::eventViewRow);
                    if (open) {
                        const QStringList rows
                            = timed ? current->timedEventOccurrences(name) : current->eventOccurrences(name);
                        for (const auto& rowName : rows) {
                            pass.y += titleHeight;
                            // Here the content's object is the event name and `extra` the row
                            // name. Under a highlight row it is the other way round: the object is
                            // the row and `extra` the event name. The badge count and the mouse
                            // code rely on this.
                            EventContent sub(
                                timed ? EventContentType::timedEventRowOpen : EventContentType::eventRowOpen, name);
                            sub.extra = rowName;
                            drawTitle(pass, rowName, color, sub, false,
                                timed ? EventContentType::timedEvent : EventContentType::highlight);
                        }
                    }
                    // Sub-rows step down before they are drawn, so one more step closes the group
                    // whether it is open or not. An open name at y 30 with two occurrences draws
                    // at 30, 60 and 90, and the next name starts at 120.
                    pass.y += titleHeight;
                }
            };
            drawNameRows(names, 0, false);
            drawNameRows(timedNames, static_cast<int>(names.size()), true);
        } else {
            for (const auto& row : current->rows()) {
                if (!row->isVisible)
                    continue;
                const bool hasEvents = holdsVisibleEvent(*row);
                drawTitle(pass, row->name(), row->color(), EventContent(EventContentType::row, row), hasEvents,
                    EventContentType::row);
                // A row left open shows no sub-rows once it has no visible event, and it has no
                // triangle then either. The flag itself is kept, so the sub-rows return with the
                // events.
                if (row->open && hasEvents) {
                    for (const auto& name : row->eventNames()) {
                        pass.y += titleHeight;
                        EventContent sub(EventContentType::eventRow, row);
                        sub.extra = name;
                        drawTitle(pass, name, row->color(), sub, false, EventContentType::event);
                    }
                    for (const auto& name : row->timedEventNames()) {
                        pass.y += titleHeight;
                        EventContent sub(EventContentType::timedRow, row);
                        sub.extra = name;
                        drawTitle(pass, name, row->color(), sub, false, EventContentType::timedEvent);
                    }
                }
                pass.y += titleHeight;
            }
        }
    }

    m_drawnHeight = pass.y;
    // The column fills at least its parent's height. With a parent of 400, 610 points of titles
    // give 610 and 90 points give 400.
    const int wanted = static_cast<int>(std::ceil(std::max<double>(parentWidget()->height(), pass.y)));
    if (wanted != height()) {
        QPointer<TimelineTitles> self(this);
        // The resize is queued so that the widget does not change its size in the middle of its
        // own paint. The paint that follows works out the same height and asks for nothing more,
        // which ends the cycle.
        QMetaObject::invokeMethod(
            this,
            [self, wanted] {
                if (self)
                    self->resize(self->width(), wanted);
            },
            Qt::QueuedConnection);
    }
}

// Draws one title at the pass's y and appends its hit entries. `kind` chooses the look and the way
// of counting, while `content` is what a press on the title will act on; the two may differ in
// type, as for the rows of the event view.
void TimelineTitles::drawTitle(Pass& pass, const QString& name, const QColor& color, const EventContent& content,
    bool hasTriangle, EventContentType kind)
{
    QPainter& painter = pass.painter;
    const Appearance& appearance = Appearance::shared();
    const double w = pass.width;
    const double y = pass.y;
    // When highlights carry the colour, all titles share one neutral background, and the row's own
    // colour is left to the swatch and the icons.
    const QColor background = m_appearanceShowHighlightsInColor ? appearance.color(QStringLiteral("rowColor")) : color;

    bool open = false;
    bool dragged = false;
    bool over = false;
    if (kind == EventContentType::row) {
        if (const auto row = content.objectAs<Row>()) {
            open = row->open;
            const auto draggedRow = draggingRow.lock();
            const auto overRow = draggingOverRow.lock();
            // Rows are matched by name, as the drag code compares them.
            dragged = draggedRow && draggedRow->name() == row->name();
            // The dragged row is never its own drop target, so no insertion line appears on it.
            over = !dragged && overRow && overRow->name() == row->name();
        }
    } else if (kind == EventContentType::eventViewRow) {
        open = content.extraBool.value_or(false);
    }

    const QRectF title(0, y, w, titleHeight);
    painter.setPen(QPen(appearance.color(QStringLiteral("rowBorder")), titleLineWidth));
    painter.setBrush(dragged ? withAlpha(background, 0.4) : background);
    painter.drawRect(title);

    const QColor nameColor = dragged ? withAlpha(contrastColor(background), 0.8) : contrastColor(background);
    bool iconShift = false;
    if (kind == EventContentType::row || kind == EventContentType::eventViewRow) {
        if (hasTriangle) {
            QPainterPath triangle;
            // An open row's triangle points down, a closed one's to the right.
            if (open) {
                triangle.moveTo(8, y + 12);
                triangle.lineTo(18, y + 12);
                triangle.lineTo(13, y + 20);
            } else {
                triangle.moveTo(10, y + 10);
                triangle.lineTo(10, y + 20);
                triangle.lineTo(18, y + 15);
            }
            triangle.closeSubpath();
            painter.setPen(Qt::NoPen);
            painter.setBrush(dragged ? withAlpha(appearance.color(QStringLiteral("textColor")), 0.8)
                                     : contrastColor(background));
            painter.drawPath(triangle);
        }
        if (over) {
            painter.setPen(QPen(QApplication::palette().color(QPalette::Highlight), titleLineWidth));
            // The line marks where the row would land: near the bottom edge of this title for
            // below, on its top edge for above.
            const double lineY = draggingPosition ? y + 29 : y;
            painter.drawLine(QPointF(0, lineY), QPointF(w, lineY));
        }
    } else if (kind == EventContentType::globalMarker || kind == EventContentType::highlight
        || kind == EventContentType::event || kind == EventContentType::timedEvent) {
        const QColor tint = kind == EventContentType::globalMarker ? appearance.color(QStringLiteral("textColor"))
            : m_appearanceShowHighlightsInColor                     ? color
                                                                    : contrastColor(background);
        // The 20-point icon box covers x 20 to 40, which is why the text of a title with an icon
        // starts at 40 instead of 25.
        drawIcon(painter, kind, QPointF(20, y + 4), tint);
        iconShift = true;
    }

    painter.save();
    // A long name is cut off at the title's edge. The restore below lifts the clip again before
    // the next title, which lies outside it.
    painter.setClipRect(title);
    painter.setPen(nameColor);
    const double textX = iconShift ? 40 : 25;
    painter.drawText(QRectF(textX, y + 1.5, w - textX, titleHeight - 1.5), Qt::AlignLeft | Qt::AlignVCenter,
        name);
    painter.restore();

    if (kind == EventContentType::globalMarker || kind == EventContentType::row
        || kind == EventContentType::eventViewRow) {
        painter.setPen(QPen(appearance.color(QStringLiteral("rowBorder")), titleLineWidth));
        painter.setBrush(color);
        painter.drawRect(QRectF(w - 10, y, 10, titleHeight));
    }

    if (m_showHighlightCount) {
        const QString count = QString::number(badgeCount(kind, content, name));
        const double textWidth = painter.fontMetrics().horizontalAdvance(count) + 10;
        // The right edge always falls at w - 18, whatever the number's width, which leaves 8
        // points before the swatch at w - 10.
        const QRectF badge(w - textWidth - 22, y + 7, textWidth + 4, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(nameColor, 0.6));
        const double radius = std::min(9.0, badge.height() / 2);
        painter.drawRoundedRect(badge, radius, radius);
        QFont bold = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        bold.setPointSizeF(11);
        bold.setBold(true);
        painter.save();
        painter.setFont(bold);
        painter.setPen(withAlpha(background, 1));
        // Growing the box by 6 points above and below gives the text more height without moving
        // its centre.
        painter.drawText(badge.adjusted(0, -6, 0, 6), Qt::AlignCenter, count);
        painter.restore();
    }

    if (hasTriangle) {
        EventContent triangle = content;
        // Having this field set is what marks an entry as a triangle. The mouse code tests only
        // that, not which of the two words it holds.
        triangle.event = open ? QStringLiteral("close") : QStringLiteral("open");
        // Must be appended before the title, whose rectangle contains it: a press takes the first
        // entry that fits, so in the other order the triangle could not be reached.
        m_eventLocations.push_back({ QRectF(10, y + 10, 10, 10), triangle });
    }
    m_eventLocations.push_back({ title, content });
}

// The number in a title's badge. What is counted depends on the kind: markers, highlights,
// highlights holding an event, or the events themselves. Without a timeline, or when the row or
// name is not found, it is 0.
int TimelineTitles::badgeCount(EventContentType kind, const EventContent& content, const QString& title) const
{
    const auto current = timeline();
    if (!current)
        return 0;
    const auto firstRowNamed = [&current](const QString& name) -> std::shared_ptr<Row> {
        for (const auto& row : current->storedRows()) {
            if (row->name() == name)
                return row;
        }
        return nullptr;
    };
    const auto countEvents = [](const Row& row, const QString& name, bool timed, bool visibleOnly) {
        // A set of pointers, so an event held by two highlights of the row counts once.
        std::set<const Event*> distinct;
        for (const auto& highlight : row.highlights()) {
            if (visibleOnly && !highlight->isVisible)
                continue;
            for (const auto& event : highlight->events()) {
                if (event->name() == name && event->time().has_value() == timed && (!visibleOnly || event->isVisible))
                    distinct.insert(event.get());
            }
        }
        return static_cast<int>(distinct.size());
    };
    // Counts highlights, not events: a visible highlight with two matching events adds 1.
    const auto countHighlightsWith = [](const Row& row, const QString& name, bool timed) {
        int count = 0;
        for (const auto& highlight : row.highlights()) {
            if (!highlight->isVisible)
                continue;
            const bool holds = std::any_of(highlight->events().begin(), highlight->events().end(), [&](const auto& e) {
                return e->isVisible && e->name() == name && e->time().has_value() == timed;
            });
            count += holds ? 1 : 0;
        }
        return count;
    };

    switch (kind) {
    case EventContentType::globalMarker:
        return static_cast<int>(std::count_if(current->storedGlobalMarkers().begin(),
            current->storedGlobalMarkers().end(), [](const auto& marker) { return marker->isVisible; }));
    case EventContentType::row: {
        const auto row = firstRowNamed(title);
        return row ? static_cast<int>(std::count_if(row->highlights().begin(), row->highlights().end(),
                         [](const auto& highlight) { return highlight->isVisible; }))
                   : 0;
    }
    case EventContentType::event: {
        const auto row = content.objectAs<Row>();
        return row ? countHighlightsWith(*row, title, false) : 0;
    }
    case EventContentType::timedEvent: {
        // Two sorts of title arrive with this kind. Under a highlight row the content's object is
        // a row and highlights are counted; under an open name of the event view it is the event
        // name, and the row is looked up through `extra`.
        if (const auto row = content.objectAs<Row>())
            return countHighlightsWith(*row, title, true);
        // A row under an open timed-event row: its events of that name, visible or not.
        const auto eventName = content.text();
        const auto row = content.extra ? firstRowNamed(*content.extra) : nullptr;
        return row && eventName ? countEvents(*row, *eventName, true, false) : 0;
    }
    case EventContentType::highlight: {
        const auto eventName = content.text();
        const auto row = content.extra ? current->rowNamed(*content.extra) : nullptr;
        if (!row || !eventName)
            return 0;
        // Every such event counts, twice for a highlight holding it twice.
        int count = 0;
        for (const auto& highlight : row->highlights()) {
            if (!highlight->isVisible)
                continue;
            for (const auto& event : highlight->events())
                count += event->isVisible && event->name() == *eventName && !event->time() ? 1 : 0;
        }
        return count;
    }
    case EventContentType::eventViewRow: {
        // Both sorts of event row are drawn with the same kind, so the content's type has to tell
        // them apart. Timed names count distinct events over all stored rows, visible or not;
        // untimed names count the highlights of the timeline's event row.
        if (content.type == EventContentType::timedEventRow) {
            std::set<const Event*> distinct;
            for (const auto& row : current->storedRows()) {
                for (const auto& highlight : row->highlights()) {
                    for (const auto& event : highlight->events()) {
                        if (event->name() == title && event->time())
                            distinct.insert(event.get());
                    }
                }
            }
            return static_cast<int>(distinct.size());
        }
        const auto eventRow = current->eventRow(title);
        return eventRow ? static_cast<int>(eventRow->highlights().size()) : 0;
    }
    default:
        return 0;
    }
}
