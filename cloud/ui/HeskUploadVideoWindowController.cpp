/*
 * Builds the top-level window around the upload-video form and passes a video on to it. The
 * constructor creates the form inside the window and lets its closeWindow callback close that
 * window. present supplies the base class with the organisation test, the warning text, the same
 * callback and the step that fills the form.
 */
#include "cloud/ui/HeskUploadVideoWindowController.h"

#include "cloud/HeskOrganisation.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "cloud/ui/HeskUploadVideoViewController.h"
#include "services/LocalizedString.h"

#include <QVBoxLayout>

HeskUploadVideoWindowController::HeskUploadVideoWindowController(QObject* parent)
    : HeskFormWindowController(QStringLiteral("HeskUploadVideoWindow"), parent)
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
    // The lambda moves from present's own parameters, so it must run before present returns and no
    // more than once.
    presentForm([](const HeskOrganisation& organisation) { return organisation.offeredForVideoUpload(); },
        localizedString(
            "You have no available exchange organisations in Hestavel to upload videos to!", "Cloud upload-video form"),
        m_view->closeWindow, [&] { m_view->configure(std::move(video), name, std::move(sourceView)); });
}
