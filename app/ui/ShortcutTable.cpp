/*
 * Walks a window's menu bar depth first and writes a table row for each item that has a shortcut,
 * its path joined from the menu titles. markdown chooses the source and the header, addRows
 * descends into submenus, and addRow drops items without keys. They all append to one string
 * passed by reference, so the rows keep menu order.
 */
#include "app/ui/ShortcutTable.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QWidget>

namespace {

QString title(const QAction& action)
{
    QString text = action.text();
    // Mnemonic marks go and a doubled ampersand becomes a single one: "&Cut && Paste" gives "Cut &
    // Paste". A vertical bar is escaped, as it would otherwise end the table cell.
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QStringLiteral("&&"), QStringLiteral("&")).replace(QLatin1Char('|'), QStringLiteral("\\|"));
}

void addRow(const QString& item, const QAction& action, QString& table)
{
    const QString keys = action.shortcut().toString(QKeySequence::NativeText);
    if (!keys.isEmpty())
        table += QStringLiteral("| ") + item + QStringLiteral(" | ") + keys + QStringLiteral(" |\n");
}

void addRows(const QMenu& menu, const QString& path, QString& table)
{
    // Menus fill some items as they open (the window list): the items there now are what the user sees.
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        const QString itemPath = path + QStringLiteral(" > ") + title(*action);
        if (action->menu()) {
            addRows(*action->menu(), itemPath, table);
            continue;
        }
        addRow(itemPath, *action, table);
    }
}

} // namespace

QString ShortcutTable::markdown(const QWidget& window)
{
    const QMenuBar* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = window.findChild<QMenuBar*>();
    QString table = bar ? QStringLiteral("| Menu item | Keys |\n|---|---|\n") : QStringLiteral("| Command | Keys |\n|---|---|\n");
    if (!bar) {
        for (const QAction* action : window.actions()) {
            if (!action->isSeparator())
                addRow(title(*action), *action, table);
        }
        return table;
    }
    for (QAction* top : bar->actions()) {
        if (top->menu())
            addRows(*top->menu(), title(*top), table);
    }
    return table;
}
