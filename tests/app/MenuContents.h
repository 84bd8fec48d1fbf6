#pragma once

#include <QAction>
#include <QMenu>
#include <QStringList>

// The titles of a menu, "-" for a separator, a submenu's entries in brackets after its title.
inline QStringList menuTitles(const QMenu& menu)
{
    QStringList texts;
    for (QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            texts << QStringLiteral("-");
            continue;
        }
        QString text = action->text();
        if (action->menu())
            text += QStringLiteral(" [") + menuTitles(*action->menu()).join(QLatin1Char(',')) + QStringLiteral("]");
        texts << text;
    }
    return texts;
}

// The entry of the menu with the title; none when there is none.
inline QAction* menuEntry(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions())
        if (action->text() == title)
            return action;
    return nullptr;
}
