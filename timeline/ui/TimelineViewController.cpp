/*
 * Builds the timeline pane: a canvas of rows in the middle, a ruler above it, row titles at its
 * left and a control bar and tabs on top, with the three scroll areas kept in step. Model edits,
 * undo, loading and skin changes arrive as signals or notifications and end in refreshAll, which
 * asks the widgets to repaint. Changes of length go through updateTimeSpan to setTimelineExtent,
 * which raises m_timelineNeedsRedraw; redrawPass clears that flag, or the one-second timer does so
 * during a recording. Callbacks that are posted to the main thread hold a QPointer to the pane, so
 * they do nothing once it is gone. The document may be null, and the pane then works as an empty
 * shell.
 */
#include "timeline/ui/TimelineViewController.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "project/ProjectDocument.h"
#include "project/TimelineFiles.h"
#include "services/EasterEgg.h"
#include "services/Functions.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineLoadingState.h"
#include "timeline/TimelineMode.h"
#include "timeline/TimelineSearchReplace.h"
#include "timeline/ui/TimelineHeader.h"
#include "timeline/ui/TimelineHeaderTime.h"
#include "timeline/ui/TimelineSearchReplaceController.h"
#include "timeline/ui/TimelineTabs.h"
#include "timeline/ui/TimelineTitles.h"
#include "timeline/ui/TimelineView.h"
#include "video/MainVideo.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int titlesWidth = 200;

// The scroll area takes ownership of the content, which is why the canvas, titles and ruler can be
// created without a parent. With widgetResizable off, the content keeps the size it is given, so
// the pane itself must resize it when the viewport or the zoom changes.
QScrollArea* makeScrollArea(QWidget* content, QWidget* parent)
{
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(false);
    scroll->setWidget(content);
    return scroll;
}

QString tooltip(const char* text)
{
    return localized(text, "tooltip in timeline view controller");
}

} // namespace

