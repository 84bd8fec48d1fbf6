/*
 * Paints one time value as text inside a bordered box that fills the widget. Setting a time only
 * stores it and queues a repaint. The text is built from the stored value when the paint event
 * runs, so of several times set in quick succession the latest is drawn. The project reached
 * through the view controller can hold the painting back.
 */
#include "timeline/ui/TimelineHeaderTime.h"

#include "platform/Dispatch.h"
#include "project/ProjectDocument.h"
#include "services/Appearance.h"
#include "services/Functions.h"
#include "timeline/Timeline.h"
#include "timeline/ui/TimelineFonts.h"
#include "timeline/ui/TimelineViewController.h"
#include "widgets/DigitalTimeText.h"

#include <QPainter>

TimelineHeaderTime::TimelineHeaderTime(QWidget* parent)
    : QWidget(parent)
{
}

void TimelineHeaderTime::setCurrentVideoTime(double seconds)
{
    m_currentVideoTime = seconds;
    redrawLater();
}

void TimelineHeaderTime::redrawLater()
{
    // A task that runs after the widget is gone finds the QPointer null and does nothing.
    QPointer<TimelineHeaderTime> self(this);
    runOnMain([self] {
        if (self)
            self->update();
    });
}

QString TimelineHeaderTime::text() const
{
    // The formatter already writes a minus in front of a negative time.
    return Functions::timeString(m_currentVideoTime);
}

void TimelineHeaderTime::paintEvent(QPaintEvent*)
{
    // With no controller or no document the checks below are skipped and the time is drawn all the
    // same.
    ProjectDocument* project = m_viewController ? m_viewController->document() : nullptr;
    if (project) {
        const auto& current = project->timeline();
        if ((current && (current->isImporting() || current->isHidden())) || project->isClosing())
            return;
    }
    QPainter painter(this);
    const Appearance& appearance = Appearance::shared();
    painter.setPen(QPen(appearance.color(QStringLiteral("rowBorder")), 0.5));
    painter.setBrush(appearance.color(QStringLiteral("rowColor")));
    painter.drawRect(QRectF(rect()));
    painter.setPen(appearance.color(QStringLiteral("textColor")));
    // A widget of 120 × 32 leaves a box of 100 × 20, and the font is fitted to that.
    const QRectF box = QRectF(rect()).adjusted(10, 6, -10, -6);
    painter.setFont(fittedTimelineTimeFont(20, box.size()));
    DigitalTimeText::draw(painter, box, Qt::AlignLeft | Qt::AlignVCenter, text());
}
