#pragma once

#include <QString>

#include <functional>

class ColorWell;
class QCheckBox;

// Controls that edit one setting straight: they show the stored value, follow every later change of it (a reset
// included) and store what the user chooses at once. The observation ends with the control. Main thread only.

// A check box for a Bool setting; `afterUserChange` runs after a click has been stored.
void bindCheckBox(QCheckBox* box, const QString& key, std::function<void(bool on)> afterUserChange = {});
// A colour well for an archived-colour setting.
void bindColorWell(ColorWell* well, const QString& key);
