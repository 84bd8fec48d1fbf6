#pragma once

#include "services/CrashHandler.h"
#include "widgets/SkinnedWindowController.h"

class CrashHandlerViewController;

// The window "CrashHandler Window Controller" around the crash report form, floating above the others. The
// launch's crash check opens it through `install`.
class CrashHandlerWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit CrashHandlerWindowController(QObject* parent = nullptr);

    CrashHandlerViewController* contentViewController() const { return m_content; }

    // Makes CrashHandler show this window with the reports it found.
    static void install();
    // The window shown at this launch, if any.
    static CrashHandlerWindowController* shown();

protected:
    void windowWillClose() override;

private:
    CrashHandlerViewController* m_content = nullptr;
    // The launch's window goes with its window, never with the application object (widgets must not outlive it).
    bool m_deleteOnClose = false;
};
