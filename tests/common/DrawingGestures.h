#pragma once

#include "drawing/ui/DrawingView.h"

#include <QPoint>
#include <QPointF>
#include <QTest>

// The view point of a point in canvas fractions (y up) on the overlay.
inline QPoint overlayPoint(const DrawingView& view, const QPointF& fraction)
{
    const QRectF canvas = view.videoRect();
    return QPoint(qRound(canvas.x() + fraction.x() * canvas.width()),
        qRound(view.height() - (canvas.y() + fraction.y() * canvas.height())));
}

// A press, four moves and a release, as a mouse drag makes them.
inline void dragOn(QWidget* view, const QPoint& from, const QPoint& to)
{
    QTest::mousePress(view, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(view, from + (to - from) * step / 4);
    QTest::mouseRelease(view, Qt::LeftButton, {}, to);
}
