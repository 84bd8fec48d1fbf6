// The Video menu's items that open the project's tool windows and those of the main video's picture.

#include "app/ui/MainWindowController.h"

#include "app/ui/AnalyserViewController.h"
#include "app/ui/CommandTable.h"
#include "project/ProjectDocument.h"
#include "video/ui/VideoViewController.h"
#include "widgets/PaneContainer.h"

#include <QMenu>

void MainWindowController::buildToolWindowItems(QMenu* video)
{
    for (const char* id : { "showVideoAngleEditor", "showVideoInformationWindow", "showAngleColorSelector",
             "showVideoStatesWindowController" })
        CommandTable::addMenuItem(video, QString::fromLatin1(id), Command::Place::videoMenu, this);
}

// Gives null when the window has no content yet, and also when the video pane is empty or shows
// something other than a VideoViewController, because qobject_cast then fails. Callers must check
// the result.
VideoViewController* MainWindowController::videoViewController() const
{
    return m_content ? qobject_cast<VideoViewController*>(m_content->videoPane()->content()) : nullptr;
}

void MainWindowController::buildVideoPictureItems(QMenu* video)
{
    for (const char* id : { "zoomIn", "zoomOut", "actualSize", "switchToNextAngle" })
        CommandTable::addMenuItem(video, QString::fromLatin1(id), Command::Place::videoMenu, this);
}

void MainWindowController::zoomVideoMenuItemClicked(int tag)
{
    // The project is tested first, so without one the pane is not looked at and the click has no
    // effect. The tag is handed on unchanged.
    if (VideoViewController* video = project() ? videoViewController() : nullptr)
        video->zoomVideoMenuItemClicked(tag);
}

void MainWindowController::switchToNextAngle()
{
    // Same guard as for zooming: both a project and a video controller in the pane are needed.
    if (VideoViewController* video = project() ? videoViewController() : nullptr)
        video->selectNextAngleLayout();
}
