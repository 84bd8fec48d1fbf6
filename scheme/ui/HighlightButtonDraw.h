#pragma once

class HighlightButton;
class QColor;
class QPainter;
class QPointF;

// Paints one tagging button, the same way on every board: fill (colour, colour variable or image), border,
// running state with its after-click progress, name and hot key. What differs between the editor (a button
// without project) and a project's board: search dimming, the lowest fill opacity, the kind's icon and the
// caching of the name's font.
//
// The painter works in the view's coordinates (y downwards) and leaves the painter's state as it found it. Text
// layouts are cached on the button.
class HighlightButtonDraw {
public:
    HighlightButtonDraw() = delete;

    // `highlighted` makes the button glow (the editor's linked buttons); `alpha` is the opacity from 0 to 1.
    static void draw(QPainter& painter, HighlightButton& button, bool highlighted, double alpha);
    // The same soft glow as a highlighted button's, along a line (the editor's picked automation line).
    static void paintLineGlow(QPainter& painter, const QPointF& from, const QPointF& to, const QColor& color);
};
