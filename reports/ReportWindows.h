#pragma once

#include <functional>
#include <memory>

class ReportDocument;

// What a report document asks of its designer window. The windows' layer implements it and the application
// installs it at start-up; without it a report document has no window: nothing is made or shown and a close is
// not asked about. Main thread.
class ReportWindows {
public:
    virtual ~ReportWindows();

    virtual void makeWindowControllers(ReportDocument& document) = 0;
    virtual void showWindows(ReportDocument& document) = 0;
    // Asks on the document's window whether an edited report may close and takes `completion`; false, leaving it,
    // when there is no window to ask on.
    virtual bool askToSaveChanges(ReportDocument& document, std::function<void(bool shouldClose)>& completion) = 0;

    // The installed implementation, or nullptr.
    static ReportWindows* shared();
    static void install(std::unique_ptr<ReportWindows> windows);
};
