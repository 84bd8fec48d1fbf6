/*
 * Gives a test a project and a visible timeline pane, with helpers that fill rows, paint the
 * canvas and send it mouse events. SetUp builds the document first and hands the pane a raw
 * pointer to it, so TearDown destroys them in the opposite order. The helpers reach the canvas
 * through the pane and therefore work only between the two.
 */
#pragma once

#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "tests/common/TestSupport.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineMode.h"
#include "timeline/ui/TimelineTitles.h"
#include "timeline/ui/TimelineView.h"
#include "timeline/ui/TimelineViewController.h"
#include "video/MainVideo.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <memory>

// A project with a 600-s video and the timeline pane shown offscreen; the canvas is 600 points wide at zoom 1,
// so one second is one point.
class TimelinePaneFixture : public ::testing::Test {
protected:
    static constexpr double span = 600;

    void SetUp() override
    {
        document = std::make_unique<ProjectDocument>();
        // Without grouping by event, changes made in one pass of the event loop stay separate undo
        // steps, which tests that count undo calls rely on.
        document->undoManager()->setGroupsByEvent(false);
        timeline = document->timeline();
        pane = std::make_unique<TimelineViewController>(document.get());
        pane->resize(800, 400);
        pane->show();
        spinEventLoop(50);
        pane->setTimelineExtent(span, span);
        spinEventLoop(50);
        view()->adjustFrame();
    }

    void TearDown() override
    {
        pane.reset();
        document.reset();
    }

    TimelineView* view() const { return pane->timelineView(); }
    // The visible width of the canvas: the width of the whole span at zoom 1.
    double visibleWidth() const { return view()->parentWidget()->width(); }
    // With a canvas 600 points wide, 30 s lies at x = 30 at zoom 1 and at x = 60 at zoom 2.
    double xOf(double seconds) const { return seconds * visibleWidth() * document->zoom() / span; }

    std::shared_ptr<Row> row(const QString& name, const QColor& color = QColor(Qt::red))
    {
        return timeline->addRow(name, color, false);
    }

    // Highlights are appended in call order and not sorted here, so tests that index them must add
    // them in the order they expect.
    static std::shared_ptr<Highlight> highlight(
        const std::shared_ptr<Row>& row, double start, double end, const QStringList& events = {})
    {
        auto made = std::make_shared<Highlight>(row, start, end);
        for (const auto& name : events)
            made->mutableEvents().push_back(std::make_shared<Event>(name, made));
        row->mutableHighlights().push_back(made);
        return made;
    }

    // Paints the whole canvas now, as a window exposure would.
    void paintAll()
    {
        view()->adjustFrame();
        view()->repaint();
    }

    // Mouse input as the window system delivers it; modifiers are those of the press.
    void press(const QPointF& point, Qt::KeyboardModifiers modifiers = {}, bool doubleClick = false)
    {
        send(doubleClick ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
    }
    void drag(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseMove, point, Qt::LeftButton, modifiers);
    }
    void release(const QPointF& point, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonRelease, point, Qt::NoButton, modifiers);
    }

    std::unique_ptr<ProjectDocument> document;
    // Belongs to the document of SetUp; a test that replaces the document must fetch this again.
    std::shared_ptr<Timeline> timeline;
    std::unique_ptr<TimelineViewController> pane;

private:
    void send(QEvent::Type type, const QPointF& point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
    {
        // Qt reports the button that caused the event apart from those held during it: a move has
        // no causing button, while a release names the left one with none held any more.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, point, view()->mapToGlobal(point), button, buttons, modifiers);
        QApplication::sendEvent(view(), &event);
    }
};
