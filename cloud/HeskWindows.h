#pragma once

#include "cloud/HeskUploadProject.h"
#include "cloud/HeskUploadRow.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

// The cloud windows the client opens. The windows' layer implements it and start-up installs it; without it no
// login window can open and every login asked for ends with false. Main thread.
class HeskWindows {
public:
    virtual ~HeskWindows();

    // Shows the browser-login window (one for the whole run) and hands it `completion`, replacing, without
    // calling, the one an earlier caller left there.
    virtual void showLoginWindow(std::function<void(bool loggedIn)> completion) = 0;

    // Shows the upload-video form for `video` (one form at a time: an open one is filled anew). `sourceView` is
    // the window part it was asked from, kept while the form is open.
    virtual void showUploadVideoWindow(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView) = 0;
    // Shows the upload-project form for `project` under `name` (one form at a time: an open one is filled anew).
    virtual void showUploadProjectWindow(HeskUploadProject project, const QString& name) = 0;
    // Shows the project browser (one at a time: an open one is refreshed).
    virtual void showDownloadProjectWindow() = 0;

    // A new account page for the preferences window (the caller owns it); none where the windows' layer has none.
    virtual QWidget* makePreferencesPane() { return nullptr; }

    // The installed implementation, or nullptr. It goes, with the windows it holds, as the application object
    // starts to end.
    static HeskWindows* shared();
    static void install(std::unique_ptr<HeskWindows> windows);
};
