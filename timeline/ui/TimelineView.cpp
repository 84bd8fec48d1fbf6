/*
 * Draws a project's timeline as stacked row bands inside a scroll area, finds the model objects
 * under a point or rectangle, and keeps zoom, scroll position and play head in step with the
 * video. The project is reached through the view controller, so without one the lookups give null
 * or zero. Painting runs from paintEvent to drawTimeline, which fills a Pass and hands it to
 * highlight mode or event mode; pass.y is the running top of the next band. The same painting
 * records m_eventLocations, which hitsIn reads later, so hits describe what was last painted. Zoom
 * changes go through writeZoom, whose zooming state lasts until a timer runs out.
 */
#include "timeline/ui/TimelineView.h"

#include "platform/Dispatch.h"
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
#include "timeline/TimelineSearchReplace.h"
#include "timeline/ui/TimelineCache.h"
#include "timeline/ui/TimelineGestures.h"
#include "timeline/ui/TimelineViewController.h"
#include "timeline/ui/TimelineViewPass.h"
#include "video/MainVideo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

using namespace timelineview;

TimelineView::TimelineView(QWidget* parent)
    : QWidget(parent)
    , m_lastZoom(new QTimer(this))
{
    // Move events have to arrive without a pressed button as well, which Qt sends only with mouse
    // tracking on.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_AcceptTouchEvents, false);
    setAcceptDrops(true);
    // Single shot, and restarted by each zoom change: endZooming runs once, 100 ms after the last
    // change of a series.
    m_lastZoom->setSingleShot(true);
    m_lastZoom->setInterval(100);
    connect(m_lastZoom, &QTimer::timeout, this, &TimelineView::endZooming);
    reloadAppearance();
}

TimelineView::~TimelineView() = default;

void TimelineView::setViewController(TimelineViewController* controller)
{
    m_viewController = controller;
}

TimelineViewController* TimelineView::viewController() const
{
    return m_viewController.data();
}

// The one way from the view to the model: timeline, video, zoom and capture mode all start here.
// Null without a controller, so callers test the result.
ProjectDocument* TimelineView::document() const
{
    return m_viewController ? m_viewController->document() : nullptr;
}

std::shared_ptr<Timeline> TimelineView::timeline() const
{
    ProjectDocument* project = document();
    return project ? project->timeline() : nullptr;
}

MainVideo* TimelineView::mainVideo() const
{
    ProjectDocument* project = document();
    return project ? project->mainVideo() : nullptr;
}

bool TimelineView::videoIsPlaying() const
{
    MainVideo* video = mainVideo();
    return video && video->playing();
}

void TimelineView::moveVideoTo(double time)
{
    if (MainVideo* video = mainVideo())
        video->moveToTime(time, false);
}

// --- geometry

double TimelineView::zoom() const
{
    ProjectDocument* project = document();
    return project ? project->zoom() : 0;
}

// Stores the zoom and scrolls, but leaves the slider and the controller's refresh to setZoom. A
// changed value opens the zooming state, in which paintEvent makes a single pass over the whole
// visible area. An equal value leaves state and timer alone, but is still stored and still
// scrolls.
void TimelineView::writeZoom(double value)
{
    ProjectDocument* project = document();
    const double current = project ? project->zoom() : 0;
    if (value != current || std::isnan(value) || std::isnan(current)) {
        m_isZooming = true;
        m_lastZoom->start(); // restarts a pending wait
    }
    if (project)
        project->setZoom(value);
    scrollToPlayhead();
}

void TimelineView::setZoom(double value)
{
    writeZoom(value);
    // From here on scrollToPlayhead acts again; with trackPlayhead off it returns at once.
    trackPlayhead = true;
    if (m_viewController) {
        m_viewController->setZoomSliderValue(zoom());
        m_viewController->refreshAll();
    }
}

// Adds the gesture's value to the zoom rather than multiplying: 2.0 with a value of 0.1 becomes
// 2.1. The range is enforced afterwards by reading the stored zoom back and writing the limit over
// it.
void TimelineView::magnify(double magnification)
{
    const double old = zoom();
    writeZoom(zoom() + magnification);
    ProjectDocument* project = document();
    if (!project || project->zoom() < minimumZoom)
        writeZoom(minimumZoom);
    else if (project->zoom() > maximumZoom)
        writeZoom(maximumZoom);
    // Compared after limiting: a further pinch at maximumZoom writes past the limit and back
    // again, the zoom ends where it began, and the slider and the controller are left alone.
    if (zoom() != old)
        setZoom(zoom());
}

// The repaint is needed for more than looks: drawEventMarker records no hit areas while zooming,
// so markers can be found again only after this paint.
void TimelineView::endZooming()
{
    m_isZooming = false;
    update();
}