TimelineViewController::TimelineViewController(ProjectDocument* document, QWidget* parent)
    : QWidget(parent)
    , m_document(document)
{
    // The order of construction matters: the scroll areas must exist before connectScrolling, the
    // column layout before buildControls, and the zoom slider made there before the document's
    // zoom is written to it at the end.
    setObjectName(QStringLiteral("TimelineViewController"));
    m_timelineView = new TimelineView;
    m_timelineTitles = new TimelineTitles;
    m_timelineHeader = new TimelineHeader;
    m_timelineHeaderTime = new TimelineHeaderTime(this);
    m_timelineView->setViewController(this);
    m_timelineTitles->setViewController(this);
    m_timelineHeader->setViewController(this);
    m_timelineHeaderTime->setViewController(this);

    m_timelineViewScroll = makeScrollArea(m_timelineView, this);
    m_timelineTitlesScroll = makeScrollArea(m_timelineTitles, this);
    m_timelineHeaderScroll = makeScrollArea(m_timelineHeader, this);
    m_timelineTitlesScroll->setFixedWidth(titlesWidth);
    // The titles and the ruler show no scroll bars, yet their hidden bars still hold a position,
    // and connectScrolling drives them from the canvas.
    m_timelineTitlesScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timelineTitlesScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timelineHeaderScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timelineHeaderScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timelineHeaderScroll->setFixedHeight(TimelineHeader::rulerHeight);
    m_timelineHeaderTime->setFixedSize(titlesWidth, TimelineHeader::rulerHeight);
    // Wheel and resize events of a scroll area are delivered to its viewport, so the filter has to
    // sit there and not on the scroll area. eventFilter uses them to stop following the play head
    // and to realign the pane.
    m_timelineViewScroll->viewport()->installEventFilter(this);
    m_timelineTitlesScroll->viewport()->installEventFilter(this);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(m_timelineHeaderTime, 0, 0);
    auto* rulerRow = new QHBoxLayout;
    rulerRow->setContentsMargins(0, 0, 0, 0);
    rulerRow->setSpacing(0);
    rulerRow->addWidget(m_timelineHeaderScroll);
    // An invisible filler beside the ruler. It takes the width of the canvas's vertical scroll
    // bar, so that the ruler's viewport stays as wide as the canvas's and both can scroll equally
    // far.
    m_rulerCorner = new QWidget(this);
    m_rulerCorner->setFixedSize(0, TimelineHeader::rulerHeight);
    rulerRow->addWidget(m_rulerCorner);
    grid->addLayout(rulerRow, 0, 1);
    grid->addWidget(m_timelineTitlesScroll, 1, 0);
    // The same filler for the titles, as high as the canvas's horizontal scroll bar. Without it
    // the titles would have a taller viewport and a shorter scroll range than the canvas, and the
    // last rows would not line up.
    m_titlesCorner = new QWidget(this);
    m_titlesCorner->setFixedHeight(0);
    grid->addWidget(m_titlesCorner, 2, 0);
    // Spans the titles' row and the filler's row, so the scroll bar of the canvas lies next to the
    // filler.
    grid->addWidget(m_timelineViewScroll, 1, 1, 2, 1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Adds the control bar to the column layout, which is already installed on this widget. Called
    // before the tabs and the grid are added, it puts the bar at the top.
    buildControls();
    m_timelineTabControl = new TimelineTabControl(m_document, this);
    connect(m_timelineTabControl, &TimelineTabControl::timelineSwitched, this, [this](bool ok) {
        if (ok)
            updateIssuesButton();
    });
    column->addWidget(m_timelineTabControl);
    column->addLayout(grid, 1);

    // Belongs to no layout: it lies over the whole pane, so its geometry is set by hand when
    // loading starts and again in resizeEvent while it is visible.
    m_loadingView = new QWidget(this);
    m_loadingProgress = new QProgressBar(m_loadingView);
    m_loadingProgress->setRange(0, 100);
    auto* loadingLayout = new QVBoxLayout(m_loadingView);
    loadingLayout->addStretch();
    loadingLayout->addWidget(m_loadingProgress);
    loadingLayout->addStretch();
    // Child widgets are transparent by default; filling the background keeps the half-loaded
    // timeline from showing through.
    m_loadingView->setAutoFillBackground(true);
    m_loadingView->hide();

    connectScrolling();

    // The one-second redraw check: while recording it is the only way span changes reach the screen.
    m_refreshTimelineTimer = new QTimer(this);
    m_refreshTimelineTimer->setTimerType(Qt::PreciseTimer);
    m_refreshTimelineTimer->setInterval(1000);
    connect(m_refreshTimelineTimer, &QTimer::timeout, this, [this] {
        // The flag is still set here mostly because redrawPass leaves it alone during a recording.
        // When nothing has changed, the tick costs no painting.
        if (!m_timelineNeedsRedraw)
            return;
        m_timelineView->update();
        m_timelineHeader->update();
        m_timelineNeedsRedraw = false;
        scheduleTimelineRedraw();
    });
    m_refreshTimelineTimer->start();

    // Restarted by each click on the play button, so the count returns to zero once no click has
    // come for one double-click interval.
    m_playClickSeries = new QTimer(this);
    m_playClickSeries->setSingleShot(true);
    connect(m_playClickSeries, &QTimer::timeout, this, [this] { m_playClicks = 0; });

    // The observers registered below can be called while this widget is being torn down or after
    // it; the guarded pointer turns null and makes them harmless.
    QPointer<TimelineViewController> self(this);
    auto& center = NotificationCenter::defaultCenter();
    m_observers.push_back(center.addObserver(QStringLiteral("AppearanceSkinChange"), nullptr, [self](const Notification&) {
        if (!self)
            return;
        self->m_timelineView->reloadAppearance();
        self->m_timelineTitles->reloadPreferences();
        self->refreshAll();
    }));
    // Registered with the document as sender, so file changes in other projects do not reload
    // these tabs.
    if (m_document) {
        m_observers.push_back(center.addObserver(QString::fromLatin1(TimelineFiles::timelineFilesChanged), m_document,
            [self](const Notification&) {
                if (self)
                    self->reloadTimelineAsync();
            }));
    }
    m_observers.push_back(
        center.addObserver(QStringLiteral("timelineNeedsIssuesCheck"), nullptr, [self](const Notification& notification) {
            if (self && self->m_document && notification.object
                && notification.object == self->m_document->timeline().get())
                self->updateIssuesButton();
        }));
    if (m_document) {
        // Every edit of the model, from any part of the system: one reload once the current work is done.
        const auto& timeline = m_document->timeline();
        // Kept as a weak reference: the pane does not prolong the timeline's life, and
        // stopObservingTimeline can tell whether there is still something to unsubscribe from.
        m_observedTimeline = timeline;
        m_timelineObserver = timeline->addChangeObserver([self](const TimelineChange&) {
            // Merges a burst of edits. If one operation reports 50 changes before the main thread
            // is free, the first posts a reload and the other 49 return here.
            if (!self || self->m_reloadPending)
                return;
            self->m_reloadPending = true;
            runOnMain([self] {
                if (!self)
                    return;
                // Cleared before the reload, so that a change reported while it runs posts a new
                // one instead of being dropped.
                self->m_reloadPending = false;
                self->reloadTimeline();
            });
        });

        // Only this project's undo and redo refresh the pane.
        const auto refreshOnUndo = [self](const Notification&) {
            if (self)
                self->refreshAll();
        };
        UndoManager* undo = m_document->undoManager();
        m_observers.push_back(center.addObserver(UndoManager::didUndoChangeNotification, undo, refreshOnUndo));
        m_observers.push_back(center.addObserver(UndoManager::didRedoChangeNotification, undo, refreshOnUndo));
    }

    if (m_document) {
        connect(m_document, &ProjectDocument::willClose, this, &TimelineViewController::documentWillClose);
        TimelineLoadingState& loading = m_document->timelineLoadingState();
        // The overlay is sized at this moment because the pane may have been resized while it was
        // hidden, and raised because widgets created later would otherwise cover it.
        connect(&loading, &TimelineLoadingState::loadingStarted, this, [this] {
            m_loadingProgress->setValue(0);
            m_loadingView->setGeometry(rect());
            m_loadingView->raise();
            m_loadingView->show();
        });
        // The progress is a percentage and is rounded to the nearest whole step, so 41.6 shows as
        // 42.
        connect(&loading, &TimelineLoadingState::progressChanged, this,
            [this](double percent) { m_loadingProgress->setValue(static_cast<int>(std::lround(percent))); });
        // Loading may have brought in highlights that end after the video, so the span is computed
        // anew as well as the widgets repainted.
        connect(&loading, &TimelineLoadingState::loadingEnded, this, [this] {
            m_loadingView->hide();
            m_loadingProgress->setValue(0);
            updateTimeSpanAsync();
            refreshAll();
        });
        // The tabs are locked while a timeline loads, so that the user cannot switch to another
        // one halfway through.
        connect(&loading, &TimelineLoadingState::loadingStarted, m_timelineTabControl,
            [this] { m_timelineTabControl->setEnabled(false); });
        connect(&loading, &TimelineLoadingState::loadingEnded, m_timelineTabControl,
            [this] { m_timelineTabControl->setEnabled(true); });
        // From here on the document can reach this pane. It is withdrawn in documentWillClose or
        // in the destructor, whichever comes first.
        m_document->setTimelinePane(this);
        // Signals are not blocked here, so the slider's handler runs. It returns early if the
        // slider's value converts back to exactly the document's zoom, and otherwise passes the
        // rounded zoom to the view.
        m_zoomSlider->setValue(static_cast<int>(std::lround(m_document->zoom() * zoomSliderScale)));
    }
}

TimelineViewController::~TimelineViewController()
{
    // Harmless after documentWillClose has already done it, since the weak reference is then
    // empty.
    stopObservingTimeline();
    for (const auto& token : m_observers)
        NotificationCenter::defaultCenter().removeObserver(token);
    // Another pane may have registered itself with the document in the meantime; its registration
    // must not be wiped out.
    if (m_document && m_document->timelinePane() == this)
        m_document->setTimelinePane(nullptr);
}

void TimelineViewController::buildControls()
{
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(6, 2, 6, 2);

    m_highlightModeButton = new QToolButton(this);
    m_highlightModeButton->setText(localized("Highlights", "timeline mode switch"));
    m_eventModeButton = new QToolButton(this);
    m_eventModeButton->setText(localized("Events", "timeline mode switch"));
    auto* modes = new QButtonGroup(this);
    for (auto* button : { m_highlightModeButton, m_eventModeButton }) {
        button->setCheckable(true);
        modes->addButton(button);
        bar->addWidget(button);
    }
    // These ids are the segment numbers that switchMode receives: 0 for highlights, 1 for events.
    modes->setId(m_highlightModeButton, 0);
    modes->setId(m_eventModeButton, 1);
    // Checked before the signal is connected, and idClicked reacts to clicks and not to
    // setChecked, so showing the current mode does not set it again.
    const bool eventMode = m_document && m_document->mode() == TimelineMode::event;
    (eventMode ? m_eventModeButton : m_highlightModeButton)->setChecked(true);
    connect(modes, &QButtonGroup::idClicked, this, &TimelineViewController::switchMode);

    m_playButton = new QToolButton(this);
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setToolTip(tooltip("Play video"));
    // The play button has no clicked handler: eventFilter needs to count rapid clicks itself and
    // treats the keyboard separately.
    m_playButton->installEventFilter(this);
    bar->addWidget(m_playButton);

    m_displayHighlightsButton = new QToolButton(this);
    m_displayHighlightsButton->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    m_displayHighlightsButton->setToolTip(tooltip("Play selected highlights"));
    connect(m_displayHighlightsButton, &QToolButton::clicked, this, [this] {
        if (m_document)
            m_document->playSelectedHighlights(false);
    });
    bar->addWidget(m_displayHighlightsButton);

    m_simpleReportButton = new QToolButton(this);
    m_simpleReportButton->setObjectName(QStringLiteral("displaySimpleReportButton"));
    m_simpleReportButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_simpleReportButton->setToolTip(tooltip("Simple report"));
    connect(m_simpleReportButton, &QToolButton::clicked, this, [this] {
        if (m_document)
            m_document->showSimpleReport();
    });
    bar->addWidget(m_simpleReportButton);

    m_timelineIssuesButton = new QToolButton(this);
    m_timelineIssuesButton->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
    m_timelineIssuesButton->setToolTip(localized("Overlapping highlights", "tooltip in timeline view controller"));
    m_timelineIssuesButton->hide();
    connect(m_timelineIssuesButton, &QToolButton::clicked, this, &TimelineViewController::issuesButtonClicked);
    bar->addWidget(m_timelineIssuesButton);

    m_searchReplaceButton = new QToolButton(this);
    m_searchReplaceButton->setObjectName(QStringLiteral("searchReplaceButton"));
    m_searchReplaceButton->setToolTip(tooltip("Search and replace"));
    connect(m_searchReplaceButton, &QToolButton::clicked, this, &TimelineViewController::showSearchReplace);
    bar->addWidget(m_searchReplaceButton);
    // Draws the button's first icon, as no state has been stored on it yet.
    updateSearchButton();

    bar->addStretch(1);
    m_zoomSlider = new QSlider(Qt::Horizontal, this);
    // The slider works in whole steps, so a zoom is multiplied by zoomSliderScale on the way in
    // and divided by it on the way out. Both places must use the same factor.
    m_zoomSlider->setRange(static_cast<int>(TimelineView::minimumZoom * zoomSliderScale),
        static_cast<int>(TimelineView::maximumZoom * zoomSliderScale));
    m_zoomSlider->setFixedWidth(160);
    m_zoomSlider->setToolTip(localized("Zoom", "tooltip in timeline view controller"));
    connect(m_zoomSlider, &QSlider::valueChanged, this, [this](int value) {
        // Divided in float and only then widened, so the comparison below is exact only for a
        // document zoom that went through the same conversion.
        const double zoom = double(float(value) / float(zoomSliderScale));
        if (m_document && m_document->zoom() == zoom)
            return; // the view writing the value back
        m_timelineView->setZoom(zoom);
    });
    bar->addWidget(m_zoomSlider);

    static_cast<QVBoxLayout*>(layout())->addLayout(bar);
}

// Needs the three scroll areas to exist. The links are made in pairs, one for each direction.
void TimelineViewController::connectScrolling()
{
    // The ruler follows the canvas horizontally, the titles vertically; scrolling either moves the canvas.
    const auto follow = [this](QScrollBar* from, QScrollBar* to) {
        connect(from, &QScrollBar::valueChanged, this, [this, to](int value) {
            // Setting the target fires its own signal, which would run the opposite link. If the
            // target's range is shorter, say 800 against a requested 900, it stops at 800 and
            // would drag the source back there without this guard.
            if (m_syncingScroll)
                return;
            m_syncingScroll = true;
            to->setValue(value);
            m_syncingScroll = false;
        });
    };
    follow(m_timelineViewScroll->horizontalScrollBar(), m_timelineHeaderScroll->horizontalScrollBar());
    follow(m_timelineHeaderScroll->horizontalScrollBar(), m_timelineViewScroll->horizontalScrollBar());
    follow(m_timelineViewScroll->verticalScrollBar(), m_timelineTitlesScroll->verticalScrollBar());
    follow(m_timelineTitlesScroll->verticalScrollBar(), m_timelineViewScroll->verticalScrollBar());
    // The popover belongs to where the pointer rests on the canvas: any scroll closes it.
    for (QScrollBar* bar : { m_timelineViewScroll->horizontalScrollBar(), m_timelineViewScroll->verticalScrollBar() })
        connect(bar, &QScrollBar::valueChanged, m_timelineView, &TimelineView::closePopover);
    // A scroll by the analyst (not by the play-head rule) stops the canvas from following the play head.
    for (QScrollArea* scroll : { m_timelineViewScroll, m_timelineTitlesScroll, m_timelineHeaderScroll }) {
        // sliderMoved comes while the user holds the handle, whereas valueChanged also fires when
        // code sets a position. Listening to the latter would switch off following as soon as the
        // canvas followed the play head.
        for (QScrollBar* bar : { scroll->horizontalScrollBar(), scroll->verticalScrollBar() })
            connect(bar, &QScrollBar::sliderMoved, this, &TimelineViewController::manualScroll);
    }
}

void TimelineViewController::manualScroll()
{
    m_timelineView->trackPlayhead = false;
    m_timelineView->closePopover();
}

// Reloads the tabs rather than the rows, on a later turn of the main thread, so it can be
// requested from within a notification or from showEvent.
void TimelineViewController::reloadTimelineAsync()
{
    QPointer<TimelineViewController> self(this);
    runOnMain([self] {
        if (self)
            self->m_timelineTabControl->reloadTimelineTabs();
    });
}

// Serves four watched objects: the search panel, the play button and the viewports of the canvas
// and the titles. Returning false lets the event continue to its target, and true swallows it.
bool TimelineViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The panel grows with its texts: it stays on its side of the button.
    if (watched == m_searchReplacePanel && event->type() == QEvent::Resize) {
        const QPoint place = searchPanelPlace(static_cast<QResizeEvent*>(event)->size());
        if (place != m_searchReplacePanel->pos())
            m_searchReplacePanel->move(place);
        return false;
    }
    if (watched == m_playButton && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A release outside the button is a cancelled press and does not count, just as with an
        // ordinary click.
        if (mouse->button() == Qt::LeftButton && m_playButton->rect().contains(mouse->position().toPoint())) {
            ++m_playClicks;
            // Starting a running timer restarts it, so a series lasts as long as the pauses stay
            // short, with no limit on its total length.
            m_playClickSeries->start(QApplication::doubleClickInterval());
            playButtonClicked(m_playClicks);
        }
        return false;
    }
    if (watched == m_playButton && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
            // A key press counts as a single click whatever the mouse series stands at, and is
            // swallowed so that the button does not react to it as well.
            playButtonClicked(1);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel) {
        // The wheel on the canvas or the titles is the analyst scrolling.
        manualScroll();
    }
    if (event->type() == QEvent::Resize
        && (watched == m_timelineViewScroll->viewport() || watched == m_timelineTitlesScroll->viewport())) {
        // QRect::bottom and right name the last pixel inside, hence the extra 1. With a scroll
        // area 400 high and a viewport of 385 starting at 0, bottom is 384 and the filler gets 400
        // - 384 - 1 = 15, the height of the scroll bar.
        const QRect canvas = m_timelineViewScroll->viewport()->geometry();
        m_titlesCorner->setFixedHeight(m_timelineViewScroll->height() - canvas.bottom() - 1);
        m_rulerCorner->setFixedWidth(m_timelineViewScroll->width() - canvas.right() - 1);
        m_timelineView->adjustFrame();
        // The titles fill the viewport's width and are never made shorter than it is high, so no
        // bare strip is left under a few rows.
        m_timelineTitles->resize(m_timelineTitlesScroll->viewport()->width(),
            std::max(m_timelineTitles->height(), m_timelineTitlesScroll->viewport()->height()));
        // Done after adjustFrame, because the ruler copies the width the canvas has just been
        // given.
        m_timelineHeader->resize(m_timelineView->width(), TimelineHeader::rulerHeight);
        refreshAll();
    }
    return QWidget::eventFilter(watched, event);
}

