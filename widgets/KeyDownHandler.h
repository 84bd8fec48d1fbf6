#pragma once

class QKeyEvent;

// A window, or the content widget of a window, that takes the navigation keys the key monitor steers
// (Escape, Tab, Page Up, Page Down) before the focused widget sees them. Widgets that do not handle them
// simply do not implement this.
class KeyDownHandler {
public:
    virtual ~KeyDownHandler() = default;
    virtual void keyDown(QKeyEvent& event) = 0;
};
