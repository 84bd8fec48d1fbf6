#pragma once

#include "project/ProjectAngleEditor.h"
#include "widgets/SkinnedWindowController.h"

#include <QPointer>

#include <memory>

class AngleEditorSession;
class AngleEditorView;
class ProjectDocument;

// The window of a project's angle editor. It edits a working copy of the project's angles; closing the window
// writes the copy back into the project as one undo step, so the main pane plays the new composition. A project
// closed with the editor open keeps what it had stored. A video the project gains meanwhile (File ▸ Import) joins
// the copy, so the write-back keeps it. One per project, owned by the project.
class AngleEditorWindowController : public SkinnedWindowController, public ProjectAngleEditor {
    Q_OBJECT
public:
    explicit AngleEditorWindowController(ProjectDocument* document);
    ~AngleEditorWindowController() override;

    // Opens the project's editor, or brings the open one to the front; refused in capture mode.
    static AngleEditorWindowController* show(ProjectDocument* document, QWidget* parentWindow);
    static AngleEditorWindowController* openEditor(ProjectDocument* document);

    AngleEditorView* contentViewController() const { return m_view; }

    // Takes in what the project's angles gained and rebuilds the previews and rows.
    void reloadPlayers() override;

protected:
    void windowWillClose() override;

private:
    QPointer<ProjectDocument> m_document;
    std::shared_ptr<AngleEditorSession> m_session;
    AngleEditorView* m_view;
};
