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
    text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return text.replace(QStringLiteral("&&"), QStringLiteral("&")).replace(QLatin1Char('|'), QStringLiteral("\\|"));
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
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        if (!keys.isEmpty())
            table += QStringLiteral("| ") + itemPath + QStringLiteral(" | ") + keys + QStringLiteral(" |\n");
    }
}

} // namespace

QString ShortcutTable::markdown(const QWidget& window)
{
    QString table = QStringLiteral("| Menu item | Keys |\n|---|---|\n");
    const QMenuBar* bar = window.findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        bar = window.findChild<QMenuBar*>();
    if (!bar)
        return table;
    for (QAction* top : bar->actions()) {
        if (top->menu())
            addRows(*top->menu(), title(*top), table);
    }
    return table;
}