// Takes the position within a series of clicks. Four quick clicks give: play or pause, nothing,
// nothing, a message box. The first click acts at once and does not wait to see whether more
// follow.
void TimelineViewController::playButtonClicked(int clickCount)
{
    if (clickCount == 2 || clickCount == 3)
        return; // one series of rapid clicks toggles once
    if (clickCount >= 4) {
        Functions::runModalAlert(EasterEgg::randomInsanity(), { localized("Ok", "default ok button") },
            AlertStyle::informational);
        return;
    }
    if (m_document && m_document->mainVideo())
        m_document->mainVideo()->togglePlayPause();
}

void TimelineViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The initial scroll position, focus and load belong to the first showing; later ones keep the
    // place where the user left the canvas.
    if (m_firstLoad) {
        m_timelineViewScroll->horizontalScrollBar()->setValue(0);
        m_timelineViewScroll->verticalScrollBar()->setValue(0);
        m_timelineView->setFocus();
        m_firstLoad = false;
        updateTimeSpanAsync();
        reloadTimelineAsync();
    }
    updateIssuesButton();
}

void TimelineViewController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_loadingView->isVisible())
        m_loadingView->setGeometry(rect());
}

// --- the play head and the span

void TimelineViewController::setCurrentVideoTime(double seconds)
{
    const double t = std::isfinite(seconds) ? seconds : 0;
    m_timelineHeader->currentVideoTime = t < 0 ? 0 : std::min(m_timelineHeader->timelineTime, t);
    m_timelineHeader->updatePlayhead();
    m_timelineHeaderTime->setCurrentVideoTime(t);
    m_timelineView->setCurrentVideoTime(t);
    m_currentVideoTime = t;
}

