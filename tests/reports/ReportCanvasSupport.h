#pragma once

#include "platform/UndoManager.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemLabel.h"
#include "reports/ui/ReportView.h"
#include "tests/reports/ReportTestSupport.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

#include <memory>

// The item canvas of the designer in a host, over a report of a document with its real undo manager, and the mouse
// as the event loop would deliver it.
struct ReportItemCanvasFixture {
    ReportItemCanvasFixture()
    {
        host.resize(800, 600);
        view = new ReportView(&host);
        view->resize(800, 600);
        view->setReport(document.report());
    }
    Report& report() { return *document.report(); }
    UndoManager& undo() { return *document.undoManager(); }
    std::shared_ptr<ReportItemLabel> add(QRectF frame, bool selected = false)
    {
        return appendLabel(report(), frame, selected);
    }
    void send(QEvent::Type type, QPointF at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {},
        Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, buttons, modifiers);
        QCoreApplication::sendEvent(view, &event);
    }
    void press(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        view->grab(); // the handles of the drawing
        send(QEvent::MouseButtonPress, at, Qt::LeftButton, modifiers);
    }
    void drag(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseMove, at, Qt::LeftButton, modifiers, Qt::NoButton);
        QCoreApplication::processEvents(); // as between two events of the event loop
    }
    void release(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        send(QEvent::MouseButtonRelease, at, Qt::NoButton, modifiers);
        QCoreApplication::processEvents(); // closes the step the event loop would close
    }
    void click(QPointF at, Qt::KeyboardModifiers modifiers = {})
    {
        press(at, modifiers);
        release(at, modifiers);
    }
    ReportDocument document;
    QWidget host;
    ReportView* view = nullptr;
};
