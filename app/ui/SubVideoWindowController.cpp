/*
 * Builds the window that plays a set of highlights as a sub video, and carries it from its owner's
 * setup to its teardown. The video view sits in a splitter between two side panels, with a toolbar
 * above and the video controls below; window actions act on the view, which holds the entries and
 * the player. An owner links the window to its project and sub video with setOwner and hands over
 * the player item and entries with install. Closing may first ask about entries marked for
 * removal, and windowWillClose then keeps a resized range, tears the view down and detaches the
 * sub video. The weak reference to the sub video and two flags, for settled marks and for a
 * finished close, tie these steps together.
 */
#include "app/ui/SubVideoWindowController.h"

#include "app/ui/AngleVideoFieldColorsWindowController.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "export/ui/ExportPanels.h"
#include "media/Player.h"
#include "platform/Dispatch.h"
#include "platform/DocumentController.h"
#include "platform/ModalResponse.h"
#include "platform/UndoManager.h"
#include "playlist/PlaylistHighlight.h"
#include "project/PlaylistDocument.h"
#include "project/ProjectAngles.h"
#include "project/ProjectDocument.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"
#include "subvideo/SubVideoHighlight.h"
#include "subvideo/ui/SubVideoHighlightschemeViewController.h"
#include "subvideo/ui/SubVideoNavigatorViewController.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "platform/AlertStyle.h"
#include "project/SubVideo.h"
#include "services/Functions.h"
#include "subvideo/ui/SubVideoVideoControlsViewController.h"
#include "subvideo/ui/SubVideoUndoFollower.h"
#include "subvideo/ui/SubVideoView.h"
#include "subvideo/ui/SubVideoViewController.h"
#include "video/Angles.h"
#include "video/ui/VideoScrollView.h"

#include "platform/Localized.h"

#include <QAction>
#include <QPointer>
#include <QSplitter>
#include <QToolBar>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

