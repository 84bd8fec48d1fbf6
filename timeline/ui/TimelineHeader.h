#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

class ProjectDocument;
class TimelineViewController;

// The time ruler above the timeline canvas: ticks and time labels, the part beyond the video, the report range
// with its two draggable markers, the capture lag of each camera, and its own play head. Pressing and dragging
// scrubs the main video. It shares the canvas's horizontal scale. Main thread only.
class TimelineHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int rulerHeight = 32;

    explicit TimelineHeader(QWidget* parent = nullptr);

    void setViewController(TimelineViewController* controller) { m_viewController = controller; }
    ProjectDocument* document() const;

    double timelineTime = 0;
    double maxVideoTime = 0;
    // The play-head time, kept within 0 and the span by the pane.
    double currentVideoTime = 0;
    // One entry per camera: seconds by which its written file lags behind the capture; nothing while unknown.
    std::vector<std::optional<double>> unloadedTime;

    double xForTime(double time) const;
    // The seconds between labels and between ticks for a span drawn over a width.
    static double labelStep(double span, double width);
    static double tickStep(double span, double width);

    void updatePlayhead();
    // Redraws after the current event.
    void refresh();
    bool isRecording() const;
    bool isCaptureMode() const;
    bool movesReportStart() const { return m_moveReportStart; }
    bool movesReportEnd() const { return m_moveReportEnd; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    double zoom() const;
    double rulerWidth() const;
    bool showsReport() const;
    void drawRuler(QPainter& painter);
    void press(QMouseEvent* event, int clickCount);
    void scrubTo(double x);

    QPointer<TimelineViewController> m_viewController;
    bool m_moveReportStart = false;
    bool m_moveReportEnd = false;
    bool m_scrubbing = false;
    double m_playheadX = 0;
};
