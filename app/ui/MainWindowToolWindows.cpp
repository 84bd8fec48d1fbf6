// The project window's commands that open the project's tool windows, and those of the main video's picture.

#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/AngleEditorWindowController.h"
#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "app/ui/VideoInformationWindowController.h"
#include "app/ui/VideoStatesWindowController.h"
#include "platform/Localized.h"
#include "project/ProjectDocument.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QAction>
#include <QMenu>

#include <tuple>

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

VideoViewController* MainWindowController::videoViewController() const
{
    return m_content ? qobject_cast<VideoViewController*>(m_content->videoPane()->content()) : nullptr;
}

void MainWindowController::buildVideoPictureItems(QMenu* video)
{
    // Tags 1 and -1 step in and out around the middle of the picture, 0 is actual size.
    for (const auto& [title, name, keys, tag] :
        { std::tuple { localized("Zoom In", "Menu item"), "zoomIn", QKeySequence(QKeySequence::ZoomIn), 1 },
            std::tuple { localized("Zoom Out", "Menu item"), "zoomOut", QKeySequence(QKeySequence::ZoomOut), -1 },
            std::tuple { localized("Actual Size", "Menu item"), "actualSize", QKeySequence(Qt::CTRL | Qt::Key_0), 0 } }) {
        QAction* item = video->addAction(title);
        item->setObjectName(QString::fromLatin1(name));
        item->setShortcut(keys);
        connect(item, &QAction::triggered, this, [this, tag = tag] { zoomVideoMenuItemClicked(tag); });
    }
    QAction* nextAngle = video->addAction(localized("Switch to next angle", "Menu item"));
    nextAngle->setObjectName(QStringLiteral("switchToNextAngle"));
    nextAngle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    connect(nextAngle, &QAction::triggered, this, &MainWindowController::switchToNextAngle);
}

void MainWindowController::zoomVideoMenuItemClicked(int tag)
{
    if (VideoViewController* video = project() ? videoViewController() : nullptr)
        video->zoomVideoMenuItemClicked(tag);
}

void MainWindowController::switchToNextAngle()
{
    if (VideoViewController* video = project() ? videoViewController() : nullptr)
        video->selectNextAngleLayout();
}