// Builds the whole widget tree and all actions before setWindow hands the window to the base
// class. Nothing is loaded here: the view has no entries until install.
SubVideoWindowController::SubVideoWindowController(QObject* parent)
    : SkinnedWindowController(QStringLiteral("SubVideoWindow"), parent)
{
    auto* window = new QWidget;
    window->setObjectName(QStringLiteral("SubVideoWindow"));
    window->resize(960, 600);
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_splitter = new QSplitter(Qt::Horizontal, window);
    m_splitter->setObjectName(QStringLiteral("subVideoSplitView"));
    m_navigator = new SubVideoNavigatorViewController(m_splitter);
    // Both side panels start hidden. An explicit hide() keeps them hidden when the window itself
    // is shown; showWindow opens them later according to the preferences.
    m_navigator->hide();
    m_splitter->addWidget(m_navigator);
    m_subVideoViewController = new SubVideoViewController(m_splitter);
    m_splitter->addWidget(m_subVideoViewController);
    m_highlightschemePanel = new SubVideoHighlightschemeViewController(m_splitter);
    m_highlightschemePanel->hide();
    m_splitter->addWidget(m_highlightschemePanel);
    // Index 1 is the video view, the second widget added, so changing the order of the addWidget
    // calls would move these two settings to a panel. With the only stretch factor above 0 it
    // takes up the extra width when the window grows, and it can't be dragged down to nothing.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setCollapsible(1, false);
    layout->addWidget(m_splitter, 1);
    m_videoControls = new SubVideoVideoControlsViewController(window);
    layout->addWidget(m_videoControls);
    SubVideoView* view = m_subVideoViewController->subVideoView();
    // The view, the controls and the panels refer to one another, so they are wired only after all
    // of them exist.
    view->setDelegate(m_videoControls);
    view->setNavigator(m_navigator);
    m_highlightschemePanel->setSubVideoView(view);
    m_subVideoViewController->setTaggingPanel(m_highlightschemePanel);
    m_subVideoViewController->setVideoControls(m_videoControls);
    connect(m_subVideoViewController, &SubVideoViewController::closeRequested, this, [this] { close(); });
    connect(m_subVideoViewController, &SubVideoViewController::fieldColoursRequested, this,
        [this](const std::shared_ptr<AngleVideo>& video) { showFieldColours(video); });
    // The view sends this signal from its own code, and closing tears the view down. The zero
    // timer puts the close off until the event loop runs again, after the view has returned from
    // the call that sent the signal. The guarded pointer is checked twice because the controller
    // may go before the signal or before the timer.
    QPointer<SubVideoWindowController> self(this);
    connect(view, &SubVideoView::closeRequested, this, [self] {
        if (self)
            QTimer::singleShot(0, self, [self] {
                if (self)
                    self->close();
            });
    });
    // The next angle layout of the playing entry.
    auto* nextAngle = new QAction(localized("Switch to next angle", "Menu item"), window);
    nextAngle->setObjectName(QStringLiteral("switchToNextAngle"));
    nextAngle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    nextAngle->setShortcutContext(Qt::WindowShortcut);
    connect(nextAngle, &QAction::triggered, view, &SubVideoView::switchToNextAngle);
    window->addAction(nextAngle);

    // Makes an action and adds it to the window itself. That is what makes its shortcut work
    // without a menu or button: Qt needs the action on a widget, not just as its child object. An
    // empty key sequence, as for the two commands that remove drawings, gives an action without a
    // shortcut.
    const auto addAction = [window](const QString& title, const char* name, QKeySequence keys) {
        auto* action = new QAction(title, window);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        window->addAction(action);
        return action;
    };
    m_navigatorAction = addAction(localized("Show navigator", "Menu item"), "toggleNavigator",
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_N));
    // Qt flips a checkable action before it sends triggered; toggleNavigator then sets the check
    // mark from the panel's real state, so the two can't drift apart.
    m_navigatorAction->setCheckable(true);
    connect(m_navigatorAction, &QAction::triggered, this, [this] { toggleNavigator(); });
    m_highlightschemeAction = addAction(localized("Show highlight scheme", "Menu item"), "toggleHighlightschemeView",
        QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_H));
    m_highlightschemeAction->setCheckable(true);
    connect(m_highlightschemeAction, &QAction::triggered, this, [this] { toggleHighlightschemeView(); });
    connect(addAction(localized("Add to playlist", "Menu item"), "addSelectedToPlaylist",
                QKeySequence(Qt::CTRL | Qt::Key_P)),
        &QAction::triggered, this, [this] { playlistSegmentedControl(0); });
    connect(addAction(localized("Edit comment", "Menu item"), "editComment", QKeySequence(Qt::CTRL | Qt::Key_K)),
        &QAction::triggered, view, &SubVideoView::editComment);
    connect(addAction(localized("Add/remove events", "Menu item"), "addRemoveEvents",
                QKeySequence(Qt::CTRL | Qt::Key_E)),
        &QAction::triggered, view, [view] { view->editEvents(); });
    connect(addAction(localized("Export video", "Menu item"), "exportVideo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)),
        &QAction::triggered, this, [this] { exportVideo(); });
    connect(addAction(localized("Upload to Hestavel…", "Menu item"), "uploadHeskE",
                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U)),
        &QAction::triggered, view, [view] { view->uploadVideo(); });
    connect(addAction(localized("Remove all drawings", "Menu item"), "removeAllDrawings", QKeySequence()),
        &QAction::triggered, this, [this] { removeAllDrawings(false); });
    connect(addAction(localized("Remove all drawings from all angles", "Menu item"), "removeAllDrawingsFromAllAngles",
                QKeySequence()),
        &QAction::triggered, this, [this] { removeAllDrawings(true); });
    // Zoom into the picture: tags -1 and 1 step out and in around the middle, 0 is actual size.
    for (const auto& [title, name, keys, tag] :
        { std::tuple { localized("Zoom In", "Menu item"), "zoomIn", QKeySequence(QKeySequence::ZoomIn), 1 },
            std::tuple { localized("Zoom Out", "Menu item"), "zoomOut", QKeySequence(QKeySequence::ZoomOut), -1 },
            std::tuple { localized("Actual Size", "Menu item"), "actualSize", QKeySequence(Qt::CTRL | Qt::Key_0), 0 } })
        connect(addAction(title, name, keys), &QAction::triggered, view,
            [view, tag = tag] { view->subVideoPlayerScrollView()->zoomVideoMenuItemClicked(tag); });
    // Undo and redo of the highlight edits made here (comment, events, trim) go to the playing entry's document;
    // drawings register none. The picture follows every step of that document, from here or another window.
    m_undoFollower = std::make_unique<SubVideoUndoFollower>(view);
    // step(true) undoes and step(false) redoes; both go through the one follower, which is created
    // above, before these actions can run.
    connect(addAction(localized("Undo", "Menu item"), "undo", QKeySequence::Undo), &QAction::triggered, view,
        [this] { m_undoFollower->step(true); });
    connect(addAction(localized("Redo", "Menu item"), "redo", QKeySequence::Redo), &QAction::triggered, view,
        [this] { m_undoFollower->step(false); });
    // The toolbar is made last and inserted at index 0, which puts it above the splitter and the
    // controls already in the layout.
    m_toolbar = makeToolbar(window);
    layout->insertWidget(0, m_toolbar);
    setWindow(window);
}

