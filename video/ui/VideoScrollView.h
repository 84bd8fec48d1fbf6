#pragma once

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>

class QWheelEvent;

// The magnifiable scroll view around a player. The content fills the view at magnification 1 and grows with the
// magnification; the visible part scrolls. Alt (Option) with the wheel zooms around the pointer, Meta (Control)
// with the wheel, and the wheel at actual size, go to the player beneath; otherwise the wheel scrolls.
class VideoScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double wheelZoomFactor = 0.1;
    static constexpr double menuZoomStep = 0.5;
    // One notch of a wheel without a pixel delta counts as this many points of delta.
    static constexpr double pointsPerNotch = 5;

    explicit VideoScrollView(QWidget* parent = nullptr);

    // The content, which the view resizes to its own size times the magnification.
    QWidget* documentView() const { return m_documentView; }
    void setDocumentView(QWidget* view);
    // The view that gets the wheel events the scroll view does not use.
    void setMainVideoPlayer(QWidget* player) { m_mainVideoPlayer = player; }
    QWidget* mainVideoPlayer() const { return m_mainVideoPlayer; }

    double magnification() const { return m_magnification; }
    double minMagnification() const { return m_minMagnification; }
    double maxMagnification() const { return m_maxMagnification; }
    void setMagnificationRange(double minimum, double maximum);
    // Bounded by the range; the content point `anchor` (unmagnified content coordinates) stays where it is on
    // screen.
    void setMagnification(double magnification, const QPointF& anchor);
    // The zoom menu items: tag -1 out, 1 in (around the middle), anything else actual size.
    void zoomVideoMenuItemClicked(int tag);
    // Option and the wheel: the magnification plus the delta × 0.1 around the pointer.
    void zoomByWheel(QWheelEvent* event);

    // The visible part of the content, in magnified content coordinates.
    QRectF visibleRect() const;
    QSizeF contentSize() const;
    // Scrolls so that the visible part starts at `origin` (magnified content coordinates), kept inside.
    void scrollTo(const QPointF& origin);
    // The unmagnified content point shown at `viewportPoint`.
    QPointF contentPointAt(const QPointF& viewportPoint) const;
    // Takes `other`'s magnification and scrolls to the same relative position of the content.
    void followZoomOf(const VideoScrollView& other);

signals:
    void magnificationChanged(double magnification);
    // The visible part of the content moved or changed size.
    void boundsChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateScrollRanges();
    void placeDocumentView();
    void watchWheel(QObject* object);

    QPointer<QWidget> m_documentView;
    QPointer<QWidget> m_mainVideoPlayer;
    double m_magnification = 1;
    double m_minMagnification = 1;
    double m_maxMagnification = 8;
    bool m_forwardingWheel = false;
};
