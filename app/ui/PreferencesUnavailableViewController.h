#pragma once

#include "widgets/PreferencesPane.h"

// The place of a pane that has no settings of its own here: it keeps the pane's position, name and picture in the
// preferences window and says where the settings are (by default, that they are not available).
class PreferencesUnavailableViewController : public PreferencesPane {
    Q_OBJECT
public:
    // `identifier` is the class name of the pane it stands for.
    PreferencesUnavailableViewController(
        const QString& identifier, const QString& title, const QString& text = {}, QWidget* parent = nullptr);
};
