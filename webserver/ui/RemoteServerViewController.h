#pragma once

#include "webserver/ui/RemoteServerView.h"

#include <QPointer>

#include <memory>

class ProjectDocument;
class RemoteServer;
class QWidget;

// Hosts a project's remote server panel: hands it the project, the project's playlists in name order and the
// running server. Main thread.
class RemoteServerViewController {
public:
    QPointer<ProjectDocument> document;
    std::weak_ptr<RemoteServer> remoteServer;

    // Makes the panel (owned by `parent` or by whoever it is given to) and fills it.
    RemoteServerView* loadView(QWidget* parent = nullptr);
    void viewDidLoad();
    RemoteServerView* view() const { return m_view; }

private:
    QPointer<RemoteServerView> m_view;
};
