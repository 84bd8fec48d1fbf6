/*
 * Picks the visible export dialog out of the application's top-level widgets by its object name,
 * so other file dialogs are passed over.
 */
#pragma once

#include "export/ui/ExportPanels.h"

#include <QApplication>
#include <QFileDialog>

// The export panel on screen now, or null.
inline QFileDialog* shownExportPanel()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<QFileDialog*>(widget); panel && panel->isVisible()
            && panel->objectName() == QLatin1String(ExportPanels::panelObjectName))
            return panel;
    return nullptr;
}
