#pragma once

#include "cloud/HeskWindows.h"

#include <QPointer>

#include <memory>

class HeskDownloadProjectWindowController;
class HeskLoginWindowController;
class HeskUploadProjectWindowController;
class HeskUploadVideoWindowController;

// The cloud windows as skinned windows: the implementation of HeskWindows that start-up installs. The login
// window is made on first use and kept for the run; an upload form's window lives until it closes.
class SkinnedHeskWindows : public HeskWindows {
public:
    SkinnedHeskWindows();
    ~SkinnedHeskWindows() override;

    void showLoginWindow(std::function<void(bool loggedIn)> completion) override;

    void showUploadVideoWindow(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView) override;
    void showUploadProjectWindow(HeskUploadProject project, const QString& name) override;
    void showDownloadProjectWindow() override;
    QWidget* makePreferencesPane() override;

    HeskLoginWindowController* loginWindowController() const { return m_loginWindowController.get(); }
    // The open upload-video window; none once it has closed.
    HeskUploadVideoWindowController* uploadVideoWindowController() const;
    HeskUploadProjectWindowController* uploadProjectWindowController() const;
    HeskDownloadProjectWindowController* downloadProjectWindowController() const;

private:
    std::unique_ptr<HeskLoginWindowController> m_loginWindowController;
    QPointer<HeskUploadVideoWindowController> m_uploadVideoWindowController;
    QPointer<HeskUploadProjectWindowController> m_uploadProjectWindowController;
    QPointer<HeskDownloadProjectWindowController> m_downloadProjectWindowController;
};
