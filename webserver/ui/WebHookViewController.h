#pragma once

#include "webserver/ui/WebHookView.h"

#include <QPointer>

#include <memory>

class ProjectDocument;
class WebHook;

// Hosts a capture project's web-hook panel: hands it the project and its web hook when it is shown, and ends the
// search for web hooks when it goes. Main thread.
class WebHookViewController {
public:
    QPointer<ProjectDocument> document;
    std::weak_ptr<WebHook> webHook;

    // Makes the panel (owned by `parent` or by whoever it is given to).
    WebHookView* loadView(QWidget* parent = nullptr);
    void viewWillAppear();
    void viewWillDisappear();
    WebHookView* view() const { return m_view; }

private:
    QPointer<WebHookView> m_view;
};