// Maps a time to canvas pixels and pins it to the canvas: negative times give 0, times past the
// end give the right edge. With a parent 800 wide, zoom 2 and m_timelineTime 100, the scale is 16
// pixels per second, so 25 s lies at 400 and 150 s at 1600.
double TimelineView::xForTime(double time) const
{
    if (time < 0 || !parentWidget())
        return 0;
    const double w = parentWidget()->width();
    const double x = std::min(m_timelineTime, time) * (w * zoom() / m_timelineTime);
    // With m_timelineTime at 0 the product is 0 times infinity, which is NaN; callers get 0
    // instead.
    return finiteOrZero(x);
}

// The inverse of xForTime but without its pinning, so an x outside the canvas gives a time outside
// the timeline. At 800 pixels, zoom 2 and 100 s, x = 400 gives 25 s.
double TimelineView::timeForX(double x) const
{
    if (!parentWidget())
        return 0;
    return m_timelineTime / (parentWidget()->width() * zoom()) * x;
}

// Gives the widget the size of the zoomed canvas. The width comes from the parent and the zoom;
// the height is that of the rows as last painted, but at least the parent's, so the view fills its
// area when there are few rows.
void TimelineView::adjustFrame()
{
    if (!parentWidget())
        return;
    const QSize wanted(static_cast<int>(std::ceil(parentWidget()->width() * zoom())),
        static_cast<int>(std::ceil(std::max<double>(parentWidget()->height(), m_drawnHeight))));
    if (size() != wanted)
        resize(wanted);
}

// --- play head

void TimelineView::setCurrentVideoTime(double seconds)
{
    m_currentVideoTime = seconds;
    updatePlayheadLayer();
    MainVideo* video = mainVideo();
    // Scrolling follows the time only while the video runs or records; a time set while it stands
    // still moves the line and leaves the scroll position alone.
    if (video && (video->playing() || video->recording()))
        scrollToPlayhead();
}

bool TimelineView::captureMode() const
{
    ProjectDocument* project = document();
    return project && project->captureMode();
}

// Capture mode decides first: red while recording, orange otherwise, and green outside capture
// mode. Each colour is looked up when first needed and then kept in its slot.
QColor TimelineView::playheadColor() const
{
    const auto made = [](std::optional<QColor>& slot, const char* name) {
        if (!slot)
            slot = Appearance::shared().color(QString::fromLatin1(name));
        return *slot;
    };
    if (captureMode()) {
        MainVideo* video = mainVideo();
        return video && video->recording() ? made(m_lightRed, "lightRed") : made(m_lightOrange, "lightOrange");
    }
    return made(m_lightGreen, "lightGreen");
}

// Moves the line without a full repaint. An unchanged x returns early, so frequent time updates
// that stay on the same position cost no drawing.
void TimelineView::updatePlayheadLayer()
{
    const double x = xForTime(m_currentVideoTime);
    if (!std::isfinite(x) || x == m_playheadX)
        return;
    // Only the two strips of the old and the new line are drawn again.
    const int h = height();
    // Five pixels cover the one-pixel line and its rounding on both sides: for x = 100.4 the strip
    // runs from 98 to 102. The old strip has to be marked before m_playheadX is overwritten, or
    // the old line would stay on screen.
    update(QRect(static_cast<int>(std::floor(m_playheadX)) - 2, 0, 5, h));
    m_playheadX = x;
    update(QRect(static_cast<int>(std::floor(m_playheadX)) - 2, 0, 5, h));
}

void TimelineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The same time lies at another x once the canvas width changes, so the line is placed anew.
    updatePlayheadLayer();
}

// Follows the play head while trackPlayhead is set, with two behaviours: minimal steps while
// recording, centring at other times.
void TimelineView::scrollToPlayhead()
{
    if (!trackPlayhead || !m_viewController)
        return;
    QScrollArea* scroll = m_viewController->timelineViewScroll();
    if (!scroll)
        return;
    const double x = xForTime(m_currentVideoTime);
    QScrollBar* bar = scroll->horizontalScrollBar();
    const int visible = scroll->viewport()->width();
    MainVideo* video = mainVideo();
    if (video && video->recording()) {
        // Scrolls only as far as needed: the play head creeps along the right edge.
        const int left = bar->value();
        if (x > left + visible)
            bar->setValue(static_cast<int>(std::ceil(x)) - visible);
        else if (x < left)
            bar->setValue(static_cast<int>(x));
    } else {
        // A rectangle as wide as the visible area centred on the play head: centred whenever the canvas allows it.
        bar->setValue(static_cast<int>(std::lround(x - visible / 2.0)));
    }
}