SubVideoWindowController::~SubVideoWindowController()
{
    // Released with its project: the view lets go of its player and entries before the widgets go.
    if (SubVideoView* view = subVideoView())
        view->tearDown();
}

SubVideoViewController* SubVideoWindowController::subVideoViewController() const
{
    return m_subVideoViewController;
}

SubVideoVideoControlsViewController* SubVideoWindowController::videoControls() const
{
    return m_videoControls;
}

// Gives null when there is no view controller, which is why the methods below test the result
// before they use it.
SubVideoView* SubVideoWindowController::subVideoView() const
{
    return m_subVideoViewController ? m_subVideoViewController->subVideoView() : nullptr;
}

SubVideoNavigatorViewController* SubVideoWindowController::navigatorViewController() const
{
    return m_navigator;
}

// Flips the navigator and keeps the panel, the check mark and the stored preference in step. The
// preference is what showWindow reads for the next sub video window.
void SubVideoWindowController::toggleNavigator()
{
    if (!m_navigator)
        return;
    const bool shown = !m_navigator->isVisible();
    m_navigator->setVisible(shown);
    m_navigatorAction->setChecked(shown);
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showNavigatorSubVideo), shown);
    // Thumbnails are set up only when the panel opens, so a hidden navigator costs no such work.
    if (shown)
        if (SubVideoView* view = subVideoView())
            view->setupNavigatorThumbnails();
}

// The same for the highlight scheme panel, which needs no preparation when it opens.
void SubVideoWindowController::toggleHighlightschemeView()
{
    if (!m_highlightschemePanel)
        return;
    const bool shown = !m_highlightschemePanel->isVisible();
    m_highlightschemePanel->setVisible(shown);
    m_highlightschemeAction->setChecked(shown);
    Preferences::set(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showHighlightschemeSubVideo), shown);
}

SubVideoHighlightschemeViewController* SubVideoWindowController::highlightschemePanel() const
{
    return m_highlightschemePanel;
}

// Asks first, then removes still frames and drawings from the open entries, either in the current
// angle or in all of them. The question is asynchronous: the method returns at once and the work
// happens in the callback.
void SubVideoWindowController::removeAllDrawings(bool allAngles)
{
    SubVideoView* view = subVideoView();
    if (!view)
        return;
    const QString question = allAngles
        ? localized("Are you sure you want to remove all still frames and drawing objects from all angle layouts in "
                    "the open highlights in the sub video window? This can not be undone!",
              "remove all drawings in all angles in subvideo")
        : localized("Are you sure you want to remove all still frames and drawing objects from the currently "
                    "selected angle layout in the open highlights in the sub video window? This can not be undone!",
              "remove all drawings in subvideo");
    QPointer<SubVideoView> shown(view);
    Functions::confirmAsync(question, window(), [shown, allAngles](bool yes) {
        // The state is checked again after the answer, because the view, its entries or its player
        // may have gone while the question was open.
        if (!yes || !shown || shown->highlights().empty() || !shown->player())
            return;
        for (const auto& entry : shown->highlights()) {
            const auto& clip = entry->highlight();
            // An entry without a highlight is passed over and the rest are still cleared.
            if (!clip)
                continue;
            if (allAngles) {
                clip->setStillFramesInAngle({});
                entry->setAnimatedDrawingInAngle(AnimatedDrawingInAngle {});
            } else {
                clip->setStillFramesInCurrentAngle({});
                clip->setAnimatedDrawingInCurrentAngle(nullptr);
            }
            clip->saveDocument();
        }
        // One rebuild after the loop is enough for all entries. Passing the current time lets
        // playback stay where it was; without a player the position is 0.
        shown->reloadComposition(shown->player() ? shown->player()->currentTime().seconds() : 0);
    });
}

