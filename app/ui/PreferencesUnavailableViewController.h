#pragma once

#include "widgets/PreferencesPane.h"

// The place of a pane whose settings belong to a part of the application that this build does not have yet: it
// keeps the pane's position, name and picture in the preferences window and says that it is not available.
class PreferencesUnavailableViewController : public PreferencesPane {
    Q_OBJECT
public:
    // `identifier` is the class name of the pane it stands for.
    PreferencesUnavailableViewController(const QString& identifier, const QString& title, QWidget* parent = nullptr);
};
