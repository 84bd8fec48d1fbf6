#include "cloud/ui/SkinnedHeskWindows.h"

#include "cloud/ui/HeskLoginViewController.h"
#include "cloud/ui/HeskLoginWindowController.h"

SkinnedHeskWindows::SkinnedHeskWindows() = default;

SkinnedHeskWindows::~SkinnedHeskWindows() = default;

void SkinnedHeskWindows::showLoginWindow(std::function<void(bool loggedIn)> completion)
{
    if (!m_loginWindowController)
        m_loginWindowController = std::make_unique<HeskLoginWindowController>();
    m_loginWindowController->loginViewController()->setLoginCallback(std::move(completion));
    m_loginWindowController->showWindowOnMain();
}
