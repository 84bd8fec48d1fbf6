#pragma once

#include <QString>

class QComboBox;
class QFormLayout;
class QWidget;

// The common look of the preferences panes: labelled rows with their controls at their natural size.

// Names the pane (`identifier`, its controller's class name), titles it and gives it its form.
QFormLayout* makePaneForm(QWidget* pane, const char* identifier, const QString& title);
// A pop-up of the pane as wide as its items, found by `name`.
QComboBox* makePanePopUp(QWidget* pane, const char* name);
