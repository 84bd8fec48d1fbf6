/*
 * Builds a top-level window of 380 by 130 around one login view and hands it to the base
 * controller.
 */
#include "cloud/ui/HeskLoginWindowController.h"

#include "cloud/ui/HeskLoginViewController.h"
#include "services/LocalizedString.h"

#include <QVBoxLayout>

HeskLoginWindowController::HeskLoginWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("HeskLoginWindow"), parent)
{
    auto* loginWindow = new QWidget(nullptr, Qt::Window);
    loginWindow->setObjectName(QStringLiteral("HeskLoginWindowController"));
    loginWindow->setWindowTitle(localizedString("Hestavel Login", "Title of the cloud login window"));
    auto* layout = new QVBoxLayout(loginWindow);
    // The window widget is the view's parent and deletes it, so m_view is valid only while that
    // window exists.
    m_view = new HeskLoginViewController(loginWindow);
    layout->addWidget(m_view);
    loginWindow->resize(380, 130);
    setWindow(loginWindow);
    setOpensOverOpener(true);
}
