// The sub-video window's toolbar: adding the playing entry to a playlist (the current one, or one chosen from
// the "Add to playlist" menu) and the tagging panel with its scheme menu. Hidden while resizing and for
// read-only windows.

#include "app/ui/SubVideoWindowController.h"
#include "app/ui/PlaylistButton.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingView.h"

#include "platform/Localized.h"
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistsMenu.h"
#include "project/ProjectDocument.h"
#include "project/SubVideo.h"
#include "subvideo/ui/SubVideoHighlightschemeViewController.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "widgets/HelpButton.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>
#include <QToolBar>
#include <QToolButton>

namespace {

// Makes a text button, hands it to the bar and returns it so that makeToolbar can connect it. The
// bar is its parent, so callers get a pointer they must not delete.
QToolButton* toolbarButton(QToolBar& bar, const QString& name, const QString& text, const QString& toolTip)
{
    auto* button = new QToolButton(&bar);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(toolTip);
    // Without a focus policy a click leaves the keyboard focus where it was, so using the toolbar
    // does not take key presses away from the pane in use. The playlist button is set the same
    // way.
    button->setFocusPolicy(Qt::NoFocus);
    bar.addWidget(button);
    return button;
}

// The second segment: a narrow arrow that opens a menu.
QToolButton* menuArrow(QToolBar& bar, const QString& name, const QString& toolTip)
{
    QToolButton* arrow = toolbarButton(bar, name, QString(), toolTip);
    arrow->setArrowType(Qt::DownArrow);
    arrow->setAutoRaise(true);
    return arrow;
}

} // namespace