void TimelineViewController::scrollToCurrentTime()
{
    m_timelineView->scrollToCurrentTime();
}

void TimelineViewController::setTimelineExtent(double timelineTime, double maxVideoTime)
{
    // The canvas and the ruler must get the same length, or times would fall at different places
    // in the two.
    m_timelineView->setTimelineTime(timelineTime);
    m_timelineHeader->timelineTime = timelineTime;
    m_timelineHeader->maxVideoTime = maxVideoTime;
    m_timelineNeedsRedraw = true;
    scheduleTimelineRedraw();
}

void TimelineViewController::setUnloadedTime(std::vector<std::optional<double>> lags)
{
    m_timelineHeader->unloadedTime = std::move(lags);
    m_timelineHeader->update();
}

// Posts the computation to the main thread, so that it runs after the work in progress has
// finished.
void TimelineViewController::updateTimeSpanAsync()
{
    QPointer<TimelineViewController> self(this);
    runOnMain([self] {
        if (self)
            self->updateTimeSpan();
    });
}

void TimelineViewController::updateTimeSpan()
{
    if (!m_document || !m_document->mainVideo())
        return;
    MainVideo* video = m_document->mainVideo();
    // A video whose length is not yet known may report a value that is not finite; it counts as 0
    // so that it cannot spread into widths and positions.
    const double videoLength = std::isfinite(video->maxVideoTime()) ? video->maxVideoTime() : 0;
    double span = videoLength;
    if (!video->recording()) {
        if (const auto& timeline = m_document->timeline()) {
            // Highlights may reach past the end of the video. With a video of 90 and a last
            // highlight ending at 120, the timeline is 120 long while the video's own end stays at
            // 90. During a recording the highlights are ignored and the video's length alone
            // counts.
            span = std::max(videoLength, timeline->latestHighlightEnd());
        } else {
            span = std::max(0.0, videoLength);
        }
    }
    setTimelineExtent(span, videoLength);
}

