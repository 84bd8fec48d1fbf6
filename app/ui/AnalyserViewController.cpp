/*
 * Builds the project window's content from three nested splitters and a strip, and routes keys and
 * pane toggles through it. An application-wide event filter offers each key press aimed at the
 * focused widget to handleKeyDown, which tries the focused playlist, then the project, or the tool
 * pane when there is no project. The pane toggles share togglePane, while the area toggles work on
 * the outer splitter directly. State that passes between calls is small: m_filteredKey links the
 * filter to keyPressEvent, and m_placedDividers limits the initial layout to the first show.
 */
#include "app/ui/AnalyserViewController.h"

#include "app/ui/MainWindowController.h"
#include "platform/Localized.h"
#include "playlist/ui/PlaylistOutlineView.h"
#include "playlist/ui/PlaylistViewController.h"
#include "project/ProjectDocument.h"
#include "services/VisualTesting.h"
#include "timeline/Timeline.h"
#include "widgets/HelpButton.h"
#include "widgets/KeyMonitor.h"
#include "widgets/PaneContainer.h"
#include "widgets/ToolViewController.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Collapsible children can be dragged to zero size without being hidden, which is why togglePane
// looks at the sizes as well as the hidden flag.
QSplitter* newSplit(Qt::Orientation orientation, const QString& name, QWidget* parent)
{
    auto* split = new QSplitter(orientation, parent);
    split->setObjectName(name);
    split->setChildrenCollapsible(true);
    split->setOpaqueResize(true);
    return split;
}

} // namespace

