/*
 * Builds a splitter with the video list and the facts panel, and keeps at most one such window
 * findable per document by looking among the document's direct children before making another.
 */
#include "app/ui/VideoInformationWindowController.h"

#include "platform/Document.h"
#include "platform/Localized.h"
#include "video/ui/VideoInformationMainViewController.h"
#include "video/ui/VideoInformationMenuViewController.h"

#include <QSplitter>

VideoInformationWindowController::VideoInformationWindowController(Document* document)
    : SkinnedWindowController(QStringLiteral("VideoInformation"), document)
    , m_document(document)
    , m_split(new QSplitter)
    , m_menu(new VideoInformationMenuViewController)
    , m_main(new VideoInformationMainViewController)
{
    setObjectName(QStringLiteral("VideoInformationWindowController"));
    m_split->addWidget(m_menu);
    m_split->addWidget(m_main);
    m_split->setStretchFactor(1, 1);
    m_split->setWindowTitle(localized("Video Information", "video information window"));
    m_split->resize(720, 420);
    // The list gets its panel before the document and the first selection, so the panel is already
    // attached when a video is selected.
    m_menu->setInformationPanel(m_main);
    m_menu->setDocument(document);
    m_menu->selectFirstVideo();
    setWindow(m_split);
}

VideoInformationWindowController* VideoInformationWindowController::show(Document* document)
{
    if (!document)
        return nullptr;
    // The empty name matches a child of any object name, so the type alone decides.
    auto* controller = document->findChild<VideoInformationWindowController*>(QString(), Qt::FindDirectChildrenOnly);
    if (!controller)
        controller = new VideoInformationWindowController(document);
    controller->showWindow();
    return controller;
}

void VideoInformationWindowController::toggleSidebar()
{
    m_menu->setVisible(!m_menu->isVisible());
}

void VideoInformationWindowController::windowWillClose()
{
    SkinnedWindowController::windowWillClose();
    // Leaving the document at once matters because deleteLater only deletes later: a show() in
    // between would otherwise find this closing controller and reuse it.
    setParent(nullptr);
    deleteLater();
}
