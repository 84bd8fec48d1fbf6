#pragma once

#include "widgets/SkinnedWindowController.h"

#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

class AngleVideo;
class AngleVideoFieldColorsViewController;
class Document;
class FieldColorWizardWindowController;
class PlaylistDocument;
class ProjectDocument;
class QAction;
class QListWidget;
class QMainWindow;
class QSplitter;

// The field-colour window of a project or a stand-alone playlist: the document's angle videos in a side bar (a
// playlist's under the names of their items), the frame and colour editor of the selected one, and the toolbar
// commands to pick colours on the frame and to detect every video's colours again. One per document while open;
// a project refuses it in capture mode.
class AngleVideoFieldColorsWindowController : public SkinnedWindowController {
    Q_OBJECT
public:
    explicit AngleVideoFieldColorsWindowController(Document* document);

    static AngleVideoFieldColorsWindowController* show(ProjectDocument* document, QWidget* parentWindow);
    static AngleVideoFieldColorsWindowController* show(PlaylistDocument* document, QWidget* parentWindow);
    // The document's angle videos in the side bar's order: a project's angles', or the clips' own angles' of a
    // stand-alone playlist (groups included).
    static std::vector<std::shared_ptr<AngleVideo>> angleVideos(const Document* document);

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
    // The video of a side-bar row; none for an item's title row.
    std::shared_ptr<AngleVideo> videoAtRow(int row) const;
    void toggleSelectColor();
    void toggleSidebar();
    // Asks first; then detects the colours of every video again, the analyst's ones included.
    void rescanAllColors();
    void runRescan();

    // Lists the document's videos again (a playlist's items change while the window is open).
    void showWindow() override;

protected:
    void windowWillClose() override;

private:
    static AngleVideoFieldColorsWindowController* showFor(Document* document);
    void reloadSidebar();
    void setSubtitle(const QString& subtitle);
    void scanFinished(const QStringList& failures);
    bool isRecording() const;

    QPointer<Document> m_document;
    QMainWindow* m_window;
    QSplitter* m_split;
    QListWidget* m_sidebar;
    AngleVideoFieldColorsViewController* m_editor;
    QAction* m_selectColor;
    QPointer<FieldColorWizardWindowController> m_fieldColorWizardWindowController;
    QString m_subtitle;
    // The videos the side bar lists; a row's data is its index here.
    std::vector<std::shared_ptr<AngleVideo>> m_videos;
};
