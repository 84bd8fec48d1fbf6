#pragma once

#include "widgets/QorlViewController.h"

// A pane of the preferences window. Its controls show the stored settings whenever it appears, and again when
// the window resets the settings while the pane is on screen.
class PreferencesPane : public QorlViewController {
    Q_OBJECT
public:
    using QorlViewController::QorlViewController;

    // Selects in each control what the settings hold now.
    virtual void showStoredValues() { }

protected:
    void viewDidAppear() override { showStoredValues(); }
};
