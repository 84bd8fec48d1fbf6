/*
 * Puts the caller's view edge to edge in a top-level window that stays above other windows and
 * closes on Escape, then hands that window to the base controller.
 */
#include "app/ui/AutoUpdateWindowController.h"

#include "platform/Localized.h"
#include "widgets/InterfaceIdentifier.h"

#include <QVBoxLayout>

AutoUpdateWindowController::AutoUpdateWindowController(QWidget* content, QObject* parent)
    : SkinnedWindowController(QStringLiteral("AutoUpdateWindow"), parent)
{
    setClosesOnEscape(true);
    auto* updateWindow = new QWidget(nullptr, Qt::Window | Qt::WindowStaysOnTopHint);
    updateWindow->setObjectName(QLatin1String(InterfaceIdentifier::Scene::autoUpdateWindow));
    updateWindow->setWindowTitle(localized("Software Update", "auto update window title"));
    auto* layout = new QVBoxLayout(updateWindow);
    layout->setContentsMargins(0, 0, 0, 0);
    // The layout reparents a given view to the window; without one the window stays empty.
    if (content)
        layout->addWidget(content);
    setWindow(updateWindow);
}
