#pragma once

#include "cloud/ui/HeskFormWindowController.h"

#include <functional>

class HeskDownloadProjectViewController;

// The window of the project browser. It opens only for a logged-in person with an organisation that allows
// downloads (analyser with download); closing it lets the cloud windows forget it.
class HeskDownloadProjectWindowController : public HeskFormWindowController {
    Q_OBJECT
public:
    explicit HeskDownloadProjectWindowController(QObject* parent = nullptr);

    // Refreshes the browser and shows the window, or closes it (with a warning when no organisation fits).
    void present();

    HeskDownloadProjectViewController* downloadViewController() const { return m_view; }

private:
    HeskDownloadProjectViewController* m_view = nullptr;
};
