#pragma once

#include <QPointer>
#include <QWidget>

class TimelineViewController;

// The play-head time as text, at the top left of the timeline pane. Main thread only.
class TimelineHeaderTime : public QWidget {
    Q_OBJECT
public:
    explicit TimelineHeaderTime(QWidget* parent = nullptr);

    void setViewController(TimelineViewController* controller) { m_viewController = controller; }
    double currentVideoTime() const { return m_currentVideoTime; }
    // Stores the time as it is and redraws after the current event.
    void setCurrentVideoTime(double seconds);
    void redrawLater();
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<TimelineViewController> m_viewController;
    double m_currentVideoTime = 0;
};
