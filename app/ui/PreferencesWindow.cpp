/*
 * Sends Tab and Backtab to a focused hot-key field instead of moving the focus.
 */
#include "app/ui/PreferencesWindow.h"

#include "widgets/HotKeyField.h"

#include <QApplication>

PreferencesWindow::PreferencesWindow(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
}

bool PreferencesWindow::focusNextPrevChild(bool next)
{
    // The focus widget is application-wide, so the field must also lie inside this window.
    if (auto* field = qobject_cast<HotKeyField*>(QApplication::focusWidget()); field && isAncestorOf(field)) {
        if (next)
            field->captureTab();
        else
            field->captureBacktab();
        // True reports the key as handled, so the focus stays.
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}
