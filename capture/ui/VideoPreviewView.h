#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AngleLayout;
class SampleBufferPreviewView;

// The live pictures of one capture preview: a single picture filling the view, or one picture per position of an
// angle layout, placed and sized as the layout places its angles. Placed in a container, it keeps the largest
// rectangle of its aspect ratio (height / width) centred there. Main thread only.
class VideoPreviewView : public QWidget {
    Q_OBJECT
public:
    VideoPreviewView(std::shared_ptr<AngleLayout> layout, QWidget* parent = nullptr);
    ~VideoPreviewView() override;

    const std::shared_ptr<AngleLayout>& angleLayout() const { return m_angleLayout; }
    // In the layout's position order (one without a layout).
    const std::vector<SampleBufferPreviewView*>& views() const { return m_views; }
    std::optional<double> aspectRatio() const { return m_aspectRatio; }

    // Moves the view into `container`, centred at `ratio`; a ratio that is not finite places nothing.
    void applyConstraints(QWidget* container, double ratio);
    void updateAspectConstraint(double ratio);
    void flushAll();
    // As a new view: the pictures dropped and counted afresh with their clocks at zero, no border.
    void startAfresh();
    // A frame drawn over the pictures; a width of 0 draws none.
    void setBorder(const QColor& color, double width);
    QColor borderColor() const { return m_borderColor; }
    double borderWidth() const { return m_borderWidth; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutInContainer();
    void layoutPreviews();

    std::shared_ptr<AngleLayout> m_angleLayout;
    std::vector<SampleBufferPreviewView*> m_views;
    QPointer<QWidget> m_container;
    QWidget* m_border = nullptr;
    QColor m_borderColor;
    double m_borderWidth = 0;
    std::optional<double> m_aspectRatio;
};
