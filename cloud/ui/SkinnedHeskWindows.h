#pragma once

#include "cloud/HeskWindows.h"

#include <memory>

class HeskLoginWindowController;

// The cloud windows as skinned windows: the implementation of HeskWindows that start-up installs. The login
// window is made on first use and kept for the run.
class SkinnedHeskWindows : public HeskWindows {
public:
    SkinnedHeskWindows();
    ~SkinnedHeskWindows() override;

    void showLoginWindow(std::function<void(bool loggedIn)> completion) override;

    HeskLoginWindowController* loginWindowController() const { return m_loginWindowController.get(); }

private:
    std::unique_ptr<HeskLoginWindowController> m_loginWindowController;
};