// Opens the field colour window for the document that owns the video and starts the wizard on that
// video. The project is tried first, then each open stand-alone playlist, and the first match ends
// the search.
void SubVideoWindowController::showFieldColours(const std::shared_ptr<AngleVideo>& video)
{
    // The window of the document the video belongs to: the project's, else the open stand-alone playlist's.
    const auto holds = [&video](const Document* document) {
        const auto videos = AngleVideoFieldColorsWindowController::angleVideos(document);
        // Ownership is decided by the identity of the shared pointer, not by equal content. A null
        // video matches no document, so it ends at the error message and is never dereferenced
        // further down.
        return video && std::ranges::find(videos, video) != videos.end();
    };
    AngleVideoFieldColorsWindowController* colours = nullptr;
    ProjectDocument* project = subVideoView() ? subVideoView()->mainDocument() : nullptr;
    if (project && holds(project)) {
        colours = AngleVideoFieldColorsWindowController::show(project, window());
        // When the project holds the video but gives no window, the method ends without a message.
        // A playlist in the same position leaves colours null and leads to the alert below.
        if (!colours)
            return;
    } else {
        for (const auto& document : DocumentController::shared().documents()) {
            auto* playlist = qobject_cast<PlaylistDocument*>(document.get());
            if (playlist && holds(playlist)) {
                colours = AngleVideoFieldColorsWindowController::show(playlist, window());
                break;
            }
        }
    }
    if (!colours) {
        Functions::showMessage(
            localized("Unable to load the color wizard.", "The color selection wizard could not be opened"),
            AlertStyle::critical, window());
        return;
    }
    colours->selectVideo(*video);
    colours->openFieldColorWizard(video);
}

void SubVideoWindowController::exportVideo()
{
    SubVideoView* view = subVideoView();
    if (!view || view->highlights().empty())
        return;
    // A vector of SubVideoHighlight pointers doesn't convert to a vector of HighlightProtocol
    // pointers, so the entries are copied one by one into a list of the type the export panel
    // takes.
    std::vector<std::shared_ptr<HighlightProtocol>> highlights(view->highlights().begin(), view->highlights().end());
    ExportPanels::exportHighlightsAsVideo(highlights, view->title, window());
}