// Brings the play head into view by the shortest scroll whether or not trackPlayhead is set; if it
// is in view already, nothing moves.
void TimelineView::scrollToCurrentTime()
{
    if (!m_viewController)
        return;
    QScrollArea* scroll = m_viewController->timelineViewScroll();
    if (!scroll)
        return;
    const double x = finiteOrZero(xForTime(m_currentVideoTime));
    QScrollBar* bar = scroll->horizontalScrollBar();
    const int visible = scroll->viewport()->width();
    if (x > bar->value() + visible)
        bar->setValue(static_cast<int>(std::ceil(x)) - visible);
    else if (x < bar->value())
        bar->setValue(static_cast<int>(x));
}

// --- redraws and appearance

void TimelineView::redrawOnMain()
{
    // The view may be destroyed before the queued call runs, so the closure holds a guarded
    // pointer and tests it instead of using this.
    QPointer<TimelineView> self(this);
    runOnMain([self] {
        if (self)
            self->update();
    });
}

// Copies preferences and colours into fields so that painting needs no look-ups for them. It asks
// for no repaint itself.
void TimelineView::reloadAppearance()
{
    m_appearanceShowRowInColor = Preferences::get(QStringLiteral("timelineAppearanceColor"), QVariant()).toString()
        == QStringLiteral("Show row in colour");
    const QVariant index = Preferences::get(QStringLiteral("timelineShowHighlightIndex"), QVariant());
    // Only a value stored as a real boolean can switch the index on: a missing entry or the text
    // "true" leaves it off, although toBool alone would accept that text.
    m_showHighlightIndex = index.typeId() == QMetaType::Bool && index.toBool();
    const Appearance& appearance = Appearance::shared();
    m_rowColor = appearance.color(QStringLiteral("rowColor"));
    m_textColor = appearance.color(QStringLiteral("textColor"));
    m_rowBorderColor = appearance.color(QStringLiteral("rowBorder"));
}

// Collects what lies in an area in two steps: recorded entries are tested directly, and for each
// row band hit, its bars are computed from the model through m_rowIndex, since
// drawRowInHighlightMode records no bars. The result keeps the drawing order, so later entries lie
// on top of earlier ones.
EventLocationList TimelineView::hitsIn(const QRectF& area)
{
    // Inclusive, so that a zero-width bar on the area's edge is taken.
    const auto meets = [&area](const QRectF& r) {
        return r.left() <= area.right() && r.right() >= area.left() && r.top() <= area.bottom()
            && r.bottom() >= area.top();
    };
    EventLocationList hits;
    hits.reserve(m_eventLocations.size());
    const double pixelsPerSecond
        = parentWidget() && m_timelineTime > 0 ? parentWidget()->width() * zoom() / m_timelineTime : 0;
    // Without a usable scale a time range cannot be worked out; the range then becomes unbounded
    // and each candidate is tested by its rectangle alone.
    const bool byTime = pixelsPerSecond > 0 && std::isfinite(pixelsPerSecond);
    for (const auto& location : m_eventLocations) {
        if (!meets(location.position))
            continue;
        hits.push_back(location);
        // The bars of a row band come right after its entry, in the row's order, as they are drawn.
        if (location.eventContent.type != EventContentType::row)
            continue;
        const auto row = location.eventContent.objectAs<Row>();
        if (!row)
            continue;
        // The bar rectangle is rebuilt here from barInset and barHeight, so a change to where bars
        // are painted has to be made here too, or clicks miss them.
        const double top = location.position.top() + barInset;
        // The times a pixel beyond either side (the canvas pins times beyond its ends to them).
        const double from = byTime ? (area.left() - 1) / pixelsPerSecond : -std::numeric_limits<double>::infinity();
        const double to = byTime ? (area.right() + 1) / pixelsPerSecond : std::numeric_limits<double>::infinity();
        // The read lock spans both the candidate look-up and the use of its positions, because the
        // positions index into the highlight list and would point elsewhere if that list changed
        // in between.
        row->readWriteLock().read([&] {
            const auto& list = row->highlights();
            for (const std::uint32_t position : m_rowIndex.candidates(row, from, to)) {
                const auto& highlight = list[position];
                if (!highlight->isVisible)
                    continue;
                const double x1 = xForTime(highlight->start());
                const QRectF bar(x1, top, xForTime(highlight->end()) - x1, barHeight);
                if (meets(bar))
                    hits.push_back({ bar, EventContent(EventContentType::highlight, highlight) });
            }
        });
    }
    return hits;
}

EventLocationList TimelineView::hitsAt(const QPointF& point)
{
    // A QRectF of zero size has right equal to left, so the inclusive test in hitsIn works as a
    // plain point test.
    return hitsIn(QRectF(point, QSizeF(0, 0)));
}

