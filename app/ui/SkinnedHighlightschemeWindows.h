#pragma once

#include "scheme/HighlightschemeWindows.h"

class HighlightschemeWindowController;

// The scheme documents' editor windows as skinned windows: the implementation of HighlightschemeWindows that
// start-up installs.
class SkinnedHighlightschemeWindows : public HighlightschemeWindows {
public:
    void makeWindowControllers(HighlightschemeDocument& document) override;
    void showWindows(HighlightschemeDocument& document) override;
    void loadingStateChanged(HighlightschemeDocument& document) override;
    bool askToSaveChanges(
        HighlightschemeDocument& document, std::function<void(bool shouldClose)>& completion) override;

    // The document's editor window controller (its first), or null.
    static HighlightschemeWindowController* windowController(HighlightschemeDocument& document);
};
