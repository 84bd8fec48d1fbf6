#include "cloud/ui/HeskFormWindowController.h"

#include <utility>

void HeskFormWindowController::presentForm(const HeskDestinationPicker::Offered& offered, const QString& warning,
    std::function<void()>& viewClose, const std::function<void()>& fill)
{
    if (!HeskDestinationPicker::hasOfferedOrganisation(offered, warning)) {
        closeWindow();
        return;
    }
    bool closed = false;
    const std::function<void()> keep = std::exchange(viewClose, [&closed, this] {
        closed = true;
        closeWindow();
    });
    fill();
    viewClose = keep;
    if (!closed)
        showWindowOnMain();
}

void HeskFormWindowController::windowWillClose()
{
    SkinnedWindowController::windowWillClose();
    if (auto told = std::exchange(onClose, {}))
        told();
}
