#pragma once

#include <functional>
#include <memory>

class HighlightschemeDocument;

// What a scheme document asks of its editor window. The windows' layer implements it and the application installs
// it at start-up; without it a scheme document has no window: nothing is made or shown, the loading state is not
// displayed and a close is not asked about. Main thread.
class HighlightschemeWindows {
public:
    virtual ~HighlightschemeWindows();

    virtual void makeWindowControllers(HighlightschemeDocument& document) = 0;
    virtual void showWindows(HighlightschemeDocument& document) = 0;
    // The document's loading state or progress changed.
    virtual void loadingStateChanged(HighlightschemeDocument& document) = 0;
    // Asks on the document's window whether an edited board may close and takes `completion`; false, leaving it,
    // when there is no window to ask on.
    virtual bool askToSaveChanges(HighlightschemeDocument& document, std::function<void(bool shouldClose)>& completion)
        = 0;

    // The installed implementation, or nullptr.
    static HighlightschemeWindows* shared();
    static void install(std::unique_ptr<HighlightschemeWindows> windows);
};
