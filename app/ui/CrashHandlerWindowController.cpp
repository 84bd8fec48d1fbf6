/*
 * Shows the crash report form in a dialog that stays on top of other windows. The callback given
 * to CrashHandler closes a crash window still shown, builds a new one, hands the reports to the
 * form and then shows it. The form's finished signal closes the window, which also schedules the
 * deletion of a controller the callback made.
 */
#include "app/ui/CrashHandlerWindowController.h"

#include "app/ui/CrashHandlerViewController.h"
#include "platform/Localized.h"
#include "widgets/InterfaceIdentifier.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {
// Becomes null by itself when the controller is deleted, so shown() then returns null.
QPointer<CrashHandlerWindowController> crashWindowShown;
}

CrashHandlerWindowController::CrashHandlerWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("CrashHandlerWindow"), parent)
{
    setObjectName(QLatin1String(InterfaceIdentifier::Scene::crashHandlerWindowController));
    auto* crashWindow = new QWidget(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint);
    crashWindow->setObjectName(QStringLiteral("CrashHandlerWindow"));
    crashWindow->setWindowTitle(localized("Crash Report", "crash window"));
    auto* layout = new QVBoxLayout(crashWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    m_content = new CrashHandlerViewController(crashWindow);
    layout->addWidget(m_content);
    connect(m_content, &CrashHandlerViewController::finished, this, [this] { closeWindow(); });
    setWindow(crashWindow);
}

void CrashHandlerWindowController::install()
{
    CrashHandler::installForm([](const CrashHandler::Reports& reports) {
        if (crashWindowShown)
            crashWindowShown->closeWindow();
        auto* controller = new CrashHandlerWindowController;
        controller->m_deleteOnClose = true;
        crashWindowShown = controller;
        CrashHandlerViewController* form = controller->contentViewController();
        // The reports must be in place before showWindow, because the form reads its attachments
        // once as it appears.
        form->resources = reports.resources;
        form->lastLaunchDate = reports.lastLaunchDate;
        form->startDate = reports.startDate;
        controller->showWindow();
        controller->window()->raise();
        controller->window()->activateWindow();
        return true;
    });
}

void CrashHandlerWindowController::windowWillClose()
{
    SkinnedWindowController::windowWillClose();
    // Deletion waits for the event loop, since the closing window is still running this
    // controller's code.
    if (m_deleteOnClose)
        deleteLater();
}

CrashHandlerWindowController* CrashHandlerWindowController::shown()
{
    return crashWindowShown;
}