// Lets go of what the view holds of the model: the followed timeline, the recorded entries and the
// highlights being edited or dragged. Until the next paint records entries again, hitsIn finds
// nothing.
void TimelineView::releaseModel()
{
    closePopover();
    m_rowIndex.follow(nullptr);
    m_eventLocations.clear();
    m_editHighlight.reset();
    m_tempHighlightOnDrag.reset();
}

// --- drawing

void TimelineView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A drag marks a row band and the play-head strips; their bounding rectangle would be the whole visible area.
    // Each rectangle is drawn on its own, clipped to itself, unless the region is too fragmented to pay off.
    const QRegion& region = event->region();
    // While zooming, drawTimeline widens its area to the whole visible part, so a pass per
    // rectangle would repeat the full work each time.
    if (m_isZooming || region.rectCount() <= 1 || region.rectCount() > maximumRegionPasses) {
        drawTimeline(painter, QRectF(event->rect()));
        return;
    }
    for (const QRect& part : region) {
        // drawTimeline changes pen, brush and render hints; save and restore keep these and the
        // clip from reaching the next part.
        painter.save();
        painter.setClipRect(part);
        drawTimeline(painter, QRectF(part));
        painter.restore();
    }
}

// True when the painter is at most shifted, and by whole device pixels: an offset of 12 passes,
// while an offset of 12.5 or a scale of 2 does not.
bool TimelineView::onDevicePixels(const QPainter& painter)
{
    const QTransform& transform = painter.deviceTransform();
    return transform.type() <= QTransform::TxTranslate && transform.dx() == std::floor(transform.dx())
        && transform.dy() == std::floor(transform.dy());
}

