#pragma once

#include <initializer_list>

class QCheckBox;
class QWidget;

// The check-box states the button inspectors share: a mixed box for values that differ between the selected
// buttons, and the Mac's rule that a click on a mixed box switches it on.
namespace InspectorControls {
void setMixed(QCheckBox* box);
void setChecked(QCheckBox* box, bool on);
// The box's state after a click; a mixed box becomes on.
bool isOn(QCheckBox* box);
void setEnabled(std::initializer_list<QWidget*> widgets, bool on);
} // namespace InspectorControls
