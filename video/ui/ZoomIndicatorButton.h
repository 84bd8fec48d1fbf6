#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QToolButton>

class VideoScrollView;

// Shows the magnification of a video scroll view over the video ("2.5x"), hidden at 1x or less; "--" while
// detached.
class ZoomIndicatorButton : public QToolButton {
    Q_OBJECT
public:
    explicit ZoomIndicatorButton(QWidget* parent = nullptr);
    ~ZoomIndicatorButton() override;

    VideoScrollView* scrollView() const { return m_scrollView; }
    // Observes the view's magnification, shown at once; replaces an earlier observation.
    void attach(VideoScrollView* scrollView);
    void magnificationDidChange(double magnification);
    // Stops observing, forgets the scroll view and shows "--".
    void reset();

private:
    QPointer<VideoScrollView> m_scrollView;
    QMetaObject::Connection m_scrollViewZoomObserver;
};