// Paints one area from bottom to top: marker row, rows, dragged copy, selection box, play head.
// Later steps cover earlier ones, so their order is the stacking order.
void TimelineView::drawTimeline(QPainter& painter, QRectF rect)
{
    ProjectDocument* project = document();
    const auto current = timeline();
    if ((current && (current->isImporting() || current->isHidden())) || (project && project->isClosing()))
        return;

    // The drawing below records rows and markers of this area again; without removing the earlier
    // entries first, each repaint would add duplicates.
    pruneEventLocations(m_eventLocations, rect);
    if (!parentWidget())
        return;
    if (m_isZooming)
        rect = QRectF(visibleRegion().boundingRect());
    painter.setRenderHint(QPainter::Antialiasing);

    const double visibleWidth = parentWidget()->width();
    const TimelineSearchReplace* search = current ? current->searchReplace() : nullptr;
    const bool searching = search && search->searching();
    // The search's end shows every highlight again: the visible counts kept by time are stale.
    if (searching != m_wasSearching) {
        m_rowIndex.invalidateAll();
        m_wasSearching = searching;
    }
    // The designated initialisers must keep the order in which Pass declares its members. With
    // m_timelineTime at 0, pixelsPerSecond is not finite; drawRowInHighlightMode tests for that
    // before it divides by it.
    Pass pass { .painter = painter,
        .rect = rect,
        .width = parentWidget()->width() * zoom(),
        .inColor = m_appearanceShowRowInColor,
        .timelineTime = m_timelineTime,
        .pixelsPerSecond = visibleWidth * zoom() / m_timelineTime,
        .onDevicePixels = onDevicePixels(painter),
        .searching = searching,
        .layered = onDevicePixels(painter),
        .span = std::nullopt,
        .outlineRects = {},
        .fillRects = {},
        .batchFill = QColor(),
        .batchOutline = QColor(),
        .batchRight = std::numeric_limits<int>::min(),
        .selected = {},
        .barPen = QPen(Qt::NoPen),
        .barBrush = QBrush(),
        .numbers = {},
        .numbersRight = -std::numeric_limits<double>::infinity(),
        .textColorOf = QColor(),
        .textColor = QColor(),
        .spanLimitLeft = std::clamp(std::floor(rect.left() - paintMargin - 2 * roundedBarWidth), -1e9, 1e9),
        .spanLimitRight = std::clamp(std::ceil(rect.right() + paintMargin + 2 * roundedBarWidth), -1e9, 1e9),
        .layerLeft = static_cast<int>(std::floor(rect.left())),
        .layerRight = static_cast<int>(std::ceil(rect.right())) + 1 };

    // The global-marker row exists only while a marker is visible.
    if (current) {
        // Gathered first because the background has to be painted before the markers, and only if
        // there is at least one.
        std::vector<std::shared_ptr<GlobalMarker>> visible;
        for (const auto& marker : current->globalMarkers()) {
            if (marker->isVisible)
                visible.push_back(marker);
        }
        if (!visible.empty()) {
            drawRowBackground(pass, nullptr, m_rowColor);
            for (const auto& marker : visible) {
                drawEventMarker(pass, m_textColor, EventContent(EventContentType::globalMarker, marker),
                    marker->selected, xForTime(marker->time));
            }
            // The marker row pushes the rows below down by one height; without visible markers
            // they start at the top.
            pass.y = rowHeight;
        }
    }

    // Without a project this falls through to highlight mode, which returns when there is no
    // timeline.
    if (project && project->mode() == TimelineMode::event)
        drawEventMode(pass);
    else
        drawHighlightMode(pass);

    // The dragged copy is shown once no mouse press is pending, or while a new highlight is being
    // drawn. It is painted after the rows and so lies over them.
    if ((!m_mouseDownPos || m_drawingNew) && m_tempHighlightOnDrag && m_dragOffset) {
        const auto& copy = m_tempHighlightOnDrag;
        const auto row = copy->row();
        const QColor fill = row ? row->color() : QColor(Qt::black);
        const QColor text = brightness(fill) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
        const double y = pass.y;
        // The bar takes its vertical place from pass.y, so the drag position is lent to it for
        // this one bar. finishBand has to run before the old value returns, and the old value must
        // return because the drawn height is read from it below.
        pass.y = *m_dragOffset;
        const double x = xForTime(copy->start());
        drawHighlightBar(pass, copy->number(), fill, text, EventContent(EventContentType::highlightDrag, copy), x,
            xForTime(copy->end()) - x, true);
        finishBand(pass);
        pass.y = y;
    }

    // Bars still being gathered have to be painted before the selection box and the play head,
    // which belong on top.
    finishBand(pass);
    m_bandLayer.close();
    if (m_selectionBox) {
        const QColor color = selectedContentColor();
        painter.setPen(QPen(color, 1));
        painter.setBrush(withAlpha(color, 0.5));
        painter.drawRect(m_selectionBox->rect());
    }

    // The play head: drawn over everything, in the colour of the project's state.
    if (std::isfinite(m_playheadX)) {
        // Without smoothing the line stays one pixel wide and keeps within the strips that
        // updatePlayheadLayer marks.
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(playheadColor(), 1));
        painter.drawLine(QPointF(m_playheadX, 0), QPointF(m_playheadX, height()));
    }

    // pass.y has now moved past each row, drawn or not, so it is the full content height even
    // after a small repaint. adjustFrame uses it later.
    m_drawnHeight = pass.y;
    const QSize wanted(static_cast<int>(std::ceil(pass.width)),
        static_cast<int>(std::ceil(std::max<double>(parentWidget()->height(), pass.y))));
    // The comparison ends the cycle: the resize leads to another paint, which finds the wanted
    // size reached and queues nothing.
    if (wanted != size()) {
        // Not from inside the paint event: the resize paints again.
        QPointer<TimelineView> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, wanted] {
                if (self)
                    self->resize(wanted);
            },
            Qt::QueuedConnection);
    }
}

bool TimelineView::bandIsDrawn(const Pass& pass) const
{
    // Edges count as overlap, so a band that merely touches the area is drawn too, which takes
    // care of outlines lying on the shared edge.
    return pass.rect.top() <= pass.y + rowHeight && pass.rect.bottom() >= pass.y;
}

void TimelineView::drawHighlightMode(Pass& pass)
{
    const auto current = timeline();
    if (!current)
        return;
    // The index has to follow the current timeline before a row asks it for candidates.
    m_rowIndex.follow(current);
    const double right = pass.rect.right() + paintMargin;
    const double left = pass.rect.left() - paintMargin;
    for (const auto& row : current->rows()) {
        // A hidden row takes no space: pass.y stays, and the next row moves up into its place.
        if (!row->isVisible)
            continue;
        // A companion app's highlights may be going into the row on another thread meanwhile.
        row->readWriteLock().read([&] { drawRowInHighlightMode(pass, row, left, right); });
        // Advances for rows outside the area as well; otherwise the rows below would shift and the
        // height would come out short.
        pass.y += rowHeight;
    }
}

