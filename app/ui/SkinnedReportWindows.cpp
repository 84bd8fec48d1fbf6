/*
 * Finds, makes and shows the designer window of a report document. The document holds the list of
 * controllers; showing and asking to save look the controller up there on each call and do nothing
 * when there is none.
 */
#include "app/ui/SkinnedReportWindows.h"

#include "app/ui/ReportWindowController.h"

ReportWindowController* SkinnedReportWindows::windowController(ReportDocument& document)
{
    for (QObject* controller : document.windowControllers()) {
        if (auto* found = qobject_cast<ReportWindowController*>(controller))
            return found;
    }
    return nullptr;
}

void SkinnedReportWindows::makeWindowControllers(ReportDocument& document)
{
    document.addWindowController(new ReportWindowController(&document));
}

void SkinnedReportWindows::showWindows(ReportDocument& document)
{
    if (ReportWindowController* controller = windowController(document))
        controller->showWindow();
}

bool SkinnedReportWindows::askToSaveChanges(ReportDocument& document, std::function<void(bool shouldClose)>& completion)
{
    ReportWindowController* controller = windowController(document);
    if (!controller)
        return false;
    // The completion is moved from only once a controller exists, so after a false answer the
    // caller still holds it.
    controller->askToSaveChanges(std::move(completion));
    return true;
}
