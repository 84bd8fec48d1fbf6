#pragma once

class QPropertyAnimation;
class QWidget;

// Small operations on windows used across the program.
namespace WindowHelpers {

// The swing of a shake: this share of the window's width to each side.
inline constexpr double shakeShare = 0.015;
inline constexpr int shakeMilliseconds = 250;

// Shakes the window sideways, three swings to each side, to refuse input; it ends where it started. The
// animation belongs to the window and deletes itself when done (returned for callers that follow it).
QPropertyAnimation* shake(QWidget* window);
// Hide and show later on the main thread, also when called there; may be called from any thread. A window gone
// by then is left alone.
void hideOnMain(QWidget* window);
void showOnMain(QWidget* window);
// Gives the window the palette of the current skin (nothing before a skin was applied).
void applySkinAppearance(QWidget* window);

} // namespace WindowHelpers