// Draws one row's bars by one of three routes: one by one while searching or without a usable
// scale, as a whole when the index returns a placed result, and otherwise from the candidates in
// view, with narrow bars merged. The caller must hold the row's read lock, since positions from
// the index are used on its list.
void TimelineView::drawRowInHighlightMode(Pass& pass, const std::shared_ptr<Row>& row, double left, double right)
{
    const QColor rowFill = pass.inColor ? row->colorCache() : m_rowColor;
    const QColor barFill = pass.inColor ? row->colorDarkerCache() : row->colorCache();
    const QColor barText = pass.inColor ? row->textColorDarkerCache() : row->textColorCache();
    if (bandIsDrawn(pass)) {
        drawRowBackground(pass, row, rowFill);
        // The row's own selection selects every bar (Highlight::isSelectedInRow, without a look-up per bar).
        const bool rowSelected = row->selected;
        const auto& list = row->highlights();
        const auto draw = [&](const std::shared_ptr<Highlight>& highlight, int number) {
            const double x1 = pass.x(highlight->start());
            const double x2 = pass.x(highlight->end());
            // Cheap rejection before the bar's own test, so a small redraw of a long row stays cheap.
            if (x1 > right || x2 < left)
                return;
            // Found through the row index when hit (hitsIn), not recorded: no content to hold.
            drawHighlightBar(
                pass, number, barFill, barText, EventContent(), x1, x2 - x1, rowSelected || highlight->selected, false);
        };
        if (pass.searching || !(pass.pixelsPerSecond > 0) || !std::isfinite(pass.pixelsPerSecond)) {
            // A search decides visibility afresh on every look at the rows: the numbers are counted here.
            int number = 0;
            // Numbers count visible highlights from the start of the list, so each visible one
            // raises the count even if draw then rejects it as out of view.
            for (const auto& highlight : list) {
                if (highlight->isVisible)
                    draw(highlight, ++number);
            }
        } else {
            // Only the bars in view, found by time: the times a pixel beyond either side, unbounded where the canvas
            // pins times to its ends.
            const double from
                = left <= 0 ? -std::numeric_limits<double>::infinity() : (left - 1) / pass.pixelsPerSecond;
            const double to
                = right >= pass.width ? std::numeric_limits<double>::infinity() : (right + 1) / pass.pixelsPerSecond;
            // Narrow bars go straight into the band's pixel spans: no number, no shape of their own.
            const QColor& outline = pass.inColor ? barText : m_rowBorderColor;
            pass.bandFill = qPremultiply(barFill.rgba());
            pass.bandOutline = qPremultiply(outline.rgba());
            // A placed result replaces the loop below entirely. This branch returns early, so it
            // has to finish the band and draw the open event rows itself.
            if (const auto placed = m_rowIndex.placed(row, from, to, pass.pixelsPerSecond)) {
                drawCrowdedRow(pass, *row, *placed, barFill, barText, outline, left, right);
                finishBand(pass);
                drawOpenEventRows(pass, row, rowFill, barFill, barText);
                return;
            }
            const auto& candidates = m_rowIndex.candidates(row, from, to);
            const auto visibleBefore = m_rowIndex.visibleBefore(*row);
            // Each bar's highlight is a cache miss of its own: asked for some bars ahead, the misses overlap.
            constexpr std::size_t lookAhead = 12;
            for (std::size_t at = 0; at < candidates.size(); ++at) {
                // The bound is tested first because the last twelve candidates have nothing that
                // far ahead.
                if (at + lookAhead < candidates.size())
                    prefetchForPaint(*list[candidates[at + lookAhead]]);
                const std::uint32_t position = candidates[at];
                const auto& highlight = list[position];
                if (!highlight->isVisible)
                    continue;
                const double x1 = pass.x(highlight->start());
                const double x2 = pass.x(highlight->end());
                if (x1 > right || x2 < left)
                    continue;
                // Selected bars are kept out of the merge because they need a look of their own.
                // The finite test also refuses a width of minus infinity, which would pass as
                // narrow.
                if (x2 - x1 < roundedBarWidth && !rowSelected && !highlight->selected && std::isfinite(x1 - x2)) {
                    // Most of a packed run starts within the span gathered so far or right after it.
                    if (pass.span && pass.span->grow(x1, x2, pass.spanLimitRight))
                        continue;
                    // Every bar of the band that is not selected has the row's colours.
                    mergeNarrowBar(pass, x1, x2 - x1, barFill, outline, true);
                    continue;
                }
                // The bar's number is the count of visible highlights before it plus one: position
                // 7 with two hidden ones before it gives 5 + 1 = 6. A position beyond the end of
                // visibleBefore uses the position itself, which here would give 8.
                draw(highlight,
                    static_cast<int>(position < visibleBefore.size() ? visibleBefore[position] : position) + 1);
            }
        }
        finishBand(pass);
    }
    // Outside the band test, so it also runs for a row whose own band is not in the area.
    drawOpenEventRows(pass, row, rowFill, barFill, barText);
}

