#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include <memory>

class DrawingTool;
class DrawingToolDelegate;

// The overlay over a video that shows a drawing tool's layer tree inside the rectangle the video takes in the
// view (the layout's render size fitted into the view, aspect kept). Mouse editing comes with the drawing overlay;
// this view only shows and places. Main thread only.
class DrawingView : public QWidget {
    Q_OBJECT
public:
    explicit DrawingView(QWidget* parent = nullptr);
    ~DrawingView() override;

    const std::shared_ptr<DrawingTool>& drawingTool() const { return m_drawingTool; }
    bool isTracking() const;

    // The render size of the shown layout; empty when unknown (then the whole view is the video).
    QSizeF videoSize() const { return m_videoSize; }
    void setVideoSize(const QSizeF& size) { m_videoSize = size; }
    // The size of one angle's cell in the shown layout.
    QSizeF angleSize() const { return m_angleSize; }
    void setAngleSize(const QSizeF& size) { m_angleSize = size; }

    QRectF videoRect() const { return m_videoRect; }
    // Places the tool's canvas on the video's rectangle inside the view.
    void updateVideoRect();
    void updateVideoRectAsync();

    // The view whose drawings the tool shows becomes the tool's delegate (weakly); none clears it.
    void setSubVideoView(const std::shared_ptr<DrawingToolDelegate>& view);
    // When the clean-on-play setting is on: the drawings that are not animated leave as playback starts.
    void applyCleanOnPlay();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<DrawingTool> m_drawingTool;
    QSizeF m_videoSize;
    QSizeF m_angleSize;
    QRectF m_videoRect;
};
