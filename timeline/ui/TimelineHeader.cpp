/*
 * Paints the ruler and turns presses and drags on it into moves of the project's main video.
 * Painting places times by one scale, the parent's width times the project's zoom spread over
 * timelineTime, while the mouse code reads positions against the widget's own width. The two agree
 * because drawRuler, when it runs to its end, queues a resize to the scaled width. drawRuler works
 * from back to front, so the play head lies on top. The public time fields cause no repaint when
 * set: refresh repaints everything, updatePlayhead just the strips around the play head.
 */
#include "timeline/ui/TimelineHeader.h"

#include "platform/Dispatch.h"
#include "project/ProjectDocument.h"
#include "services/Appearance.h"
#include "services/ColorExtensions.h"
#include "services/Functions.h"
#include "services/Preferences.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineFonts.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"
#include "video/VideoPane.h"
#include "widgets/DigitalTimeText.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <array>
#include <cmath>

namespace {

constexpr double lineWidth = 0.5;
constexpr double shadeAlpha = 0.4;
// Presses this close to the top, within 10 points of a marker, take the marker.
constexpr double markerBand = 12;
constexpr double markerReach = 10;

QColor skin(const char* name)
{
    return Appearance::shared().color(QString::fromLatin1(name));
}

// Leaves its pen and brush set on the painter, so whatever is drawn next must choose its own. The
// fill is translucent: the ruler shows through, and overlapping shades mix.
void shade(QPainter& painter, const QRectF& rect, const QColor& fill)
{
    painter.setPen(QPen(withAlpha(skin("rowBorder"), shadeAlpha), lineWidth));
    painter.setBrush(withAlpha(fill, shadeAlpha));
    painter.drawRect(rect);
}

QPainterPath markerPath(double x)
{
    QPainterPath path;
    path.moveTo(x - 5, 0);
    path.lineTo(x - 5, 5);
    path.lineTo(x, 10);
    path.lineTo(x + 5, 5);
    path.lineTo(x + 5, 0);
    path.closeSubpath();
    return path;
}

} // namespace

TimelineHeader::TimelineHeader(QWidget* parent)
    : QWidget(parent)
{
    setFixedHeight(rulerHeight);
}

ProjectDocument* TimelineHeader::document() const
{
    return m_viewController ? m_viewController->document() : nullptr;
}

// Without a project the zoom is 0, which makes rulerWidth 0 and puts every time at x 0.
double TimelineHeader::zoom() const
{
    ProjectDocument* project = document();
    return project ? project->zoom() : 0;
}

double TimelineHeader::rulerWidth() const
{
    return parentWidget() ? parentWidget()->width() * zoom() : 0;
}

// Times past the end stop at the ruler's right edge. With a parent 800 wide, zoom 2 and
// timelineTime 100, the ruler is 1600 wide: 25 s lies at 400, and 120 s at 1600 like 100 s.
double TimelineHeader::xForTime(double time) const
{
    // Written as a negated comparison so that a NaN span is turned away along with zero and
    // negative ones, before the division below.
    if (time < 0 || !(timelineTime > 0) || !parentWidget())
        return 0;
    const double x = std::min(timelineTime, time) * (rulerWidth() / timelineTime);
    return std::isfinite(x) ? x : 0;
}

double TimelineHeader::labelStep(double span, double width)
{
    // Allows 90 points for each label. A span of 600 s over 900 points has room for 10 labels, so
    // 60 s are needed and the step is 60; a need of 61 would move up to 300.
    const double needed = std::ceil(span / (width / 90));
    if (needed < 2)
        return 1;
    for (const double step : { 5, 10, 30, 60, 300, 600, 900, 1800, 9000 }) {
        if (step >= needed)
            return step;
    }
    // Beyond the list the step is at least 18000 s, and for still longer spans the needed value
    // itself.
    return std::max(18000.0, needed);
}

