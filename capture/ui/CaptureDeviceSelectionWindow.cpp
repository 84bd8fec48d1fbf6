/*
 * Keeps the single capture setup window and its callbacks in one static record that the static
 * methods share. The factory has to be set before show can open anything; show then makes a
 * controller or reuses the live one. A started capture passes through handOver to the registered
 * handler, together with the project if it still exists. Closing empties the record before the
 * closed handler runs.
 */
#include "capture/ui/CaptureDeviceSelectionWindow.h"

#include "capture/CaptureDeviceSelection.h"
#include "capture/ui/CaptureDeviceSelectionMainViewController.h"
#include "capture/ui/CaptureDeviceSelectionMenuViewController.h"
#include "platform/Dispatch.h"
#include "platform/Document.h"

#include <QWidget>

namespace {

// The raw pointer is what callers use, and the QPointer beside it tells when that object was
// deleted. The project is held weakly, so an open window doesn't keep it alive.
struct EntryState {
    CaptureDeviceSelectionWindow::Factory factory;
    std::function<void()> closed;
    CaptureDeviceSelectionWindow::HandOverHandler handOver;
    CaptureSetupWindowController* controller = nullptr;
    QPointer<QObject> controllerObject;
    std::weak_ptr<Document> document;
};

EntryState& entry()
{
    static EntryState state;
    return state;
}

} // namespace

void CaptureDeviceSelectionWindow::setFactory(Factory factory)
{
    entry().factory = std::move(factory);
}

void CaptureDeviceSelectionWindow::setClosedHandler(std::function<void()> handler)
{
    entry().closed = std::move(handler);
}

void CaptureDeviceSelectionWindow::setHandOverHandler(HandOverHandler handler)
{
    entry().handOver = std::move(handler);
}

void CaptureDeviceSelectionWindow::hideWindow()
{
    // The controller is looked up when the task runs, not when it is requested, so a close in
    // between turns this into a no-op.
    runOnMain([] {
        if (auto* controller = windowController(); controller && controller->setupWindow())
            controller->setupWindow()->hide();
    });
}

void CaptureDeviceSelectionWindow::showWindow()
{
    runOnMain([] {
        if (auto* controller = windowController(); controller && controller->setupWindow())
            controller->showSetupWindow();
    });
}

void CaptureDeviceSelectionWindow::handOver(CaptureHandOver handOver, std::function<void(bool)> completion)
{
    auto& state = entry();
    if (!state.handOver) {
        if (completion)
            completion(false);
        return;
    }
    // The handler now owns the completion and has to call it, as startCapture's side waits for it
    // to close or show the window again.
    state.handOver(state.document.lock(), std::move(handOver), std::move(completion));
}

CaptureSetupWindowController* CaptureDeviceSelectionWindow::windowController()
{
    auto& state = entry();
    // A controller deleted behind our back is gone.
    if (state.controller && !state.controllerObject)
        state.controller = nullptr;
    return state.controller;
}

std::shared_ptr<Document> CaptureDeviceSelectionWindow::document()
{
    return entry().document.lock();
}

void CaptureDeviceSelectionWindow::show(const std::shared_ptr<Document>& document)
{
    auto& state = entry();
    // Stored before the factory runs, so code called from there can already read it through
    // document().
    state.document = document;
    if (!windowController() && state.factory) {
        state.controller = state.factory();
        // controllerObject() has to return an object: with null, the windowController() call below
        // forgets the new controller at once.
        state.controllerObject = state.controller ? state.controller->controllerObject() : nullptr;
    }
    auto* controller = windowController();
    if (!controller || !controller->setupWindow())
        return;
    controller->showSetupWindow();
}

void CaptureDeviceSelectionWindow::close()
{
    auto& state = entry();
    if (auto* controller = windowController()) {
        if (auto* setup = controller->mainViewController())
            setup->releasePreviews(true);
        if (auto* outline = controller->menuViewController()) {
            outline->currentPreset.reset();
            outline->defaultPreset.reset();
        }
        // Deleted later, since close can be reached from code that still runs inside the
        // controller's own views.
        if (state.controllerObject)
            state.controllerObject->deleteLater();
    }
    state.controller = nullptr;
    state.controllerObject = nullptr;
    state.document.reset();
    CaptureDeviceSelection::setAudioDevices({});
    // Runs last, with the record already cleared, so the handler may call show and get a new
    // controller. It also runs when no window was open.
    if (state.closed)
        state.closed();
}
