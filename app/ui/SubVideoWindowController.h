#pragma once

#include "project/SubVideoWindow.h"
#include "widgets/SkinnedWindowController.h"

#include <QPointer>

#include <memory>

class AngleVideo;
class PlaylistButton;
class QAction;
class QMenu;
class QSplitter;
class QToolBar;
class SubVideoHighlightschemeViewController;
class SubVideoNavigatorViewController;
class SubVideoVideoControlsViewController;
class SubVideoUndoFollower;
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
    // The project's field-colour window with `video` chosen and its wizard open for it; a message when the video is
    // not the project's.
    void showFieldColours(const std::shared_ptr<AngleVideo>& video);
    // Before the window closes: what becomes of the entries marked for removal; the window then closes without
    // asking again.
    enum class MarkedChoice { remove, hide, unmark, keep };
    void handleMarkedForRemoval(const std::vector<std::shared_ptr<SubVideoHighlight>>& marked, MarkedChoice choice);
    std::shared_ptr<SubVideo> subvideo() const { return m_subvideo.lock(); }

    // The toolbar's two controls: the playlist one (0 adds the playing entry to the current playlist, or without a
    // project opens the "Add to playlist" menu, as 1 does) and the tagging panel's (0 shows or hides it, 1 opens its scheme menu).
    void playlistSegmentedControl(int segment);
    void highlightschemeSegmentedControl(int segment);
    // The project's playlists (else the open stand-alone ones) under an "Add to playlist" title; none when there
    // is nothing to add to.
    std::unique_ptr<QMenu> addToPlaylistMenu();
    QToolBar* toolbar() const { return m_toolbar; }

    // SubVideoWindow
    void setOwner(ProjectDocument* project, std::weak_ptr<SubVideo> subvideo) override;
    // Shown unless the window is read-only or resizing (SubVideoWindowToolbar.cpp).
    void updateToolbarVisibility() override;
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
    QToolBar* makeToolbar(QWidget* window);

    QToolBar* m_toolbar = nullptr;
    QPointer<PlaylistButton> m_playlistButton;
    QPointer<SubVideoViewController> m_subVideoViewController;
    QPointer<SubVideoVideoControlsViewController> m_videoControls;
    std::weak_ptr<SubVideo> m_subvideo;
    QPointer<SubVideoNavigatorViewController> m_navigator;
    QSplitter* m_splitter = nullptr;
    QAction* m_navigatorAction = nullptr;
    QPointer<SubVideoHighlightschemeViewController> m_highlightschemePanel;
    QAction* m_highlightschemeAction = nullptr;
    bool m_closed = false;
    std::unique_ptr<SubVideoUndoFollower> m_undoFollower;
    // The question about marked entries was answered: the next close goes through.
    bool m_marksSettled = false;
};
