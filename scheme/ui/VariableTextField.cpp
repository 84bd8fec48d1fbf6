/*
 * Builds the field's context menu and turns a chosen name into a bracketed token in the text.
 * contextMenuEvent() gets a fresh menu from makeContextMenu(), whose items call
 * addVariableToText() when triggered.
 */
#include "scheme/ui/VariableTextField.h"

#include "platform/Localized.h"
#include "scheme/HighlightVariable.h"
#include "scheme/Highlightscheme.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPointer>

VariableTextField::VariableTextField(QWidget* parent)
    : QLineEdit(parent)
{
}

QMenu* VariableTextField::makeContextMenu()
{
    QMenu* menu = createStandardContextMenu();
    if (m_globalVariables.isEmpty() && m_variables.empty())
        return menu;
    menu->addSeparator();
    // The menu can outlive the field, so the items check this pointer before they use it.
    QPointer<VariableTextField> self(this);
    const auto addItem = [self](QMenu* submenu, const QString& name) {
        QAction* item = submenu->addAction(name);
        // The name is captured by value, so replacing the lists while the menu is open does no
        // harm.
        connect(item, &QAction::triggered, submenu, [self, name] {
            if (self)
                self->addVariableToText(name);
        });
    };
    if (!m_globalVariables.isEmpty()) {
        const QString title = localized("Global variables", "variable text menu item");
        QMenu* submenu = menu->addMenu(title);
        submenu->setObjectName(QStringLiteral("globalVariables"));
        for (const QString& name : m_globalVariables)
            addItem(submenu, name);
    }
    if (!m_variables.empty()) {
        const QString title = localized("Variables", "variable text menu item");
        QMenu* submenu = menu->addMenu(title);
        submenu->setObjectName(QStringLiteral("variables"));
        for (const auto& variable : m_variables) {
            // Null entries and reserved names are left out of this submenu.
            if (variable && !Highlightscheme::reservedVariableNames().contains(variable->name()))
                addItem(submenu, variable->name());
        }
    }
    return menu;
}

void VariableTextField::addVariableToText(const QString& name)
{
    // Without the focus there is no editing position the user is working at, so the text stays as
    // it is.
    if (!hasFocus())
        return;
    // insert() replaces the selection and tells textEdited, as typing would.
    insert(QStringLiteral("[") + name + QStringLiteral("]"));
}

void VariableTextField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = makeContextMenu();
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