double TimelineHeader::tickStep(double span, double width)
{
    // The same reckoning with 10 points for each tick: 600 s over 900 points needs 6.67 s, rounded
    // up to 7, which gives a step of 10.
    const double needed = std::ceil(span / (width / 10));
    if (needed <= 1)
        return 1;
    for (const double step : { 5, 10, 30, 60, 300, 600, 900, 1800, 9000, 18000 }) {
        if (step >= needed)
            return step;
    }
    return needed;
}

bool TimelineHeader::isRecording() const
{
    ProjectDocument* project = document();
    MainVideo* video = project ? project->mainVideo() : nullptr;
    return video && video->recording();
}

bool TimelineHeader::isCaptureMode() const
{
    ProjectDocument* project = document();
    return project && project->captureMode();
}

bool TimelineHeader::showsReport() const
{
    // The markers belong to a report shown in the report pane, which has no report view yet: none is shown.
    return false;
}

void TimelineHeader::refresh()
{
    // The call may run after the header has been destroyed; the QPointer is null by then and the
    // update is skipped.
    QPointer<TimelineHeader> self(this);
    runOnMain([self] {
        if (self)
            self->update();
    });
}

void TimelineHeader::updatePlayhead()
{
    const double x = xForTime(currentVideoTime);
    if (x == m_playheadX)
        return;
    // The old place must be marked for repainting before m_playheadX is overwritten, or the old
    // grip would stay on screen. The strip of 15 points covers the grip, which reaches 5 points to
    // each side, and its outline.
    update(QRect(static_cast<int>(m_playheadX) - 7, 0, 15, rulerHeight));
    m_playheadX = x;
    update(QRect(static_cast<int>(m_playheadX) - 7, 0, 15, rulerHeight));
}

void TimelineHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    drawRuler(painter);
}