// Draws a band per event name, then one per timed event name; an open name is followed by a band
// for each of its occurrences. The colours depend on the place in the combined list, so adding a
// name can change those of the others.
void TimelineView::drawEventMode(Pass& pass)
{
    const auto current = timeline();
    if (!current)
        return;
    // Comes first, because the event rows looked up further down are taken from the timeline after
    // this build.
    current->buildEventRows();
    const QStringList names = current->eventNames();
    const QStringList timedNames = current->timedEventNames();
    const int count = static_cast<int>(names.size() + timedNames.size());
    // Runs on through both loops: with three names and two timed names, the timed ones get places
    // 3 and 4 of 5 and share no place with the first three.
    int index = 0;

    struct Colors {
        QColor rowFill, barFill, text, outline;
    };
    const auto colorsFor = [&](int k) {
        const QColor hue = TimelineCache::eventRowColor(k, count);
        Colors colors;
        colors.rowFill = pass.inColor ? hue : m_rowColor;
        colors.barFill = pass.inColor ? darker(hue, eventRowDarkening) : hue;
        // Judged by the bar's fill, not the row's, since the text sits on the bar: white on dark,
        // black on light.
        colors.text = luminance(colors.barFill) < 0.5 ? QColor(Qt::white) : QColor(Qt::black);
        return colors;
    };

    for (const auto& name : names) {
        const Colors colors = colorsFor(index++);
        const bool open = current->openEventRows().contains(name);
        if (bandIsDrawn(pass)) {
            // The null row keeps this band out of m_eventLocations, so hitsIn cannot work out its
            // bars from a row. That is why the bars here carry their own content, unlike those in
            // highlight mode.
            drawRowBackground(pass, nullptr, colors.rowFill);
            if (const auto eventRow = current->eventRow(name)) {
                for (const auto& highlight : eventRow->highlights()) {
                    const double x1 = pass.x(highlight->start());
                    drawHighlightBar(pass, 0, colors.barFill, colors.text,
                        EventContent(EventContentType::highlightEventRow, highlight), x1, pass.x(highlight->end()) - x1,
                        highlight->isSelectedInRow());
                }
                finishBand(pass);
            }
        }
        if (open) {
            for (const auto& rowName : current->eventOccurrences(name)) {
                // Moves down before the visibility test, so skipped occurrences still take their
                // space. An open name with three occurrences uses four row heights, the last one
                // added at the end of the outer loop.
                pass.y += rowHeight;
                if (!bandIsDrawn(pass))
                    continue;
                drawRowBackground(pass, nullptr, colors.rowFill);
                for (const auto& event : current->events(name, rowName)) {
                    // The event does not keep its highlight alive; one that has gone meanwhile is
                    // passed over.
                    const auto highlight = event->highlight.lock();
                    if (!highlight)
                        continue;
                    const double x1 = pass.x(highlight->start());
                    drawHighlightBar(pass, 0, colors.barFill, colors.text,
                        EventContent(EventContentType::highlight, highlight), x1, pass.x(highlight->end()) - x1,
                        highlight->isSelectedInRow());
                }
                finishBand(pass);
            }
        }
        pass.y += rowHeight;
    }

    for (const auto& name : timedNames) {
        const Colors colors = colorsFor(index++);
        const bool open = current->openTimedEventRows().contains(name);
        if (bandIsDrawn(pass)) {
            drawRowBackground(pass, nullptr, colors.rowFill);
            for (const auto& event : current->timedEvents(name)) {
                // The time is optional, and an event without one has no place on the canvas.
                if (event->time()) {
                    drawEventMarker(pass, colors.barFill, EventContent(EventContentType::timedEvent, event),
                        event->selected, xForTime(*event->time()));
                }
            }
        }
        if (open) {
            for (const auto& rowName : current->timedEventOccurrences(name)) {
                pass.y += rowHeight;
                if (!bandIsDrawn(pass))
                    continue;
                drawRowBackground(pass, nullptr, colors.rowFill);
                for (const auto& event : current->timedEvents(name, rowName)) {
                    if (event->time()) {
                        drawEventMarker(pass, colors.barFill, EventContent(EventContentType::timedEvent, event),
                            event->selected, xForTime(*event->time()));
                    }
                }
            }
        }
        pass.y += rowHeight;
    }
}

