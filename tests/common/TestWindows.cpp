#include "app/ui/HelpWindowController.h"
#include "app/ui/MultiProjectReportsWindowController.h"
#include "app/ui/SkinnedHighlightschemeWindows.h"
#include "app/ui/SkinnedProjectWindows.h"
#include "app/ui/SkinnedReportWindows.h"
#include "app/ui/StandalonePlaylistWindowController.h"
#include "app/ui/SubVideoWindowController.h"
#include "export/VideoCompilation.h"
#include "export/ui/ExportWindowController.h"
#include "project/ExternalProjectLoader.h"
#include "project/MultiProjectReportWindow.h"
#include "reports/ReportWindows.h"
#include "scheme/HighlightschemeWindows.h"
#include "widgets/SkinnedAlerts.h"

#include <memory>

// Alerts of the code under test are skinned alerts, which tests answer through their responder, and projects, scheme
// and report documents get their real windows; angles compile their compositions as at start-up.
void installTestWindows()
{
    VideoCompilation::installAngleCompositionBuilder();
    Alerts::install(std::make_unique<SkinnedAlerts>());
    HelpWindowController::installHelpButtonOpener();
    ProjectWindows::install(std::make_unique<SkinnedProjectWindows>());
    HighlightschemeWindows::install(std::make_unique<SkinnedHighlightschemeWindows>());
    ReportWindows::install(std::make_unique<SkinnedReportWindows>());
    MultiProjectLoader::install(std::make_unique<ExternalProjectLoader>());
    SubVideoWindow::install([] { return std::make_unique<SubVideoWindowController>(); });
    PlaylistDocumentWindow::install([] { return std::make_unique<StandalonePlaylistWindowController>(); });
    MultiProjectReportWindow::install([] { return std::make_unique<MultiProjectReportsWindowController>(); });
    ExportWindowController::install();
}
