#pragma once

#include "app/ui/SkinnedWindowController.h"

#include <QPointer>
#include <QStringList>

#include <memory>

class AngleVideo;
class AngleVideoFieldColorsViewController;
class FieldColorWizardWindowController;
class ProjectDocument;
class QAction;
class QListWidget;
class QMainWindow;
class QSplitter;

// The field-colour window of a project: its angle videos in a side bar, the frame and colour editor of the
// selected one, and the toolbar commands to pick colours on the frame and to detect every video's colours
// again. One per project while open; refused in capture mode.
class AngleVideoFieldColorsWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit AngleVideoFieldColorsWindowController(ProjectDocument* document);

    static AngleVideoFieldColorsWindowController* show(ProjectDocument* document, QWidget* parentWindow);

    AngleVideoFieldColorsViewController* fieldColorsViewController() const { return m_editor; }
    QListWidget* sidebar() const { return m_sidebar; }
    QAction* selectColorItem() const { return m_selectColor; }
    QString subtitle() const { return m_subtitle; }

    // The field-colour wizard, made on first use and then reused; refused while the project records.
    void openFieldColorWizard();
    // The wizard with `video` preselected.
    void openFieldColorWizard(const std::shared_ptr<AngleVideo>& video);
    FieldColorWizardWindowController* fieldColorWizardWindowController() const;

    // Chooses `video` in the side bar; false when the project has no such video.
    bool selectVideo(const AngleVideo& video);
    void toggleSelectColor();
    void toggleSidebar();
    // Asks first; then detects the colours of every video again, the analyst's ones included.
    void rescanAllColors();
    void runRescan();

protected:
    void windowWillClose() override;

private:
    void reloadSidebar();
    void setSubtitle(const QString& subtitle);
    void scanFinished(const QStringList& failures);
    bool isRecording() const;

    QPointer<ProjectDocument> m_document;
    QMainWindow* m_window;
    QSplitter* m_split;
    QListWidget* m_sidebar;
    AngleVideoFieldColorsViewController* m_editor;
    QAction* m_selectColor;
    QPointer<FieldColorWizardWindowController> m_fieldColorWizardWindowController;
    QString m_subtitle;
};