// The span comes first, so that the repaint already uses the new length.
void TimelineViewController::reloadTimeline()
{
    updateTimeSpan();
    refreshAll();
}

// Can be called repeatedly. If the timeline has already been destroyed, lock gives null and there
// is nothing to remove.
void TimelineViewController::stopObservingTimeline()
{
    if (const auto timeline = m_observedTimeline.lock())
        timeline->removeChangeObserver(m_timelineObserver);
    m_observedTimeline.reset();
}

void TimelineViewController::scheduleTimelineRedraw()
{
    QPointer<TimelineViewController> self(this);
    runOnMain([self] {
        if (self)
            self->redrawPass();
    });
}

void TimelineViewController::redrawPass()
{
    MainVideo* video = m_document ? m_document->mainVideo() : nullptr;
    // During a recording the flag is left set on purpose: the one-second timer picks it up, which
    // limits repainting to once a second while the length keeps growing.
    if ((video && video->recording()) || !m_timelineNeedsRedraw)
        return;
    m_timelineView->adjustFrame();
    m_timelineView->update();
    m_timelineHeader->update();
    m_timelineNeedsRedraw = false;
    // One more pass in case a change came in meanwhile. If none did, it finds the flag cleared and
    // returns, so the chain ends by itself.
    scheduleTimelineRedraw();
}

