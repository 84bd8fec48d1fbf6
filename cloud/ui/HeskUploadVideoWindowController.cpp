#include "cloud/ui/HeskUploadVideoWindowController.h"

#include "cloud/HeskApi.h"
#include "cloud/HeskObject.h"
#include "cloud/ui/HeskUploadVideoViewController.h"
#include "services/Functions.h"
#include "services/LocalizedString.h"

#include <QVBoxLayout>

#include <algorithm>

HeskUploadVideoWindowController::HeskUploadVideoWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("HeskUploadVideoWindow"), parent)
{
    auto* uploadWindow = new QWidget(nullptr, Qt::Window);
    uploadWindow->setObjectName(QStringLiteral("HeskUploadVideoWindowController"));
    uploadWindow->setWindowTitle(localizedString("Upload to Hestavel", "Title of the cloud upload-video window"));
    auto* layout = new QVBoxLayout(uploadWindow);
    m_view = new HeskUploadVideoViewController(uploadWindow);
    m_view->closeWindow = [this] { closeWindow(); };
    layout->addWidget(m_view);
    uploadWindow->resize(460, 640);
    setWindow(uploadWindow);
}

void HeskUploadVideoWindowController::present(HeskUploadVideo video, const QString& name, QPointer<QObject> sourceView)
{
    const std::shared_ptr<HeskObject> user = HeskApi::shared().user();
    if (!user) {
        closeWindow();
        return;
    }
    const bool fits = std::any_of(user->organisations.begin(), user->organisations.end(),
        [](const auto& organisation) { return organisation->offeredForVideoUpload(); });
    if (!fits) {
        Functions::runModalAlert(localizedString("You have no available exchange organisations in Hestavel to upload "
                                                 "videos to!",
                                     "Cloud upload-video form"),
            { localizedString("Ok", "Button of an alert") }, AlertStyle::warning);
        closeWindow();
        return;
    }
    bool closed = false;
    const std::function<void()> keep = std::exchange(m_view->closeWindow, [&closed, this] {
        closed = true;
        closeWindow();
    });
    m_view->configure(std::move(video), name, std::move(sourceView));
    m_view->closeWindow = keep;
    if (!closed)
        showWindowOnMain();
}

void HeskUploadVideoWindowController::windowWillClose()
{
    SkinnedWindowController::windowWillClose();
    if (auto told = std::exchange(onClose, {}))
        told();
}
