/*
 * Copies the project and web hook into the panel on each appearance, before the search starts and
 * the refresh is queued; without a panel nothing happens.
 */
#include "webserver/ui/WebHookViewController.h"

#include "webserver/WebHook.h"
#include "project/ProjectDocument.h"

WebHookView* WebHookViewController::loadView(QWidget* parent)
{
    m_view = new WebHookView(parent);
    return m_view;
}

void WebHookViewController::viewWillAppear()
{
    if (!m_view)
        return;
    m_view->document = document;
    m_view->webHook = webHook;
    m_view->startBrowsing();
    m_view->setStatus();
}

void WebHookViewController::viewWillDisappear()
{
    if (m_view)
        m_view->stopBrowsing();
}