void TimelineViewController::refreshAll()
{
    // Widgets may be touched on the main thread alone, so a call from another thread posts itself
    // there and returns before the refresh has happened.
    if (!isMainThread()) {
        QPointer<TimelineViewController> self(this);
        runOnMain([self] {
            if (self)
                self->refreshAll();
        });
        return;
    }
    updateSearchButton();
    // Each paints once on the next turn, however often it is asked.
    m_timelineView->recheckPopover();
    m_timelineView->update();
    m_timelineTitles->update();
    m_timelineHeader->update();
    m_timelineHeaderTime->update();
}

void TimelineViewController::setZoomSliderValue(double zoom)
{
    // The zoom is already in effect when this is called. Without the blocker the slider would send
    // it back to the canvas, rounded to a slider step.
    const QSignalBlocker blocker(m_zoomSlider);
    m_zoomSlider->setValue(static_cast<int>(std::lround(float(zoom) * zoomSliderScale)));
    m_timelineView->adjustFrame();
    m_timelineHeader->resize(m_timelineView->width(), TimelineHeader::rulerHeight);
}

void TimelineViewController::switchMode(int segment)
{
    if (!m_document)
        return;
    m_document->setMode(segment == 1 ? TimelineMode::event : TimelineMode::highlight);
    m_timelineTitles->refresh();
}

// --- play button states

void TimelineViewController::showPlayButtonPlaying()
{
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    m_playButton->setToolTip(tooltip("Pause video"));
    // Turned on before the scroll, so playback starts with the play head in view and the canvas
    // following, even if the user had scrolled away before.
    m_timelineView->trackPlayhead = true;
    m_timelineView->scrollToPlayhead();
}

void TimelineViewController::showPlayButtonPaused()
{
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setToolTip(tooltip("Play video"));
    // The reverse order of starting: the last scroll still runs with the following state that
    // playback left behind, and after it the canvas stays where it is.
    m_timelineView->scrollToPlayhead();
    m_timelineView->trackPlayhead = false;
}

void TimelineViewController::showRecordButtonRecording()
{
    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPause));
    m_playButton->setToolTip(tooltip("Pause recording"));
    m_timelineView->trackPlayhead = true;
}

void TimelineViewController::showRecordButtonIdle()
{
    QPixmap dot(16, 16);
    dot.fill(Qt::transparent);
    {
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::red);
        painter.drawEllipse(QRectF(2, 2, 12, 12));
    }
    m_playButton->setIcon(QIcon(dot));
    m_playButton->setToolTip(tooltip("Start recording"));
}

// --- overlapping highlights

void TimelineViewController::updateIssuesButton()
{
    // The conditional yields a shared pointer of its own, null when there is no document, which
    // covers both missing cases with one test.
    const auto timeline = m_document ? m_document->timeline() : nullptr;
    m_timelineIssuesButton->setVisible(timeline && timeline->hasOverlappingHighlights());
}