// Decides whether the window may close now. With marked entries it returns false and asks; the
// answer arrives later in handleMarkedForRemoval, which closes the window again. On that second
// pass m_marksSettled is set and the answer is true at once.
bool SubVideoWindowController::windowShouldClose()
{
    SubVideoView* view = subVideoView();
    if (!view || m_marksSettled)
        return true;
    // A run stops with its window (the overlay that owns it waits for its thread); what it found is dropped.
    if (const auto& run = view->drawingToolObjectTracking())
        run->cancelRequested = true;
    std::vector<std::shared_ptr<SubVideoHighlight>> marked;
    for (const auto& entry : view->highlights())
        if (entry->markForRemoval)
            marked.push_back(entry);
    if (marked.empty())
        return true;
    // The first marked entry decides the wording and the buttons for the whole list.
    // handleMarkedForRemoval still looks at the type of each entry.
    const bool playlistItems = dynamic_cast<const PlaylistHighlight*>(marked.front()->highlight().get()) != nullptr;
    const QString count = QString::number(marked.size());
    const QString message = playlistItems
        ? localized("You have marked %@ highlights to be remove. Do you want to remove the selected highlights from "
                    "the playlist, hide them in the playlist or cancel the action?",
              "when a user has marked highlights for removal in a (standalone) playlist. arg = amount of highlights",
              count)
        : localized("You have marked %@ highlights to be remove. Are you sure you want to do this now?",
              "when a user has marked highlights for removal in the timeline. arg = amount of highlights", count);
    QStringList buttons { localized("Remove", "remove button") };
    if (playlistItems)
        buttons << localized("Hide",
            "Hide button for when the user is asked to remove of highlights that where marked for removal!");
    buttons << localized("Cancel", "cancel button");
    // The alert can outlive the controller, hence the guarded pointer. The list of marked entries
    // is captured by value, so its shared pointers keep the entries alive until the answer.
    QPointer<SubVideoWindowController> self(this);
    Functions::showAlertWithButtons(message, buttons, AlertStyle::informational, window(), [self, marked, playlistItems](int answer) {
        if (!self)
            return;
        // The second button depends on the kind of entry. Playlist items get Remove, Hide, Cancel,
        // so firstButton + 1 means hide and firstButton + 2 leaves the choice at keep. Timeline
        // highlights get Remove, Cancel, so firstButton + 1 is already Cancel and means unmark.
        MarkedChoice choice = MarkedChoice::keep;
        if (answer == ModalResponse::firstButton)
            choice = MarkedChoice::remove;
        else if (answer == ModalResponse::firstButton + 1)
            choice = playlistItems ? MarkedChoice::hide : MarkedChoice::unmark;
        self->handleMarkedForRemoval(marked, choice);
    });
    return false;
}

// Carries out the answer to the question and then closes the window, whatever the choice. With
// keep, no branch runs and the marks stay as they are.
void SubVideoWindowController::handleMarkedForRemoval(
    const std::vector<std::shared_ptr<SubVideoHighlight>>& marked, MarkedChoice choice)
{
    if (choice == MarkedChoice::remove) {
        for (const auto& entry : marked) {
            const auto& clip = entry->highlight();
            // A playlist item leaves its parent, a timeline highlight leaves its row. A highlight
            // that is in no row, or an entry of neither type, is skipped.
            if (auto item = std::dynamic_pointer_cast<PlaylistHighlight>(clip)) {
                item->removeFromParent();
            } else if (auto highlight = std::dynamic_pointer_cast<Highlight>(clip)) {
                if (auto row = highlight->row()) {
                    row->removeHighlight(highlight);
                    // The timeline has to be redrawn after the row lost a highlight. The guarded
                    // pointer makes the block do nothing if the project is gone when it runs.
                    QPointer<ProjectDocument> project(subVideoView() ? subVideoView()->mainDocument() : nullptr);
                    runOnMain([project] {
                        if (project)
                            project->refreshTimelineNow(true);
                    });
                }
            }
        }
    } else if (choice == MarkedChoice::hide) {
        // Hide (playlist items): they stay in the playlist, out of presentations.
        for (const auto& entry : marked) {
            if (auto item = std::dynamic_pointer_cast<PlaylistHighlight>(entry->highlight()))
                item->presentationEnabled = false;
            entry->markForRemoval = false;
        }
    } else if (choice == MarkedChoice::unmark) {
        for (const auto& entry : marked)
            entry->markForRemoval = false;
    }
    // The flag has to be set before close(). Removed and kept entries still carry their mark, so
    // windowShouldClose would otherwise find them again and repeat the question.
    m_marksSettled = true;
    close();
}

// Links the window to its project and sub video. Only a weak pointer is kept, so the window
// doesn't keep the sub video alive; it is copied to the member first because the parameter is
// moved into the view afterwards.
void SubVideoWindowController::setOwner(ProjectDocument* project, std::weak_ptr<SubVideo> subvideo)
{
    m_subvideo = subvideo;
    if (SubVideoView* view = subVideoView()) {
        view->setMainDocument(project);
        view->setSubvideo(std::move(subvideo));
    }
}

void SubVideoWindowController::switchDrawingToolOff()
{
    if (m_subVideoViewController)
        m_subVideoViewController->setDrawingToolEnabled(false);
}

