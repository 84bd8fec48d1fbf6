#include "cloud/ui/HeskDownloadProjectWindowController.h"

#include "cloud/HeskOrganisation.h"
#include "cloud/ui/HeskDestinationPicker.h"
#include "cloud/ui/HeskDownloadProjectViewController.h"
#include "services/LocalizedString.h"
#include "widgets/HelpButton.h"

#include <QVBoxLayout>

#include <utility>

HeskDownloadProjectWindowController::HeskDownloadProjectWindowController(QObject* parent)
    : HeskFormWindowController(QStringLiteral("HeskDownloadProjectWindow"), parent)
{
    auto* downloadWindow = new QWidget(nullptr, Qt::Window);
    downloadWindow->setObjectName(QStringLiteral("HeskDownloadProjectWindowController"));
    downloadWindow->setWindowTitle(
        localizedString("Download project from Hestavel", "Title of the cloud download-project window"));
    auto* layout = new QVBoxLayout(downloadWindow);
    m_view = new HeskDownloadProjectViewController(downloadWindow);
    m_view->closeWindow = [this] { closeWindow(); };
    layout->addWidget(m_view);
    downloadWindow->resize(820, 560);
    setWindow(downloadWindow);
    HelpButton::placeInCorner(this->window(), QStringLiteral("Download projects"));
}

void HeskDownloadProjectWindowController::present()
{
    presentForm([](const HeskOrganisation& organisation) { return organisation.offeredForDownload(); },
        localizedString("You have no available organisations in Hestavel to download projects from!",
            "Cloud download-project window"),
        m_view->closeWindow, [&] { m_view->refresh(); });
}
