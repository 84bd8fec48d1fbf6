#pragma once

#include "widgets/SkinnedWindowController.h"

#include <QPointer>

class Document;
class QSplitter;
class VideoInformationMainViewController;
class VideoInformationMenuViewController;

// The video information window of a project or stand-alone playlist: the document's videos in a side bar, the
// facts of the selected one beside it. One per document, owned by it while open; closing it lets it go, so the
// next opening builds a new one.
class VideoInformationWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit VideoInformationWindowController(Document* document);

    // Opens the document's window, or brings the open one to the front.
    static VideoInformationWindowController* show(Document* document);

    VideoInformationMenuViewController* menuViewController() const { return m_menu; }
    VideoInformationMainViewController* mainViewController() const { return m_main; }
    void toggleSidebar();

protected:
    void windowWillClose() override;

private:
    QPointer<Document> m_document;
    QSplitter* m_split;
    VideoInformationMenuViewController* m_menu;
    VideoInformationMainViewController* m_main;
};
