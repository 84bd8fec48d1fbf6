#pragma once

#include "cloud/ui/HeskDestinationPicker.h"
#include "widgets/SkinnedWindowController.h"

#include <functional>

// The window of a cloud form: it opens only for a logged-in person with an organisation the form offers, and
// tells `onClose` once it has closed, so that the cloud windows can forget it.
class HeskFormWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    using SkinnedWindowController::SkinnedWindowController;

    // Called once the window has closed.
    std::function<void()> onClose;

protected:
    // Closes the window (after `warning` when nobody offered fits), else runs `fill` and shows the window unless
    // the form closed itself meanwhile through `viewClose`.
    void presentForm(const HeskDestinationPicker::Offered& offered, const QString& warning,
        std::function<void()>& viewClose, const std::function<void()>& fill);
    void windowWillClose() override;
};
