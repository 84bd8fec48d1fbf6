#include "widgets/WindowHelpers.h"

#include "services/Appearance.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QTimer>
#include <QWidget>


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