// Shows the window and opens the side panels the user last had open. Without a stored preference
// the navigator opens and the highlight scheme panel stays closed; a sub video that is being
// resized opens neither.
void SubVideoWindowController::showWindow()
{
    // The window has to be shown first: a child widget reports isVisible() as false while its
    // window is hidden, so the tests below would take an open panel for a closed one.
    SkinnedWindowController::showWindow();
    auto subvideo = m_subvideo.lock();
    if (subvideo && !subvideo->resizing()
        && Preferences::getBool(QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showNavigatorSubVideo), true)
        && m_navigator && !m_navigator->isVisible())
        toggleNavigator();
    if (subvideo && !subvideo->resizing()
        && Preferences::getBool(
            QString::fromLatin1(PreferenceIdentifier::Playback::Sub::showHighlightschemeSubVideo), false)
        && m_highlightschemePanel && !m_highlightschemePanel->isVisible())
        toggleHighlightschemeView();
    if (m_subVideoViewController)
        m_subVideoViewController->setFocus();
}

bool SubVideoWindowController::isVisible() const
{
    return window() && window()->isVisible();
}

// A visible window is closed through Qt. One that isn't visible goes straight to windowWillClose,
// without the question about marked entries, and m_closed keeps that from happening twice.
void SubVideoWindowController::close()
{
    if (window() && window()->isVisible())
        window()->close();
    else if (!m_closed)
        windowWillClose(); // never shown: the view and the project still let go
}

// The two titles are independent: the view's title also goes to the export panel in exportVideo,
// the other one appears in the title bar.
void SubVideoWindowController::setTitles(const QString& viewTitle, const QString& windowTitle)
{
    if (SubVideoView* view = subVideoView())
        view->title = viewTitle;
    if (window())
        window()->setWindowTitle(windowTitle);
}

bool SubVideoWindowController::hasVideoPane() const
{
    return subVideoView() != nullptr;
}

// Hands the player item and its entries to the view. The drawing view gets the angle size and
// recomputes its video rectangle before the entries arrive, and the video output is attached last,
// when the view has its item. The item is moved on, so it is empty here after setHighlights.
void SubVideoWindowController::install(std::shared_ptr<PlayerItem> item,
    const std::vector<std::shared_ptr<SubVideoHighlight>>& entries, const QSizeF& angleSize)
{
    SubVideoView* view = subVideoView();
    if (!view)
        return;
    if (DrawingView* drawingView = view->drawingView()) {
        drawingView->setAngleSize(angleSize);
        drawingView->updateVideoRect();
    }
    view->setHighlights(entries, std::move(item));
    view->attachVideoOutput();
}

// The window stays open behind the message and closes when the message is dismissed; the guarded
// pointer covers a controller that has gone by then.
void SubVideoWindowController::showMessageAndClose(const QString& message)
{
    QPointer<SubVideoWindowController> self(this);
    Functions::showMessage(message, AlertStyle::informational, window(), [self] {
        if (self)
            self->close();
    });
}

void SubVideoWindowController::showMessage(const QString& message)
{
    Functions::showMessage(message, AlertStyle::warning, window(), [] {});
}

// Ends the window's work in a fixed order and runs only once. m_closed is set before anything
// else, so a close() triggered by one of these steps finds the work already under way and returns.
void SubVideoWindowController::windowWillClose()
{
    if (m_closed)
        return;
    m_closed = true;
    if (SubVideoView* view = subVideoView()) {
        // A resized range is kept as the window goes; an empty one is refused and said so.
        if (auto refused = view->commitResize()) {
            ProjectDocument* project = view->mainDocument();
            Functions::showMessage(*refused, AlertStyle::warning, project ? project->windowForSheet() : nullptr);
        }
        view->tearDown();
    }
    if (m_highlightschemePanel)
        m_highlightschemePanel->tearDown();
    // The sub video may already have been released; if not, the locked pointer keeps it alive for
    // the length of detach().
    if (auto subvideo = m_subvideo.lock())
        subvideo->detach();
    SkinnedWindowController::windowWillClose();
}
