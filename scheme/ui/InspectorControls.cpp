/*
 * Switches check boxes between two-state and mixed, and reads clicks back as plain on or off.
 */
#include "scheme/ui/InspectorControls.h"

#include <QCheckBox>

namespace InspectorControls {

void setMixed(QCheckBox* box)
{
    box->setTristate(true);
    box->setCheckState(Qt::PartiallyChecked);
}

void setChecked(QCheckBox* box, bool on)
{
    box->setTristate(false);
    box->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

bool isOn(QCheckBox* box)
{
    // Clicking a tristate box cycles off, mixed, on, so a click on an off one arrives here as
    // mixed.
    if (box->checkState() == Qt::PartiallyChecked) {
        box->setTristate(false);
        box->setCheckState(Qt::Checked);
    }
    return box->checkState() == Qt::Checked;
}

void setEnabled(std::initializer_list<QWidget*> widgets, bool on)
{
    for (QWidget* widget : widgets)
        widget->setEnabled(on);
}

} // namespace InspectorControls