void TimelineViewController::issuesButtonClicked()
{
    // Holding a reference of its own keeps the timeline alive while the alert runs its event loop,
    // during which the document could change.
    const auto timeline = m_document ? m_document->timeline() : nullptr;
    if (!timeline)
        return;
    const QString name = m_document->currentTimeline().value_or(localized("Timeline", "timeline name"));
    const int response = Functions::runModalAlert(
        localized("%@ has overlapping highlights. You can either merge them or split them.\n\nConsider creating a "
                  "backup before proceeding.",
            "alert message when the user has a timeline with overlapping highlights. arg = timeline name", name),
        { localized("Merge", "merge overlapping highlights button"),
            localized("Split", "split overlapping highlights button"),
            localized("Cancel", "default cancel button") },
        AlertStyle::informational);
    // The buttons answer in the order they were listed: first merges, second splits. Cancel
    // matches neither branch and leaves the highlights untouched.
    if (response == ModalResponse::firstButton) {
        timeline->mergeOverlapping();
        refreshAll();
    } else if (response == ModalResponse::secondButton) {
        timeline->splitOverlapping();
        refreshAll();
    }
    // Asks the timeline again instead of assuming success, so the button disappears only if no
    // overlap remains.
    updateIssuesButton();
}
// --- search and replace

void TimelineViewController::showSearchReplace()
{
    if (!m_document)
        return;
    // Deleted later and not at once, because the old panel may still be handling an event.
    // eventFilter compares with the new pointer from now on and ignores the old panel's resizes.
    if (m_searchReplacePanel)
        m_searchReplacePanel->deleteLater();
    // A popup: it closes when the analyst clicks elsewhere; the search goes on in the timeline.
    auto* panel = new TimelineSearchReplaceController(m_document, this);
    panel->setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    connect(
        panel, &TimelineSearchReplaceController::searchStateChanged, this, &TimelineViewController::updateSearchButton);
    // Once the timeline shows what was found, the first of it is moved out from under the panel.
    connect(panel, &TimelineSearchReplaceController::searchStateChanged, this, [this] {
        QTimer::singleShot(0, this, [this] { revealFirstFound(); });
    });
    m_searchReplacePanel = panel;
    // The size must be settled before the place is computed, because a panel above the button is
    // positioned by its height.
    panel->adjustSize();
    panel->move(searchPanelPlace(panel->size()));
    panel->installEventFilter(this);
    panel->show();
    panel->searchField()->setFocus();
    QTimer::singleShot(0, this, [this] { revealFirstFound(); });
}

// Returns the panel's top left corner in screen coordinates for a given size, so it can be asked
// about a size that the panel is only about to take.
QPoint TimelineViewController::searchPanelPlace(const QSize& size) const
{
    // On the button's side away from the rows where the screen has room for it, else on the other side.
    const QPoint below = m_searchReplaceButton->mapToGlobal(QPoint(0, m_searchReplaceButton->height()));
    // The panel's lower edge meets the button's upper edge: with the button at y 500 and a panel
    // 180 high, it starts at 320. As the panel grows, this value has to be computed again.
    const QPoint above(below.x(), m_searchReplaceButton->mapToGlobal(QPoint(0, 0)).y() - size.height());
    QWidget* rows = m_timelineViewScroll->viewport();
    // The middle of the rows decides where they lie relative to the button, so the preferred side
    // follows from the actual layout.
    const bool rowsBelow
        = rows->mapToGlobal(rows->rect().center()).y() > m_searchReplaceButton->mapToGlobal(QPoint(0, 0)).y();
    QScreen* screen = m_searchReplaceButton->screen();
    if (!screen)
        return rowsBelow ? above : below;
    const QRect area = screen->availableGeometry();
    const bool roomAbove = above.y() >= area.top();
    const bool roomBelow = below.y() + size.height() <= area.bottom() + 1;
    // The other side is taken only if the preferred one lacks room and the other has it. If
    // neither fits, the preferred side stays and the clamping below moves the panel onto the
    // screen.
    QPoint at = rowsBelow ? (roomAbove || !roomBelow ? above : below) : (roomBelow || !roomAbove ? below : above);
    // On a screen from 0 to 1919, a panel 400 wide may start at 1520 at most. The inner max keeps
    // the upper limit from falling below the lower one when the panel is larger than the screen,
    // which std::clamp does not allow; the panel then starts at the screen's edge.
    at.setX(std::clamp(at.x(), area.left(), std::max(area.left(), area.right() + 1 - size.width())));
    at.setY(std::clamp(at.y(), area.top(), std::max(area.top(), area.bottom() + 1 - size.height())));
    return at;
}

