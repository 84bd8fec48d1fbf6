#pragma once

#include "app/ui/SkinnedWindowController.h"
#include "project/SubVideoWindow.h"

#include <QPointer>

#include <memory>

class QAction;
class QSplitter;
class SubVideoHighlightschemeViewController;
class SubVideoNavigatorViewController;
class SubVideoVideoControlsViewController;
class SubVideoView;
class SubVideoViewController;

// The window of a sub-video: the video pane above its control bar. Closing it tears the view down (which saves the
// owner) and detaches the sub-video from its owner. Main thread only.
class SubVideoWindowController : public SkinnedWindowController, public SubVideoWindow {
    Q_OBJECT
public:
    explicit SubVideoWindowController(QObject* parent = nullptr);
    ~SubVideoWindowController() override;

    SubVideoViewController* subVideoViewController() const;
    SubVideoVideoControlsViewController* videoControls() const;
    SubVideoView* subVideoView() const;
    SubVideoNavigatorViewController* navigatorViewController() const;
    QAction* navigatorAction() const { return m_navigatorAction; }

    // Shows or hides the navigator and keeps the choice ("showNavigatorSubVideo").
    void toggleNavigator();
    // The tagging panel beside the video, the same way ("showHighlightschemeSubVideo").
    void toggleHighlightschemeView();
    SubVideoHighlightschemeViewController* highlightschemePanel() const;
    QAction* highlightschemeAction() const { return m_highlightschemeAction; }
    // After the question, the still frames and drawings of the entries go: of their current layout, or of all.
    void removeAllDrawings(bool allAngles);
    void exportVideo();
    // Before the window closes: what becomes of the entries marked for removal; the window then closes without
    // asking again.
    enum class MarkedChoice { remove, hide, unmark, keep };
    void handleMarkedForRemoval(const std::vector<std::shared_ptr<SubVideoHighlight>>& marked, MarkedChoice choice);
    std::shared_ptr<SubVideo> subvideo() const { return m_subvideo.lock(); }

    // SubVideoWindow
    void setOwner(ProjectDocument* project, std::weak_ptr<SubVideo> subvideo) override;
    void updateToolbarVisibility() override { } // the window has no toolbar
    void switchDrawingToolOff() override;
    void showWindow() override;
    bool isVisible() const override;
    void close() override;
    void setTitles(const QString& viewTitle, const QString& windowTitle) override;
    bool hasVideoPane() const override;
    void install(std::shared_ptr<PlayerItem> item, const std::vector<std::shared_ptr<SubVideoHighlight>>& entries,
        const QSizeF& angleSize) override;
    void showMessageAndClose(const QString& message) override;
    void showMessage(const QString& message) override;

protected:
    bool windowShouldClose() override;
    void windowWillClose() override;

private:
    QPointer<SubVideoViewController> m_subVideoViewController;
    QPointer<SubVideoVideoControlsViewController> m_videoControls;
    std::weak_ptr<SubVideo> m_subvideo;
    QPointer<SubVideoNavigatorViewController> m_navigator;
    QSplitter* m_splitter = nullptr;
    QAction* m_navigatorAction = nullptr;
    QPointer<SubVideoHighlightschemeViewController> m_highlightschemePanel;
    QAction* m_highlightschemeAction = nullptr;
    bool m_closed = false;
    // The question about marked entries was answered: the next close goes through.
    bool m_marksSettled = false;
};
