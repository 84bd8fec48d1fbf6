#pragma once

#include <QString>

#include <functional>

class ColorWell;
class QCheckBox;
class QSpinBox;

// Controls that edit one setting straight: they show the stored value, follow every later change of it (a reset
// included) and store what the user chooses at once. The observation ends with the control. Main thread only.

// A check box for a Bool setting; `afterUserChange` runs after a click has been stored.
void bindCheckBox(QCheckBox* box, const QString& key, std::function<void(bool on)> afterUserChange = {});
// A colour well for an archived-colour setting.
void bindColorWell(ColorWell* well, const QString& key);
// A number field for an Integer setting; an edit is stored when it ends. `keep` gives the value kept (shown and
// stored) for a wanted one, stored or entered; `shown` hears both each time the field shows a value.
void bindSpinBox(QSpinBox* field, const QString& key, std::function<int(int wanted)> keep = {},
    std::function<void(int wanted, int kept)> shown = {});
