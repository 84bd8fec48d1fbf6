#include "widgets/WindowHelpers.h"

#include "services/Appearance.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace WindowHelpers {

QPropertyAnimation* shake(QWidget* window)
{
    if (!window)
        return nullptr;
    const QPoint origin = window->pos();
    const int swing = int(shakeShare * window->width());
    auto* animation = new QPropertyAnimation(window, "pos", window);
    animation->setDuration(shakeMilliseconds);
    // Start, then left and right three times, and back: eight points evenly spread over the time.
    constexpr int points = 8;
    animation->setKeyValueAt(0, origin);
    for (int step = 1; step < points - 1; ++step)
        animation->setKeyValueAt(double(step) / (points - 1), origin + QPoint(step % 2 ? -swing : swing, 0));
    animation->setKeyValueAt(1, origin);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return animation;
}

QRect movedInside(QRect rect, const QRect& area)
{
    // The top left corner last, so that a title bar stays reachable when the rest cannot.
    if (rect.right() > area.right())
        rect.moveRight(area.right());
    if (rect.bottom() > area.bottom())
        rect.moveBottom(area.bottom());
    if (rect.left() < area.left())
        rect.moveLeft(area.left());
    if (rect.top() < area.top())
        rect.moveTop(area.top());
    return rect;
}

void keepFrameOnScreen(QWidget* window)
{
    if (!window || !window->isVisible() || window->isFullScreen() || !window->screen())
        return;
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QRect client = window->geometry();
    const int extraWidth = frame.width() - client.width();
    const int extraHeight = frame.height() - client.height();
    if (area.contains(frame))
        return;
    if (window->isMaximized())
        return;
    const QSize size(std::max(window->minimumWidth(), std::min(client.width(), area.width() - extraWidth)),
        std::max(window->minimumHeight(), std::min(client.height(), area.height() - extraHeight)));
    const QRect placed = movedInside(QRect(frame.topLeft(), size + QSize(extraWidth, extraHeight)), area);
    window->resize(size);
    window->move(placed.topLeft());
}

namespace {

void setVisibleLater(QWidget* window, bool visible)
{
    if (!window)
        return;
    // Queued to the window's (the main) thread; dropped when the window is gone by then.
    QTimer::singleShot(0, window, [window, visible] { window->setVisible(visible); });
}

} // namespace

void hideOnMain(QWidget* window)
{
    setVisibleLater(window, false);
}

void showOnMain(QWidget* window)
{
    setVisibleLater(window, true);
}

void applySkinAppearance(QWidget* window)
{
    if (window && Appearance::shared().appearance())
        window->setPalette(*Appearance::shared().appearance());
}

} // namespace WindowHelpers
