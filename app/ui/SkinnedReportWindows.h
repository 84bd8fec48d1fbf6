#pragma once

#include "reports/ReportWindows.h"

class ReportWindowController;

// The report documents' designer windows as skinned windows: the implementation of ReportWindows that start-up
// installs.
class SkinnedReportWindows : public ReportWindows {
public:
    void makeWindowControllers(ReportDocument& document) override;
    void showWindows(ReportDocument& document) override;
    bool askToSaveChanges(ReportDocument& document, std::function<void(bool shouldClose)>& completion) override;

    // The document's designer window controller (its first), or null.
    static ReportWindowController* windowController(ReportDocument& document);
};
