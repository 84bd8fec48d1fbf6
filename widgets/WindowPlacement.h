#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window goes so that all of it, the window manager's frame included, lies in the available area of its
// screen (the screen less the panels).
namespace WindowPlacement {

// The frame a window manager adds before it has framed any window of ours: a title bar and thin borders.
inline constexpr QMargins guessedFrame { 10, 30, 10, 10 };

// The client rectangle of a window whose frame adds `frame` to `client`, fitted into `area`: smaller where the
// frame is larger than the area (never below `minimum`), then moved in. When the window cannot fit, its title
// bar's top left corner stays in the area, so that it can still be moved.
QRect fitted(const QRect& client, const QMargins& frame, const QSize& minimum, const QRect& area);
// What the window manager adds around the window: its own frame once framed, before that the frame of another
// framed window of ours (one window manager frames them alike), else `guessedFrame`. None without a window
// manager, when no window was ever framed.
QMargins frameOf(const QWidget* window);
// Fits a shown window (not maximised or full screen) into its screen's available area; false when it already lay
// inside.
bool keepOnScreen(QWidget* window);

} // namespace WindowPlacement