AnalyserViewController::AnalyserViewController(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("AnalyserViewController"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Despite its name this splitter is Qt::Vertical: it stacks the two areas, and its divider is
    // the horizontal line between them.
    m_horizontalSplitView = newSplit(Qt::Vertical, QStringLiteral("horizontalSplitView"), this);
    m_topSplitView = newSplit(Qt::Horizontal, QStringLiteral("topSplitView"), m_horizontalSplitView);
    m_bottomSplitView = newSplit(Qt::Horizontal, QStringLiteral("bottomSplitView"), m_horizontalSplitView);
    // The order of adding fixes the indexes: 0 is the top area and 1 the bottom one. The toggles
    // below rely on these numbers.
    m_horizontalSplitView->addWidget(m_topSplitView);
    m_horizontalSplitView->addWidget(m_bottomSplitView);

    m_topLeftView = new PaneContainer(QStringLiteral("videoPane"), localized("Video", "video pane"));
    m_topRightView = new ToolViewController;
    m_bottomLeftView = new PaneContainer(QStringLiteral("timelinePane"), localized("Timeline", "timeline pane"));
    m_bottomRightView = new PaneContainer(QStringLiteral("reportPane"), localized("Reports", "report pane"));
    m_topSplitView->addWidget(m_topLeftView);
    m_topSplitView->addWidget(m_topRightView);
    m_bottomSplitView->addWidget(m_bottomLeftView);
    m_bottomSplitView->addWidget(m_bottomRightView);

    // The video takes most of the top, the timeline most of the bottom; the top area is the larger one.
    m_topSplitView->setStretchFactor(0, 3);
    m_topSplitView->setStretchFactor(1, 1);
    m_bottomSplitView->setStretchFactor(0, 3);
    m_bottomSplitView->setStretchFactor(1, 1);
    m_horizontalSplitView->setStretchFactor(0, 3);
    m_horizontalSplitView->setStretchFactor(1, 2);
    layout->addWidget(m_horizontalSplitView, 1);

    m_bottomToolbar = new QWidget(this);
    m_bottomToolbar->setObjectName(QStringLiteral("bottomToolbar"));
    auto* strip = new QHBoxLayout(m_bottomToolbar);
    strip->setContentsMargins(6, 2, 6, 2);
    HelpButton::addTo(strip, QStringLiteral("Tag and edit highlights"));
    m_showBottomButton = new QToolButton(m_bottomToolbar);
    m_showBottomButton->setObjectName(QStringLiteral("showBottom"));
    m_showBottomButton->setText(localized("Timeline and reports", "button that shows or hides the bottom area"));
    m_showBottomButton->setToolTip(localized("Show or hide the timeline and the reports", "tool tip"));
    m_showBottomButton->setAutoRaise(true);
    connect(m_showBottomButton, &QToolButton::clicked, this, &AnalyserViewController::showBottom);
    strip->addWidget(m_showBottomButton);
    strip->addStretch(1);
    makeRemoteStatusControls(strip);
    layout->addWidget(m_bottomToolbar);
    // Installed on the application, the filter sees the events of widgets in other windows too;
    // eventFilter has to sort those out itself.
    qApp->installEventFilter(this);
}

// The notification centre is shared and outlives this view, so its observers must be removed
// before the view goes.
AnalyserViewController::~AnalyserViewController()
{
    NotificationCenter::defaultCenter().removeObserver(m_updateRemoteClientsObserver);
    NotificationCenter::defaultCenter().removeObserver(m_incomingClientsObserver);
}

ProjectDocument* AnalyserViewController::project() const
{
    return m_windowController ? m_windowController->project() : nullptr;
}

// Returns true when the key was used. A text field keeps its keys, so typing a space or deleting a
// letter never reaches the project from here.
bool AnalyserViewController::handleKeyDown(QKeyEvent& event)
{
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    if (KeyMonitor::isTextEntry(focus))
        return false;
    // Space on one playlist row previews it instead of playing the main video; Delete and Backspace there remove
    // the selected rows, not the timeline's selection.
    if (PlaylistViewController* playlist = focusedPlaylist()) {
        // When the playlist has nothing to preview or remove, the call returns false and the key
        // goes on to the project.
        if (event.key() == Qt::Key_Space && playlist->previewSelection())
            return true;
        if ((event.key() == Qt::Key_Delete || event.key() == Qt::Key_Backspace) && playlist->removeSelectedItems())
            return true;
    }
    ProjectDocument* document = project();
    return document ? document->handleKeyDown(event) : m_topRightView->handleKeyDown(event);
}

// Climbs from the focused widget to the nearest enclosing playlist, then accepts it only if the
// focus is on its outline view itself. Another focused widget inside the same playlist gives null,
// so keys there do not act on the rows.
PlaylistViewController* AnalyserViewController::focusedPlaylist() const
{
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    PlaylistViewController* playlist = nullptr;
    for (QWidget* above = focus; above && !playlist; above = above->parentWidget())
        playlist = qobject_cast<PlaylistViewController*>(above);
    return playlist && focus == playlist->outlineView() ? playlist : nullptr;
}

// A playlist that removes nothing lets the command fall through to the project.
void AnalyserViewController::deleteSelection()
{
    if (PlaylistViewController* playlist = focusedPlaylist(); playlist && playlist->removeSelectedItems())
        return;
    if (ProjectDocument* document = project())
        document->deleteSelection();
}

// Goes straight to the tool pane without asking the project or a playlist first, unlike
// handleKeyDown.
void AnalyserViewController::keyDown(QKeyEvent& event)
{
    QWidget* focus = window() ? window()->focusWidget() : nullptr;
    if (!KeyMonitor::isTextEntry(focus))
        m_topRightView->handleKeyDown(event);
}

bool AnalyserViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Taken before the focused widget sees the key (a focused button would take Space), once per press: an
    // unused key rising to the parents comes by again.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    QWidget* window = this->window();
    QWidget* receiver = static_cast<QWidget*>(watched);
    // Dialogs and popups are windows of their own and keep their keys.
    if (receiver->window() != window || window->isHidden())
        return false;
    QWidget* focus = window->focusWidget();
    // Qt sends a press to the focused widget, or to the window when nothing has the focus, and
    // then offers the same event to each parent until one accepts it. Only the first of these
    // deliveries is handled here.
    if (receiver != (focus ? focus : window)) {
        // Not a press rising from the focus: one sent to another widget, which reaches keyPressEvent below.
        if (!focus || !receiver->isAncestorOf(focus))
            m_filteredKey = nullptr;
        return false;
    }
    // Stored before handling, so that keyPressEvent recognises the press if it rises to this view
    // unused. The pointer is only compared, never dereferenced; a later event may reuse the
    // address, which is why a press sent to a widget away from the focus clears it above.
    m_filteredKey = event;
    // Returning true stops the delivery, so the focused widget does not see a key that was used.
    return handleKeyDown(static_cast<QKeyEvent&>(*event));
}

