#pragma once

#include "cloud/HeskWindows.h"

#include <QPointer>

#include <memory>

class HeskLoginWindowController;
class HeskUploadVideoWindowController;

// The cloud windows as skinned windows: the implementation of HeskWindows that start-up installs. The login
// window is made on first use and kept for the run; an upload-video window lives until it closes.
class SkinnedHeskWindows : public HeskWindows {
public:
    SkinnedHeskWindows();
    ~SkinnedHeskWindows() override;

    void showLoginWindow(std::function<void(bool loggedIn)> completion) override;

    void showUploadVideoWindow(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView) override;

    HeskLoginWindowController* loginWindowController() const { return m_loginWindowController.get(); }
    // The open upload-video window; none once it has closed.
    HeskUploadVideoWindowController* uploadVideoWindowController() const;

private:
    std::unique_ptr<HeskLoginWindowController> m_loginWindowController;
    QPointer<HeskUploadVideoWindowController> m_uploadVideoWindowController;
};
