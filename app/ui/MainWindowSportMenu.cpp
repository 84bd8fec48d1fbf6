// The project window's Sport menu: a detection run, the sports (each identified by its raw value) and the request
// for a new sport, all answered by the project's sport prompts.

#include "app/ui/MainWindowController.h"

#include "detection/SportDetectorType.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "project/SportDetectionPrompts.h"
#include "services/Functions.h"

#include <QAction>
#include <QMenu>

void MainWindowController::buildSportMenu(QMenu* video)
{
    QMenu* sport = video->addMenu(localized("Sport", "Menu item"));
    sport->setObjectName(QStringLiteral("sportMenu"));
    sport->menuAction()->setProperty(Functions::menuItemTagProperty, sportMenuTag);
    const auto addItem = [this, sport](const QString& title, const QString& identifier) {
        QAction* item = sport->addAction(title);
        item->setObjectName(identifier);
        connect(item, &QAction::triggered, this, [this, identifier] {
            if (ProjectDocument* document = project())
                SportDetectionPrompts::setSport(*document, identifier);
        });
        return item;
    };
    addItem(localized("Run detection...", "sport detector menu item"), QString());
    sport->addSeparator();
    for (SportDetectorType type : allSportDetectorTypes)
        addItem(localizedName(type), rawValue(type))->setCheckable(true);
    sport->addSeparator();
    addItem(localized("Request new sport", "sport detector menu item"),
        QString::fromLatin1(SportDetectionPrompts::requestSportIdentifier));
}

void MainWindowController::refreshSportMenu(QMenu* sport, const ProjectDocument& document)
{
    const QString detected = rawValue(document.detectedSport());
    for (QAction* item : sport->actions()) {
        if (item->isCheckable())
            item->setChecked(item->objectName() == detected);
    }
    // The subtitle names the sport too.
    refreshTouchBar();
}
