/*
 * Creates the panel and fills it in one pass: `loadView` constructs it, then `viewDidLoad` sets
 * the project, playlists and server before asking for the status and playlist refreshes that read
 * them.
 */
#include "webserver/ui/RemoteServerViewController.h"

#include "webserver/RemoteServer.h"
#include "webserver/ui/RemoteServerPlaylists.h"
#include "webserver/ui/RemoteServerView.h"
#include "playlist/Playlist.h"
#include "project/ProjectDocument.h"

RemoteServerView* RemoteServerViewController::loadView(QWidget* parent)
{
    m_view = new RemoteServerView(parent);
    viewDidLoad();
    return m_view;
}

void RemoteServerViewController::viewDidLoad()
{
    if (!m_view)
        return;
    m_view->document = document;
    m_view->playlists = remoteServerPlaylists(document.data());
    m_view->remoteServer = remoteServer;
    m_view->setStatus();
    m_view->reloadPlaylists();
}
