#include "app/ui/SkinnedAlerts.h"
#include "project/ui/SkinnedProjectWindows.h"

#include <memory>

// Alerts of the code under test are skinned alerts, which tests answer through their responder, and projects get
// their real windows.
void installTestWindows()
{
    Alerts::install(std::make_unique<SkinnedAlerts>());
    ProjectWindows::install(std::make_unique<SkinnedProjectWindows>());
}