void AnalyserViewController::keyPressEvent(QKeyEvent* event)
{
    // Without the comparison, a press that the filter had already offered in vain would run
    // through handleKeyDown twice.
    if (event != m_filteredKey && handleKeyDown(*event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AnalyserViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events come again whenever the view is hidden and shown, and placing the dividers anew
    // would discard the user's positions. The constructor is too early for this, since the
    // splitters have no real size there.
    if (m_placedDividers)
        return;
    m_placedDividers = true;
    // The first layout gives most of the window to the video and the timeline; afterwards the dividers stay
    // where the analyst puts them.
    const auto share = [](QSplitter* split, double first) {
        const int total
            = (split->orientation() == Qt::Horizontal ? split->width() : split->height()) - split->handleWidth();
        const int size = static_cast<int>(total * first);
        // The second pane takes the remainder, so rounding loses no pixel: a width of 1006 with a
        // handle of 5 leaves 1001, and a share of 0.68 gives 680 and 321.
        split->setSizes({ size, total - size });
    };
    share(m_horizontalSplitView, 0.58);
    share(m_topSplitView, 0.68);
    share(m_bottomSplitView, 0.78);
}

void AnalyserViewController::viewDidLoad()
{
    observeRemoteLink();
    syncTimelineHidden();

    // Normal runs end here; the rest applies only when visual testing has a preset size for the
    // main window.
    if (!VisualTesting::shared().presetSize(QStringLiteral("MainWindowController")))
        return;
    QPointer<AnalyserViewController> self(this);
    // The toggles are called only for hidden panes, because on a shown pane they would hide it.
    QTimer::singleShot(500, this, [self] {
        if (!self)
            return;
        if (self->m_topLeftView->isHidden())
            self->toggleVideoPane();
        if (self->m_topRightView->isHidden())
            self->toggleToolPane();
        if (self->m_bottomLeftView->isHidden())
            self->toggleTimelinePane();
        if (self->m_bottomRightView->isHidden())
            self->toggleReportPane();
        // The size is set in a second delayed step, after the panes have been opened, and the view
        // is checked again because it may have been destroyed meanwhile.
        QTimer::singleShot(500, self, [self] {
            const auto size = VisualTesting::shared().presetSize(QStringLiteral("MainWindowController"));
            QWidget* window = self ? self->window() : nullptr;
            if (!window || !size)
                return;
            const QSize preset = size->toSize();
            QPoint origin(0, 0);
            if (const QScreen* screen = window->screen()) {
                const QRect frame = screen->geometry();
                // Centres the window on the screen: a preset width of 1280 on a screen 1920 wide
                // starting at 0 gives 960 - 640 = 320. Without a screen the origin stays at 0, 0.
                origin = QPoint(frame.x() + frame.width() / 2 - preset.width() / 2,
                    frame.y() + frame.height() / 2 - preset.height() / 2);
            }
            window->setGeometry(QRect(origin, preset));
            window->update();
        });
    });
}

// In a hidden area the toggle always shows: the area and the pane appear, and the sibling keeps
// its own state. Otherwise the pane flips between shown and hidden, where a pane squeezed to zero
// width counts as not shown and is brought back.
void AnalyserViewController::togglePane(QWidget* pane, QWidget* sibling, int area, QSplitter* split, SyncTimeline sync)
{
    QWidget* areaView = area < m_horizontalSplitView->count() ? m_horizontalSplitView->widget(area) : nullptr;
    if (areaView && areaView->isHidden()) {
        areaView->show();
        pane->show();
    } else {
        const int index = split->indexOf(pane);
        const QList<int> sizes = split->sizes();
        // isHidden reads the widget's own flag, so the test also holds while the window itself is
        // not on screen.
        const bool shown = !pane->isHidden() && index >= 0 && index < sizes.size() && sizes[index] != 0;
        if (shown)
            pane->hide();
        else
            pane->show();
        if (sibling->isHidden() && pane->isHidden())
            sibling->show();
        if (!pane->isHidden()) {
            // The pane came back (or out of a zero width): the divider goes to the middle of the split.
            const int half = split->width() / 2 - split->handleWidth() / 2;
            // With a width of 1005 and a handle of 5, half is 502 - 2 = 500 and the other pane
            // gets 1005 - 5 - 500 = 500. Using the width is right because callers pass only the
            // two side-by-side splitters.
            QList<int> middle = split->sizes();
            if (middle.size() == 2) {
                middle[0] = half;
                middle[1] = split->width() - split->handleWidth() - half;
                split->setSizes(middle);
            }
        }
    }
    if (sync == SyncTimeline::yes)
        syncTimelineHidden();
}

// Does nothing until the project has a timeline. It reads the pane's own hidden flag, which
// toggling the whole bottom area does not change.
void AnalyserViewController::syncTimelineHidden()
{
    ProjectDocument* document = project();
    if (!document || !document->timeline())
        return;
    document->timeline()->setHidden(m_bottomLeftView->isHidden());
}

void AnalyserViewController::toggleVideoPane()
{
    togglePane(m_topLeftView, m_topRightView, 0, m_topSplitView, SyncTimeline::no);
}

void AnalyserViewController::toggleToolPane()
{
    togglePane(m_topRightView, m_topLeftView, 0, m_topSplitView, SyncTimeline::no);
}

void AnalyserViewController::toggleTimelinePane()
{
    togglePane(m_bottomLeftView, m_bottomRightView, 1, m_bottomSplitView, SyncTimeline::yes);
}

// This syncs the timeline as well, because hiding the report pane can bring a hidden timeline pane
// back as its sibling.
void AnalyserViewController::toggleReportPane()
{
    togglePane(m_bottomRightView, m_bottomLeftView, 1, m_bottomSplitView, SyncTimeline::yes);
}

// The bottom area is shown before the top one is hidden, so the two are never hidden together. The
// panes inside keep their own hidden flags and return as they were.
void AnalyserViewController::toggleTopArea()
{
    const int count = m_horizontalSplitView->count();
    QWidget* top = count > 0 ? m_horizontalSplitView->widget(0) : nullptr;
    QWidget* bottom = count > 1 ? m_horizontalSplitView->widget(1) : nullptr;
    if (top && top->isHidden()) {
        top->show();
        return;
    }
    if (bottom)
        bottom->show();
    if (top)
        top->hide();
}

// The mirror of toggleTopArea, also reached from the strip's button through showBottom. Showing
// the bottom area again leaves the top one untouched.
void AnalyserViewController::toggleBottomArea()
{
    const int count = m_horizontalSplitView->count();
    QWidget* top = count > 0 ? m_horizontalSplitView->widget(0) : nullptr;
    QWidget* bottom = count > 1 ? m_horizontalSplitView->widget(1) : nullptr;
    if (bottom && bottom->isHidden()) {
        bottom->show();
        return;
    }
    if (top)
        top->show();
    if (bottom)
        bottom->hide();
}
