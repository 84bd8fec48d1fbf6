/*
 * Creates the cloud windows on demand and brings them up again while they exist. A unique_ptr owns
 * the login controller, while the upload and download controllers are plain allocations watched by
 * QPointers. Their onClose schedules deletion, the QPointer turns null once that deletion happens,
 * and the next show call then builds a new controller.
 */
#include "cloud/ui/SkinnedHeskWindows.h"

#include "cloud/ui/HeskDownloadProjectWindowController.h"
#include "cloud/ui/HeskLoginViewController.h"
#include "cloud/ui/HeskLoginWindowController.h"
#include "cloud/ui/HeskUploadProjectWindowController.h"
#include "cloud/ui/HeskUploadVideoWindowController.h"
#include "cloud/ui/PreferencesHeskViewController.h"

// Defined here because the unique_ptr to the login controller needs that class complete, and the
// header only declares it.
SkinnedHeskWindows::SkinnedHeskWindows() = default;

SkinnedHeskWindows::~SkinnedHeskWindows()
{
    // A QPointer whose controller is already gone is null, and deleting null does nothing.
    delete m_uploadVideoWindowController;
    delete m_uploadProjectWindowController;
    delete m_downloadProjectWindowController;
}

void SkinnedHeskWindows::showLoginWindow(std::function<void(bool loggedIn)> completion)
{
    if (!m_loginWindowController)
        m_loginWindowController = std::make_unique<HeskLoginWindowController>();
    // Handed over on every call, as the reused window would otherwise keep the callback of an
    // earlier caller.
    m_loginWindowController->loginViewController()->setLoginCallback(std::move(completion));
    m_loginWindowController->showWindowOnMain();
}

void SkinnedHeskWindows::showUploadVideoWindow(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView)
{
    if (!m_uploadVideoWindowController) {
        // The callback is stored in the controller it destroys, so deletion waits for the event
        // loop instead of happening inside the running call.
        auto* controller = new HeskUploadVideoWindowController;
        // A closed form is built anew next time.
        controller->onClose = [controller] { controller->deleteLater(); };
        m_uploadVideoWindowController = controller;
    }
    m_uploadVideoWindowController->present(std::move(video), name, std::move(sourceView));
}

HeskUploadVideoWindowController* SkinnedHeskWindows::uploadVideoWindowController() const
{
    return m_uploadVideoWindowController;
}

void SkinnedHeskWindows::showUploadProjectWindow(HeskUploadProject project, const QString& name)
{
    if (!m_uploadProjectWindowController) {
        auto* controller = new HeskUploadProjectWindowController;
        // A closed form is built anew next time.
        controller->onClose = [controller] { controller->deleteLater(); };
        m_uploadProjectWindowController = controller;
    }
    m_uploadProjectWindowController->present(std::move(project), name);
}

HeskUploadProjectWindowController* SkinnedHeskWindows::uploadProjectWindowController() const
{
    return m_uploadProjectWindowController;
}

QWidget* SkinnedHeskWindows::makePreferencesPane()
{
    // No parent is set and no pointer kept, so the caller takes over the pane; each call makes
    // another.
    return new PreferencesHeskViewController;
}

void SkinnedHeskWindows::showDownloadProjectWindow()
{
    if (!m_downloadProjectWindowController) {
        auto* controller = new HeskDownloadProjectWindowController;
        // A closed browser is built anew next time.
        controller->onClose = [controller] { controller->deleteLater(); };
        m_downloadProjectWindowController = controller;
    }
    m_downloadProjectWindowController->present();
}

HeskDownloadProjectWindowController* SkinnedHeskWindows::downloadProjectWindowController() const
{
    return m_downloadProjectWindowController;
}
