#pragma once

#include "platform/NotificationCenter.h"
#include "project/ProjectDocument.h"
#include "timeline/ui/TimelineSearchReplaceController.h"
#include "video/TimelinePane.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QScrollArea;
class QSlider;
class QTimer;
class QToolButton;
class Timeline;
class TimelineHeader;
class TimelineHeaderTime;
class TimelineTabControl;
class TimelineTitles;
class TimelineView;

// The timeline pane of a project window: the canvas, the row titles, the ruler and the time display in scroll
// areas that keep in step, and the pane's controls (zoom, highlight/event mode, play, issues, search). The rest
// of the system reaches the timeline display through it: the transport state hands it every play-head time, the
// project asks it to recompute the time span and to redraw. Main thread only; requests from elsewhere are queued.
class TimelineViewController : public QWidget, public TimelinePane {
    Q_OBJECT
public:
    // Slider positions per unit of zoom.
    static constexpr int zoomSliderScale = 100;

    explicit TimelineViewController(ProjectDocument* document, QWidget* parent = nullptr);
    ~TimelineViewController() override;

    ProjectDocument* document() const { return m_document.data(); }

    TimelineView* timelineView() const { return m_timelineView; }
    TimelineTitles* timelineTitles() const { return m_timelineTitles; }
    TimelineHeader* timelineHeader() const { return m_timelineHeader; }
    TimelineHeaderTime* timelineHeaderTime() const { return m_timelineHeaderTime; }
    QScrollArea* timelineViewScroll() const { return m_timelineViewScroll; }
    QScrollArea* timelineTitlesScroll() const { return m_timelineTitlesScroll; }
    QScrollArea* timelineHeaderScroll() const { return m_timelineHeaderScroll; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QToolButton* playButton() const { return m_playButton; }
    QToolButton* timelineIssuesButton() const { return m_timelineIssuesButton; }
    QToolButton* searchReplaceButton() const { return m_searchReplaceButton; }
    QToolButton* displayHighlightsButton() const { return m_displayHighlightsButton; }
    QToolButton* simpleReportButton() const { return m_simpleReportButton; }
    TimelineTabControl* timelineTabControl() const { return m_timelineTabControl; }
    // The search-and-replace panel while it is open, else null.
    TimelineSearchReplaceController* searchReplacePanel() const { return m_searchReplacePanel.data(); }
    QWidget* loadingView() const { return m_loadingView; }

    double currentVideoTime() const { return m_currentVideoTime; }
    bool timelineNeedsRedraw() const { return m_timelineNeedsRedraw; }

    // --- TimelinePane
    void setCurrentVideoTime(double seconds) override;
    void scrollToCurrentTime() override;
    void showPlayButtonPlaying() override;
    void showPlayButtonPaused() override;
    void showRecordButtonRecording() override;
    void showRecordButtonIdle() override;
    void setTimelineExtent(double timelineTime, double maxVideoTime) override;
    void setUnloadedTime(std::vector<std::optional<double>> lags) override;

    // Recomputes the time span on the main queue: the video length while recording, else the larger of it and
    // the latest highlight end.
    void updateTimeSpanAsync();
    // Shows the model again at once: the time span, then canvas, titles and ruler on their next paint.
    void reloadTimeline();
    // One redraw pass of canvas and ruler on the main queue, skipped while recording or when nothing is due.
    void scheduleTimelineRedraw();
    void refreshAll();
    void updateIssuesButton();
    // Rebuilds the timeline tabs on the main queue.
    void reloadTimelineAsync();
    // Opens the search-and-replace panel under the search button, in place of one still open.
    void showSearchReplace();
    // The search button's picture follows the timeline's search: tinted while one is active.
    void updateSearchButton();
    // Where the search panel of `size` opens, in global coordinates.
    QPoint searchPanelPlace(const QSize& size) const;
    // Scrolls the first found highlight out from under the open search panel.
    void revealFirstFound();
    void setZoomSliderValue(double zoom);
    // The mode switch: event mode for segment 1, highlight mode otherwise.
    void switchMode(int segment);
    // The project is closing: the views let go of its model objects.
    void documentWillClose();

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectScrolling();
    void playButtonClicked(int clickCount);
    void issuesButtonClicked();
    void redrawPass();
    void manualScroll();
    void updateTimeSpan();
    void stopObservingTimeline();

    QPointer<ProjectDocument> m_document;
    TimelineView* m_timelineView = nullptr;
    TimelineTitles* m_timelineTitles = nullptr;
    TimelineHeader* m_timelineHeader = nullptr;
    TimelineHeaderTime* m_timelineHeaderTime = nullptr;
    QScrollArea* m_timelineViewScroll = nullptr;
    QScrollArea* m_timelineTitlesScroll = nullptr;
    QScrollArea* m_timelineHeaderScroll = nullptr;
    // Below the titles, as high as the canvas's horizontal scroll bar: both viewports end at one height, so that
    // scrolled to the end the titles lie beside their rows.
    QWidget* m_titlesCorner = nullptr;
    // Likewise beside the ruler, as wide as the canvas's vertical scroll bar: the ruler's scale is the canvas's.
    QWidget* m_rulerCorner = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QToolButton* m_highlightModeButton = nullptr;
    QToolButton* m_eventModeButton = nullptr;
    QToolButton* m_playButton = nullptr;
    QToolButton* m_displayHighlightsButton = nullptr;
    QToolButton* m_simpleReportButton = nullptr;
    QToolButton* m_timelineIssuesButton = nullptr;
    QToolButton* m_searchReplaceButton = nullptr;
    TimelineTabControl* m_timelineTabControl = nullptr;
    QPointer<TimelineSearchReplaceController> m_searchReplacePanel;
    QWidget* m_loadingView = nullptr;
    QProgressBar* m_loadingProgress = nullptr;
    QTimer* m_refreshTimelineTimer = nullptr;
    QTimer* m_playClickSeries = nullptr;
    int m_playClicks = 0;

    double m_currentVideoTime = 0;
    bool m_timelineNeedsRedraw = false;
    bool m_firstLoad = true;
    bool m_syncingScroll = false;
    std::vector<ObserverToken> m_observers;
    std::weak_ptr<Timeline> m_observedTimeline;
    int m_timelineObserver = 0;
    bool m_reloadPending = false;
};
