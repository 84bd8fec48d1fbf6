#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace WindowPlacement {

QRect fitted(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& area)
{
    const QSize room = area.size().shrunkBy(frame);
    const QSize size(std::max(minimum.width(), std::min(client.width(), room.width())),
        std::max(minimum.height(), std::min(client.height(), room.height())));
    QRect outer = QRect(client.topLeft(), size).marginsAdded(frame);
    // The top left corner last, so that a title bar stays reachable when the rest cannot.
    if (outer.right() > area.right())
        outer.moveRight(area.right());
    if (outer.bottom() > area.bottom())
        outer.moveBottom(area.bottom());
    if (outer.left() < area.left())
        outer.moveLeft(area.left());
    if (outer.top() < area.top())
        outer.moveTop(area.top());
    return outer.marginsRemoved(frame);
}

namespace {

QMargins framedBy(const QWidget* window)
{
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
        outer.bottom() - inner.bottom());
}

bool isFramed(const QWidget* window)
{
    return window->isVisible() && window->frameGeometry() != window->geometry();
}

} // namespace

QMargins frameOf(const QWidget* window)
{
    if (window && isFramed(window))
        return framedBy(window);
    bool anyShown = false;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == window || !other->isVisible() || other->windowType() != Qt::Window || other->isFullScreen())
            continue;
        if (isFramed(other))
            return framedBy(other);
        anyShown = true;
    }
    // A window shown for a while and still without a frame has no window manager to frame it.
    return anyShown ? QMargins() : guessedFrame;
}

bool keepOnScreen(QWidget* window)
{
    if (!window || !window->isVisible() || window->isMaximized() || window->isFullScreen() || !window->screen())
        return false;
    const QRect area = window->screen()->availableGeometry();
    const QMargins frame = frameOf(window);
    const QRect client = window->geometry();
    // Its layout may hold it larger than its own minimum.
    const QSize minimum = window->minimumSize().expandedTo(window->minimumSizeHint());
    const QRect target = fitted(client, frame, minimum, area);
    if (target == client)
        return false;
    if (!isFramed(window)) {
        // Not framed yet: the frame will go around the client where it is put.
        window->setGeometry(target);
        return true;
    }
    if (target.size() != client.size())
        window->resize(target.size());
    // A framed window's position is its frame's.
    window->move(target.topLeft() - QPoint(frame.left(), frame.top()));
    return true;
}

} // namespace WindowPlacement
