#pragma once

#include "app/ui/SkinnedWindowController.h"

#include <QPointer>

#include <memory>

class AngleEditorSession;
class AngleEditorView;
class ProjectDocument;

// The window of a project's angle editor. It edits a working copy of the project's angles; closing the window
// writes the copy back into the project as one undo step, so the main pane plays the new composition. A project
// closed with the editor open keeps what it had stored. One per project, owned by the project.
class AngleEditorWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit AngleEditorWindowController(ProjectDocument* document);
    ~AngleEditorWindowController() override;

    // Opens the project's editor, or brings the open one to the front; refused in capture mode.
    static AngleEditorWindowController* show(ProjectDocument* document, QWidget* parentWindow);
    static AngleEditorWindowController* openEditor(ProjectDocument* document);

    AngleEditorView* contentViewController() const { return m_view; }

protected:
    void windowWillClose() override;

private:
    QPointer<ProjectDocument> m_document;
    std::shared_ptr<AngleEditorSession> m_session;
    AngleEditorView* m_view;
};