void TimelineHeader::drawRuler(QPainter& painter)
{
    ProjectDocument* project = document();
    const double frameWidth = width();
    if (!(frameWidth > 0) || !parentWidget())
        return;
    if (project) {
        const auto& current = project->timeline();
        if ((current && (current->isImporting() || current->isHidden())) || project->isClosing())
            return;
    }
    const double span = timelineTime;
    const double full = rulerWidth();
    painter.setRenderHint(QPainter::Antialiasing);

    painter.setPen(QPen(skin("rowBorder"), lineWidth));
    painter.setBrush(skin("rowColor"));
    painter.drawRect(QRectF(0, 0, full, rulerHeight));

    const bool recording = isRecording();
    // With a start at x 200 and an end at x 800, red covers 0 to 200 and 800 onwards, green 200 to
    // 800. Without a start, green begins at 0; without an end, it runs to the ruler's end.
    // Rectangles given the full width reach past the ruler and are clipped by the widget.
    if (!recording && project && (project->timelineReportStartTime() || project->timelineReportEndTime())) {
        const auto start = project->timelineReportStartTime();
        const auto end = project->timelineReportEndTime();
        const double xs = start ? xForTime(*start) : 0;
        if (start)
            shade(painter, QRectF(0, 0, xs, rulerHeight), skin("darkRed"));
        if (end) {
            const double xe = xForTime(*end);
            shade(painter, QRectF(xe, 0, full, rulerHeight), skin("darkRed"));
            shade(painter, QRectF(xs, 0, xe - xs, rulerHeight), skin("darkGreen"));
        } else if (xs > 0) {
            shade(painter, QRectF(xs, 0, full, rulerHeight), skin("darkGreen"));
        }
    }

    if (maxVideoTime < span)
        shade(painter, QRectF(xForTime(maxVideoTime), 0, full, rulerHeight), Appearance::shared().orange);

    const auto count = unloadedTime.size();
    if (count > 0 && currentVideoTime > 0
        && Preferences::get(QStringLiteral("showCaptureProgress"), QVariant()).toBool()) {
        const double bandHeight = double(rulerHeight) / double(count);
        // The time up to currentVideoTime is stretched over the whole ruler here, unlike in
        // xForTime; the check above keeps the divisor positive.
        const double scale = full / currentVideoTime;
        for (std::size_t i = 0; i < count; ++i) {
            if (!unloadedTime[i])
                continue;
            // A file that is behind has a negative value. At -15 s, with currentVideoTime 100 and
            // a ruler of 1000, the band runs from 850 to 1000 in orange; exactly -10 is still
            // green and exactly -20 still orange. A positive value gives a negative width, which
            // normalized() turns into a band beyond the ruler's end.
            const double lag = *unloadedTime[i];
            const char* color = lag < -20 ? "darkRed" : lag < -10 ? "darkOrange" : "darkGreen";
            shade(painter, QRectF(full + lag * scale, double(i) * bandHeight, -lag * scale, bandHeight).normalized(),
                skin(color));
        }
    }

    if (span > 0) {
        const double labels = labelStep(span, frameWidth);
        const double ticks = tickStep(span, frameWidth);
        // The loop stops short of this rounded-up end and starts one step in, so neither 0 nor the
        // end gets a tick. A span of 9.5 s with a step of 1 has ticks from 1 to 9.
        const double last = std::ceil(span);
        const QColor markers = skin("timeMarkers");
        painter.setPen(QPen(markers, lineWidth));
        // Fitted once, on the first paint that gets here, and shared by later paints, as fitting
        // tries one size after another.
        static const QFont labelFont = fittedTimelineTimeFont(14, QSizeF(76, 17));
        painter.setFont(labelFont);
        if (ticks < last) {
            for (double time = ticks; time < last; time += ticks) {
                const double x = time * full / span;
                // The steps are whole seconds, so the summed time stays exact and the remainder
                // can be compared with 0.
                const bool labelled = std::fmod(time, labels) == 0;
                painter.drawLine(QPointF(x, 0), QPointF(x, labelled ? 10 : 5));
                if (labelled) {
                    DigitalTimeText::draw(
                        painter, QRectF(x - 37, 15, 76, 20), Qt::AlignLeft | Qt::AlignTop, Functions::timeString(time));
                }
            }
        }
    }

    if (!recording && project && showsReport()) {
        const double xs = xForTime(project->timelineReportStartTime().value_or(0));
        const double xe = xForTime(project->timelineReportEndTime().value_or(span));
        painter.setPen(QPen(skin("lightGreen"), 1));
        painter.setBrush(skin("darkGreen"));
        painter.drawPath(markerPath(xs));
        painter.drawPath(markerPath(xe));
    }

    // The play head: a grip with two lines, in the colours of the project's state.
    m_playheadX = xForTime(currentVideoTime);
    // paintEvent thereby also records where the grip was last drawn, which updatePlayhead relies
    // on to clear it.
    const double x = m_playheadX;
    const bool capture = isCaptureMode();
    // Red or orange needs capture mode, with red while recording; a recording outside capture mode
    // still shows green.
    const QColor stroke = capture ? (recording ? skin("lightRed") : skin("lightOrange")) : skin("lightGreen");
    const QColor fill = capture ? (recording ? skin("darkRed") : skin("darkOrange")) : skin("darkGreen");
    QPainterPath grip;
    grip.moveTo(x - 5, 0);
    grip.lineTo(x - 5, 26);
    grip.lineTo(x, 32);
    grip.lineTo(x + 5, 26);
    grip.lineTo(x + 5, 0);
    grip.closeSubpath();
    painter.setPen(QPen(stroke, 1));
    painter.setBrush(fill);
    painter.drawPath(grip);
    painter.drawLine(QPointF(x - 2, 7), QPointF(x - 2, 20));
    painter.drawLine(QPointF(x + 2, 7), QPointF(x + 2, 20));

    // Rounded up, so a ruler of 1600.3 gets a widget 1601 wide. The resize is queued to keep it
    // out of the running paint, and the comparison ends the cycle: the repaint after the resize
    // finds the widths equal.
    const int wanted = static_cast<int>(std::ceil(full));
    if (wanted != width()) {
        QPointer<TimelineHeader> self(this);
        QMetaObject::invokeMethod(
            this,
            [self, wanted] {
                if (self)
                    self->resize(wanted, rulerHeight);
            },
            Qt::QueuedConnection);
    }
}

