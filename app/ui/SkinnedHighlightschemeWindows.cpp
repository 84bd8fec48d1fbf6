/*
 * Ties a scheme document to its editor window, which each call looks up anew in the document's own
 * list of controllers. makeWindowControllers has to come first: before it, showing the window and
 * passing on the loading state do nothing. askToSaveChanges then answers false and leaves the
 * completion unmoved, so the caller can still use it.
 */
#include "app/ui/SkinnedHighlightschemeWindows.h"

#include "app/ui/HighlightschemeWindowController.h"
#include "scheme/HighlightschemeDocument.h"
#include "scheme/ui/HighlightschemeViewController.h"

HighlightschemeWindowController* SkinnedHighlightschemeWindows::windowController(HighlightschemeDocument& document)
{
    for (QObject* controller : document.windowControllers()) {
        if (auto* found = qobject_cast<HighlightschemeWindowController*>(controller))
            return found;
    }
    return nullptr;
}

void SkinnedHighlightschemeWindows::makeWindowControllers(HighlightschemeDocument& document)
{
    auto* controller = new HighlightschemeWindowController(&document);
    document.addWindowController(controller);
    // Loading can begin before there is a window to show it, so a new window takes over the
    // current state at once.
    loadingStateChanged(document);
}

void SkinnedHighlightschemeWindows::showWindows(HighlightschemeDocument& document)
{
    if (HighlightschemeWindowController* controller = windowController(document))
        controller->showWindow();
}

void SkinnedHighlightschemeWindows::loadingStateChanged(HighlightschemeDocument& document)
{
    HighlightschemeWindowController* controller = windowController(document);
    if (!controller || !controller->contentViewController())
        return;
    controller->contentViewController()->showLoadingState(
        document.isShowingLoadingIndicator(), document.loadingProgress());
}

bool SkinnedHighlightschemeWindows::askToSaveChanges(
    HighlightschemeDocument& document, std::function<void(bool shouldClose)>& completion)
{
    HighlightschemeWindowController* controller = windowController(document);
    if (!controller)
        return false;
    controller->askToSaveChanges(std::move(completion));
    return true;
}
