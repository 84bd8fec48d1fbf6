/*
 * Builds the top-level window around the upload-project form and hands a project over to it. The
 * constructor ties the form's closeWindow callback to the window's own closing. present gives the
 * base class a test for organisations, a warning text, that callback and a step that fills the
 * form.
 */
#include "cloud/ui/HeskUploadProjectWindowController.h"

#include "cloud/HeskOrganisation.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "cloud/ui/HeskUploadProjectViewController.h"
#include "services/LocalizedString.h"
#include "widgets/HelpButton.h"

#include <QVBoxLayout>

HeskUploadProjectWindowController::HeskUploadProjectWindowController(QObject* parent)
    : HeskFormWindowController(QStringLiteral("HeskUploadProjectWindow"), parent)
{
    auto* uploadWindow = new QWidget(nullptr, Qt::Window);
    uploadWindow->setObjectName(QStringLiteral("HeskUploadProjectWindowController"));
    uploadWindow->setWindowTitle(
        localizedString("Upload project to Hestavel", "Title of the cloud upload-project window"));
    auto* layout = new QVBoxLayout(uploadWindow);
    m_view = new HeskUploadProjectViewController(uploadWindow);
    m_view->closeWindow = [this] { closeWindow(); };
    layout->addWidget(m_view);
    uploadWindow->resize(860, 720);
    // The help button below is placed on window(), so the window has to be handed over first.
    setWindow(uploadWindow);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Link the account and upload"));
}

void HeskUploadProjectWindowController::present(HeskUploadProject project, const QString& name)
{
    // The fill step captures by reference and moves the project out, so it must run at most once
    // and before present returns.
    presentForm([](const HeskOrganisation& organisation) { return organisation.offeredForProjectUpload(); },
        localizedString("You have no available analyser organisations in Hestavel to upload videos to!",
            "Cloud upload-project form"),
        m_view->closeWindow, [&] { m_view->configure(std::move(project), name); });
}