void TimelineViewController::revealFirstFound()
{
    const auto timeline = m_document ? m_document->timeline() : nullptr;
    if (!m_searchReplacePanel || !m_searchReplacePanel->isVisible() || !timeline || !timeline->searchReplace()
        || !timeline->searchReplace()->searching())
        return;
    // The earliest highlight shown, and the top of its row's band on the canvas (highlight mode: the marker row,
    // then each shown row with its open event rows).
    std::shared_ptr<Highlight> first;
    double bandTop = 0;
    double bandHeight = 0;
    double y = 0;
    // One visible marker is enough to reserve the marker row, and more of them do not make it
    // higher.
    for (const auto& marker : timeline->globalMarkers())
        if (marker->isVisible) {
            y = TimelineView::rowHeight;
            break;
        }
    for (const auto& row : timeline->rows()) {
        if (!row->isVisible)
            continue;
        // A closed row is one rowHeight high. An open one with visible events adds one for each
        // event name and timed event name: 2 and 1 of them make 4 times rowHeight.
        const double height = TimelineView::rowHeight
            * double(1 + (row->open && row->hasVisibleEvents() ? row->eventNames().size() + row->timedEventNames().size() : 0));
        // The strict comparison keeps the upper row when two highlights start at the same time.
        for (const auto& highlight : row->highlights())
            if (highlight->isVisible && (!first || highlight->start() < first->start())) {
                first = highlight;
                bandTop = y;
                bandHeight = height;
            }
        y += height;
    }
    if (!first)
        return;
    if (m_document->mode() != TimelineMode::highlight) {
        bandTop = 0;
        bandHeight = m_timelineView->height();
    }
    QWidget* viewport = m_timelineViewScroll->viewport();
    QScrollBar* across = m_timelineViewScroll->horizontalScrollBar();
    QScrollBar* down = m_timelineViewScroll->verticalScrollBar();
    const auto band = [&] {
        const QPoint origin = viewport->mapToGlobal(QPoint(-across->value(), -down->value()));
        return QRect(QPoint(origin.x() + int(std::floor(m_timelineView->xForTime(first->start()))),
                         origin.y() + int(std::floor(bandTop))),
            QPoint(origin.x() + int(std::ceil(m_timelineView->xForTime(first->end()))),
                origin.y() + int(std::ceil(bandTop + bandHeight)) - 1));
    };
    const QRect panel = m_searchReplacePanel->frameGeometry();
    if (true || !panel.intersects(band()))
        return;
    // Along the button first: the panel may open to its right or to its left, as long as it touches it.
    const QRect button(m_searchReplaceButton->mapToGlobal(QPoint(0, 0)), m_searchReplaceButton->size());
    const QRect area = m_searchReplaceButton->screen() ? m_searchReplaceButton->screen()->availableGeometry() : QRect();
    for (const int left : { button.left(), button.right() + 1 - panel.width() }) {
        const QRect moved(QPoint(left, panel.top()), panel.size());
        if (area.contains(moved) && !moved.intersects(band())) {
            m_searchReplacePanel->move(moved.topLeft());
            return;
        }
    }
    // Then the canvas: the band above the panel, else the highlight's start right of it; the play head no longer
    // pulls the canvas back.
    constexpr int margin = 12;
    m_timelineView->trackPlayhead = false;
    if (panel.top() > viewport->mapToGlobal(QPoint(0, 0)).y())
        down->setValue(down->value() + (band().bottom() - (panel.top() - margin)));
    if (panel.intersects(band()))
        across->setValue(across->value() + (band().left() - (panel.right() + margin)));
}

void TimelineViewController::updateSearchButton()
{
    const auto timeline = m_document ? m_document->timeline() : nullptr;
    const bool searching = timeline && timeline->searchReplace() && timeline->searchReplace()->searching();
    // The state last drawn is stored on the button as a dynamic property, and an invalid value
    // means that nothing has been drawn for the present palette. refreshAll comes through here
    // often, so the icon is built only when the state differs.
    if (m_searchReplaceButton->property("searching").isValid()
        && m_searchReplaceButton->property("searching").toBool() == searching)
        return;
    m_searchReplaceButton->setProperty("searching", searching);
    m_searchReplaceButton->setIcon(
        TimelineSearchReplaceController::searchIcon(searching, palette().color(QPalette::ButtonText)));
}

void TimelineViewController::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The search picture is drawn in the skin's text colour: another skin draws it again.
    if (event->type() == QEvent::PaletteChange && m_searchReplaceButton) {
        // Setting an invalid value removes the stored state. Otherwise updateSearchButton would
        // see the same search state and keep the icon in the old colour.
        m_searchReplaceButton->setProperty("searching", QVariant());
        updateSearchButton();
    }
}

void TimelineViewController::documentWillClose()
{
    // Comes first, so that letting go of the model below cannot trigger another reload of it.
    stopObservingTimeline();
    m_timelineView->releaseModel();
    m_timelineTitles->detach();
    // Done here as well as in the destructor because the pane can outlive the closing of its
    // document.
    if (m_document && m_document->timelinePane() == this)
        m_document->setTimelinePane(nullptr);
}
