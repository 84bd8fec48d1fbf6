#pragma once

#include <QString>

class QWidget;

// The keyboard shortcuts of a window's menu bar as the guide's Markdown table: one row per menu item with a
// shortcut, in menu order, its menu path and its keys as the menu shows them. A window without a menu bar (the
// review window) gives its own key commands instead, in the order it holds them, each by its title.
class ShortcutTable {
public:
    static QString markdown(const QWidget& window);
};
