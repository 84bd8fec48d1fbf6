#pragma once

#include "widgets/SkinnedWindowController.h"

#include <QPointer>

class ProjectDocument;
class QAction;
class VideoStatesViewController;

// The window of the project's video states, with the toolbar command that fixes every video needing it. One per
// project, kept by it: the check runs when the window is first made.
class VideoStatesWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit VideoStatesWindowController(ProjectDocument* document);

    // Opens the project's window (checking its videos the first time) or brings it to the front; nothing in
    // capture mode.
    static VideoStatesWindowController* show(ProjectDocument* document);

    VideoStatesViewController* contentViewController() const { return m_content; }
    QAction* fixAllIssuesItem() const { return m_fixAllIssues; }
    // Asks first; then fixes every video that needs conversion and is not being fixed yet.
    void fixAllIssues();

private:
    VideoStatesViewController* m_content;
    QAction* m_fixAllIssues;
};