// Starts a new band at pass.y: fills it, outlines it and, given a row, records it for hitsIn.
void TimelineView::drawRowBackground(Pass& pass, const std::shared_ptr<Row>& row, const QColor& fill)
{
    // Bars gathered for the band before must be painted first, or this background would be mixed
    // up with them.
    finishBand(pass);
    const QRectF band(0, pass.y, pass.width, rowHeight);
    // Only the part inside the redrawn area is painted: a zoomed canvas is many screens wide, and filling and
    // stroking the whole band for every row would cost more than all the bars.
    const double left = std::max(band.left(), pass.rect.left() - 1);
    const double right = std::min(band.right(), pass.rect.right() + 1);
    if (right > left) {
        QPainter& painter = pass.painter;
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.fillRect(QRectF(left, band.top(), right - left, band.height()), fill);
        // The outline as the smoothed rectangles a 0.5-wide line with square caps covers: the same pixels, without
        // running the stroker for every band.
        const double half = rowOutlineWidth / 2;
        const auto horizontal = [&](double y) {
            painter.fillRect(
                QRectF(left - half, y - half, right - left + rowOutlineWidth, rowOutlineWidth), m_rowBorderColor);
        };
        const auto vertical = [&](double x) {
            painter.fillRect(QRectF(x - half, band.top() - half, rowOutlineWidth, band.height() + rowOutlineWidth),
                m_rowBorderColor);
        };
        horizontal(band.top());
        horizontal(band.bottom());
        // The vertical lines belong to the true ends of the band, not to the cut; without the test
        // each partial repaint would leave a line at its border.
        if (band.left() >= left)
            vertical(band.left());
        if (band.right() <= right)
            vertical(band.right());
    }
    // The whole band is recorded, not the painted part, so that hits work across its full width
    // after a partial repaint.
    if (row)
        m_eventLocations.push_back({ band, EventContent(EventContentType::row, row) });
}

// Draws a line through the band with a dot on it and makes it hittable.
void TimelineView::drawEventMarker(Pass& pass, const QColor& color, EventContent content, bool selected, double x)
{
    finishBand(pass);
    // The test area is wider than the marker: for x = 200 it runs from 185 to 216, so a marker
    // just outside is still drawn where its dot or selection glow reaches in.
    const QRectF test(x - 15, pass.y, 31, rowHeight);
    if (test.left() > pass.rect.right() || test.right() < pass.rect.left() || test.top() > pass.rect.bottom()
        || test.bottom() < pass.rect.top())
        return;
    QPainter& painter = pass.painter;
    const QColor drawn = selected ? selectedContentColor() : color;
    // The wide translucent stroke goes down first, so that the thin line and the dot stay sharp on
    // top of it.
    if (selected) {
        painter.setPen(QPen(withAlpha(drawn, 0.45), 5));
        painter.drawLine(QPointF(x, pass.y), QPointF(x, pass.y + rowHeight));
    }
    painter.setPen(QPen(drawn, 1));
    painter.setBrush(drawn);
    painter.drawLine(QPointF(x, pass.y), QPointF(x, pass.y + rowHeight));
    painter.drawEllipse(QRectF(x - 2.5, pass.y + 12.5, 5, 5));
    // The entry is four pixels wide, from 198 to 202 for x = 200, as the line alone would be hard
    // to hit. None is recorded while zooming; the repaint from endZooming makes up for it.
    if (!m_isZooming)
        m_eventLocations.push_back({ QRectF(x - 2, pass.y, 4, rowHeight), std::move(content) });
}

// --- events

bool TimelineView::event(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // For a zoom gesture value() is the change since the last event, which suits the
            // adding in magnify.
            magnify(gesture->value());
            return true;
        }
    }
    const bool handled = QWidget::event(event);
    // The entries under the pointer are now those of the model as it is.
    if (event->type() == QEvent::Paint && m_popoverNeedsCheck)
        refreshPopover();
    return handled;
}

// With the draw and resize keys held together the text cursor appears, because the draw key is
// tested first.
void TimelineView::updateCursor(Qt::KeyboardModifiers modifiers)
{
    // The first held key wins.
    if (modifiers & TimelineGestures::drawKey)
        setCursor(Qt::IBeamCursor);
    else if (modifiers & TimelineGestures::resizeKey)
        setCursor(Qt::SizeHorCursor);
    else if (modifiers & TimelineGestures::copyKey)
        setCursor(Qt::DragCopyCursor);
    else
        setCursor(Qt::ArrowCursor);
}

void TimelineView::keyPressEvent(QKeyEvent* event)
{
    updateCursor(event->modifiers());
    // The base class ignores keys it does not use, so they go on to the parent widget.
    QWidget::keyPressEvent(event);
}

void TimelineView::keyReleaseEvent(QKeyEvent* event)
{
    updateCursor(event->modifiers());
    QWidget::keyReleaseEvent(event);
}

void TimelineView::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    // Starts from the plain arrow; the key handlers change it from there.
    setCursor(Qt::ArrowCursor);
}

// Derives the flag anew from the current selection instead of tracking changes, so it can be
// called after any of them.
void TimelineView::updateSelectionState()
{
    if (const auto current = timeline())
        current->setHasSelectedHighlights(!current->selectedHighlights().empty());
}