void TimelineHeader::mousePressEvent(QMouseEvent* event)
{
    press(event, 1);
}

// Qt delivers the second press of a double click here instead of to mousePressEvent, so it has to
// be passed on to scrub like the first.
void TimelineHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    press(event, 2);
}

void TimelineHeader::press(QMouseEvent* event, int clickCount)
{
    ProjectDocument* project = document();
    if (isRecording() || !project || !(width() > 0))
        return;
    const QPointF point = event->position();
    if (showsReport() && point.y() <= markerBand) {
        const double span = timelineTime;
        const double xs = xForTime(project->timelineReportStartTime().value_or(0));
        const double xe = xForTime(project->timelineReportEndTime().value_or(span));
        if (std::abs(xs - point.x()) <= markerReach) {
            if (clickCount == 2) {
                project->setTimelineReportStartTime(std::nullopt);
                project->showReportRange();
            } else {
                m_moveReportStart = true;
                m_moveReportEnd = false;
            }
            update();
            return;
        }
        if (std::abs(xe - point.x()) <= markerReach) {
            if (clickCount == 2) {
                project->setTimelineReportEndTime(std::nullopt);
                project->showReportRange();
            } else {
                m_moveReportEnd = true;
                m_moveReportStart = false;
            }
            update();
            return;
        }
    }
    if (VideoPane* pane = project->videoPane())
        pane->pausePlayback();
    // Tells mouseReleaseEvent that a press paused playback and that it has to be resumed. A press
    // refused above leaves this false.
    m_scrubbing = true;
    if (m_viewController && m_viewController->timelineView())
        m_viewController->timelineView()->trackPlayhead = false;
    // Turns a position back into a time: x 400 in a widget 1600 wide with timelineTime 100 is 25
    // s.
    if (MainVideo* video = project->mainVideo())
        video->moveToTime(point.x() * timelineTime / width(), false);
}

void TimelineHeader::mouseMoveEvent(QMouseEvent* event)
{
    ProjectDocument* project = document();
    if (!(event->buttons() & Qt::LeftButton) || isRecording() || !project || !(width() > 0))
        return;
    const double x = event->position().x();
    const double span = timelineTime;
    const double time = span / width() * x;
    if (showsReport() && m_moveReportStart) {
        project->setTimelineReportStartTime(time > 0 ? std::optional<double>(time) : std::nullopt);
        project->showReportRange();
        update();
    } else if (showsReport() && m_moveReportEnd) {
        const double end = std::min(span, time);
        // The end of the span means no bound on that side.
        project->setTimelineReportEndTime(end == span ? std::nullopt : std::optional<double>(end));
        project->showReportRange();
        update();
    }
    scrubTo(x);
}

// Divides by the widget's width, so the caller must have checked that it is above 0, as
// mouseMoveEvent does.
void TimelineHeader::scrubTo(double x)
{
    ProjectDocument* project = document();
    if (!project)
        return;
    TimelineView* view = m_viewController ? m_viewController->timelineView() : nullptr;
    if (view)
        view->trackPlayhead = false;
    // Qt keeps sending moves to the pressed widget when the pointer leaves it, so x can be
    // negative or beyond the width; such drags hold at 0 or at timelineTime.
    const double clamped = std::clamp(x, 0.0, double(width()));
    if (MainVideo* video = project->mainVideo())
        video->moveToTime(timelineTime / width() * clamped, false);
    // Comes after the move because it scrolls to the current time; a plain press does not scroll.
    if (view)
        view->scrollToCurrentTime();
}

void TimelineHeader::mouseReleaseEvent(QMouseEvent*)
{
    m_moveReportStart = false;
    m_moveReportEnd = false;
    ProjectDocument* project = document();
    if (m_scrubbing && project) {
        if (VideoPane* pane = project->videoPane())
            pane->resumePlayback();
    }
    // Cleared even when the project has gone since the press, so that a later release does not
    // resume playback without a press of its own.
    m_scrubbing = false;
}
