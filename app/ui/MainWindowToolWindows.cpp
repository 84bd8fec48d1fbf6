// The project window's commands that open the project's tool windows.

#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleEditorWindowController.h"
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/VideoInformationWindowController.h"
#include "app/ui/VideoStatesWindowController.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"

#include <QAction>
#include <QMenu>

void MainWindowController::buildToolWindowItems(QMenu* video)
{
    QAction* angleEditor = video->addAction(localized("Angle Editor…", "Menu item"));
    angleEditor->setObjectName(QStringLiteral("showVideoAngleEditor"));
    connect(angleEditor, &QAction::triggered, this,
        [this] { AngleEditorWindowController::show(project(), m_content ? m_content->window() : nullptr); });

    QAction* information = video->addAction(localized("Video Information…", "Menu item"));
    information->setObjectName(QStringLiteral("showVideoInformationWindow"));
    connect(information, &QAction::triggered, this, [this] { VideoInformationWindowController::show(project()); });

    QAction* fieldColors = video->addAction(localized("Field Colors…", "Menu item"));
    fieldColors->setObjectName(QStringLiteral("showAngleColorSelector"));
    connect(fieldColors, &QAction::triggered, this,
        [this] { AngleVideoFieldColorsWindowController::show(project(), m_content ? m_content->window() : nullptr); });

    QAction* states = video->addAction(localized("Video States…", "Menu item"));
    states->setObjectName(QStringLiteral("showVideoStatesWindowController"));
    connect(states, &QAction::triggered, this, [this] { showVideoStates(); });
}
