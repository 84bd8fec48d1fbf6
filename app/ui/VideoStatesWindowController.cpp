/*
 * Puts the project's video states into a main window whose toolbar starts the fix of all videos
 * that need one. The controller is a child of the project, and show() looks it up there before
 * making another. Confirmation comes before the first fix, and the fixing itself is left to the
 * content view.
 */
#include "app/ui/VideoStatesWindowController.h"

#include "export/ui/VideoStatesViewController.h"
#include "platform/Localized.h"
#include "project/AngleVideoFix.h"
#include "project/ProjectDocument.h"
#include "services/Functions.h"
#include "video/AngleVideo.h"

#include <QAction>
#include <QMainWindow>
#include <QToolBar>

VideoStatesWindowController::VideoStatesWindowController(ProjectDocument* document)
    : SkinnedWindowController(QStringLiteral("VideoStates"), document)
    , m_content(new VideoStatesViewController)
{
    setObjectName(QStringLiteral("VideoStatesWindowController"));
    auto* window = new QMainWindow;
    window->setWindowTitle(localized("Video States", "video states window"));
    auto* toolbar = window->addToolBar(localized("Video states", "video states toolbar"));
    toolbar->setMovable(false);
    m_fixAllIssues = toolbar->addAction(localized("Fix all issues", "video states toolbar item"));
    m_fixAllIssues->setObjectName(QStringLiteral("fixAllIssues"));
    connect(m_fixAllIssues, &QAction::triggered, this, [this] { fixAllIssues(); });
    window->setCentralWidget(m_content);
    window->resize(820, 420);
    setWindow(window);
    m_content->setDocument(document);
}

VideoStatesWindowController* VideoStatesWindowController::show(ProjectDocument* document)
{
    if (!document || document->captureMode())
        return nullptr;
    auto* controller = document->findChild<VideoStatesWindowController*>(QString(), Qt::FindDirectChildrenOnly);
    if (!controller) {
        controller = new VideoStatesWindowController(document);
        // Runs after the constructor has handed over the document, and only for a new controller:
        // reopening the window shows the states without another check.
        controller->m_content->checkVideos();
    }
    controller->showWindow();
    return controller;
}

void VideoStatesWindowController::fixAllIssues()
{
    if (!Functions::confirm(VideoStatesViewController::officialWarning()))
        return;
    // Both the flag and a present exporter rule a video out, so running the command twice does not
    // start a second fix for a video already being worked on.
    for (const auto& video : m_content->videoStates())
        if (video->needsConversion && !video->tryingToFix && !AngleVideoFix::hasExporter(*video))
            m_content->fixVideo(video);
}
