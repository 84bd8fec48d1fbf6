#pragma once

#include <QImage>
#include <QWidget>

#include <vector>

class OverlayTextField;
class VideoScrollView;

// The content of the presentation screen: the picture in a magnifiable scroll view (video frames with the
// drawings' picture over them, a still image or a title slide, each fitted on black) and three caption fields
// over it. Nothing here decodes: it shows the pictures it is handed, the moving picture brought to its shown size
// by a PresentationFrameScaler. Main thread only.
class PresentationModeViewController : public QWidget {
    Q_OBJECT
public:
    explicit PresentationModeViewController(QWidget* parent = nullptr);
    ~PresentationModeViewController() override;

    VideoScrollView* mainScrollView() const { return m_mainScrollView; }
    // overlay1, overlay2, overlay3, in this order.
    const std::vector<OverlayTextField*>& overlays() const { return m_overlays; }

    // The moving picture; a still image or a title slide replaces it until the next frame.
    void showFrame(const QImage& frame);
    // The drawings over the moving picture; a null image removes them.
    void showOverlay(const QImage& overlay);
    void showStillImage(const QImage& image);
    // In the largest 16:9 rectangle of the screen.
    void showTitleSlide(const QImage& slide);
    void blank();

    // What the screen shows now.
    enum class Content { nothing, video, stillImage, titleSlide };
    Content content() const;
    const QImage& frame() const;
    const QImage& overlay() const;
    // Frames shown since the window was made.
    int frameCount() const;
    // Paints of the moving picture that copied a picture painted off the main thread at its shown size (the others
    // scaled the frame themselves: before the copy was ready, or just after a zoom or a scroll).
    int scaledPaintCount() const;
    // Places the captions down the top left, the shown ones first.
    void placeOverlays();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Picture;

    VideoScrollView* m_mainScrollView = nullptr;
    Picture* m_picture = nullptr;
    std::vector<OverlayTextField*> m_overlays;
};