// Needs m_highlightschemeAction to exist already: connecting to a null sender merely logs a
// warning, and the panel button would then no longer follow the action.
QToolBar* SubVideoWindowController::makeToolbar(QWidget* window)
{
    auto* bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("subVideoToolbar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    // The playlist button: a right click chooses the playlist.
    auto* add = new PlaylistButton(bar);
    add->setObjectName(QStringLiteral("playlistSegmentedControl"));
    add->setText(localized("Add to playlist", "toolbar item"));
    add->setToolTip(localized("Add the playing highlight to the playlist selected in the project window; a right "
                              "click chooses the playlist",
        "toolbar tool tip"));
    add->setFocusPolicy(Qt::NoFocus);
    // A factory rather than a finished menu: the entries are collected when it is called, so they
    // match the playlists of that moment and not those at window creation.
    add->setMenuFactory([this] { return addToPlaylistMenu(); });
    bar->addWidget(add);
    m_playlistButton = add;
    connect(add, &QToolButton::clicked, this, [this] { playlistSegmentedControl(0); });
    QToolButton* choose = menuArrow(*bar, QStringLiteral("playlistMenuSegment"),
        localized("Choose the playlist to add the playing highlight to", "toolbar tool tip"));
    connect(choose, &QToolButton::clicked, this, [this] { playlistSegmentedControl(1); });
    bar->addSeparator();

    QToolButton* panel = toolbarButton(*bar, QStringLiteral("highlightschemeSegmentedControl"),
        localized("Highlight scheme", "toolbar item"),
        localized("Show or hide the highlight scheme beside the video", "toolbar tool tip"));
    panel->setCheckable(true);
    connect(panel, &QToolButton::clicked, this, [this] { highlightschemeSegmentedControl(0); });
    // Carries changes of the action to the button, wherever they were made. setChecked emits
    // toggled but not clicked, so this does not run highlightschemeSegmentedControl again.
    connect(m_highlightschemeAction, &QAction::toggled, panel, &QToolButton::setChecked);
    QToolButton* schemes = menuArrow(*bar, QStringLiteral("highlightschemeMenuSegment"),
        localized("Choose the highlight scheme of the panel", "toolbar tool tip"));
    connect(schemes, &QToolButton::clicked, this, [this] { highlightschemeSegmentedControl(1); });
    bar->addSeparator();

    QToolButton* drawing = toolbarButton(*bar, QStringLiteral("toggleDrawingTool"),
        localized("Drawing tool", "toolbar item"), localized("Toggle drawingtool", "touchbar label sub video window"));
    drawing->setCheckable(true);
    // Asks the view afresh on each call, as the view may be gone by the time of a click. No view
    // or no drawing view counts as off.
    const auto drawingToolOn = [this] {
        DrawingView* drawings = subVideoView() ? subVideoView()->drawingView() : nullptr;
        return drawings && drawings->drawingTool()->isEnabled();
    };
    drawing->setChecked(drawingToolOn());
    connect(drawing, &QToolButton::clicked, this, [this, drawing, drawingToolOn] {
        if (m_subVideoViewController)
            m_subVideoViewController->toggleDrawingTool();
        // Qt has already flipped the checkable button by the time clicked arrives. Setting it from
        // the tool's real state puts it back when the toggle had no effect, for instance because
        // the view controller is gone.
        drawing->setChecked(drawingToolOn());
    });
    HelpButton::addToToolbar(bar, QStringLiteral("The review window"));
    return bar;
}

// A sub-video that no longer exists leaves the toolbar shown; one that is resizing hides it even
// when it is not read-only. The view is handed the weak pointer in either case, also when there is
// no toolbar.
void SubVideoWindowController::updateToolbarVisibility()
{
    const auto subvideo = m_subvideo.lock();
    if (m_toolbar)
        m_toolbar->setVisible(!subvideo || !(subvideo->readOnly() || subvideo->resizing()));
    if (SubVideoView* view = subVideoView())
        view->setSubvideo(m_subvideo);
}

// Called with 0 by the button and 1 by its arrow; other numbers do nothing.
void SubVideoWindowController::playlistSegmentedControl(int segment)
{
    SubVideoView* view = subVideoView();
    if (!view)
        return;
    // The menu needs m_playlistButton to show it. With neither project nor button the call goes on
    // to addToPlaylist.
    if (segment == 0) {
        // Without a project there is no selected playlist: the button offers the open stand-alone ones.
        if (!view->mainDocument() && m_playlistButton)
            m_playlistButton->showPlaylistMenu();
        else
            view->addToPlaylist();
        return;
    }
    if (segment != 1)
        return;
    if (auto menu = addToPlaylistMenu()) {
        // popup returns at once, so a menu still owned by the unique_ptr would be destroyed as
        // soon as it appeared. Ownership passes to the menu itself, which goes when it closes.
        QMenu* shown = menu.release();
        shown->setAttribute(Qt::WA_DeleteOnClose);
        // Its first item at the pointer.
        shown->popup(QCursor::pos(), shown->actions().value(0));
    }
}

void SubVideoWindowController::highlightschemeSegmentedControl(int segment)
{
    if (segment == 0) {
        toggleHighlightschemeView();
        return;
    }
    // The scheme menu belongs to the panel, so unlike the playlist menu it is neither released nor
    // set to delete itself here.
    if (segment != 1 || !m_highlightschemePanel)
        return;
    QMenu* menu = m_highlightschemePanel->highlightschemeMenu();
    if (!menu)
        return;
    // Rebuilt before the test for emptiness, so that the test and the first action see current
    // schemes. The pointer fetched above is used afterwards, so rebuildMenu has to refill that
    // same menu and not replace it.
    m_highlightschemePanel->rebuildMenu();
    if (!menu->isEmpty())
        menu->popup(QCursor::pos(), menu->actions().value(0));
}

std::unique_ptr<QMenu> SubVideoWindowController::addToPlaylistMenu()
{
    SubVideoView* view = subVideoView();
    if (!view)
        return nullptr;
    PlaylistMenu entries;
    if (ProjectDocument* project = view->mainDocument())
        entries = project->playlistsMenu(std::nullopt, nullptr);
    // Separators are nothing to add to: a project list holding just one separator falls back to
    // the stand-alone playlists. Those replace the project's entries and are not mixed with them.
    const bool any = std::any_of(entries.begin(), entries.end(), [](const auto& entry) { return !entry.separator; });
    if (!any)
        entries = standalonePlaylistsMenu();
    if (entries.empty())
        return nullptr;
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("addToPlaylistMenu"));
    QAction* title = menu->addAction(localized("Add to playlist", "Add to playlist menu item"));
    // Disabled, the title cannot be chosen. As the first action it is also the item
    // playlistSegmentedControl places at the pointer.
    title->setEnabled(false);
    // The menu has no parent and may outlive the view, so the handler holds the view through a
    // guarded pointer.
    QPointer<SubVideoView> target(view);
    // The highlight is looked up when an item is chosen, not when the menu opens: if playback
    // moves on meanwhile, the entry then current is added.
    PlaylistButton::addEntries(*menu, entries, [target](const PlaylistMenuEntry& entry) {
        if (target)
            target->addHighlightTo(entry.playlist.lock(), target->currentHighlight(), entry.header.lock());
    });
    return menu;
}
