#pragma once

#include <QImage>
#include <QWidget>

// Shows the last picture handed to it at once, filling its bounds with the picture's aspect kept (on black, or
// on nothing when transparent). flush drops pictures not yet shown, of which there are none here: the shown one
// stays until another comes or it is removed.
class SampleBufferDisplayLayer : public QWidget {
    Q_OBJECT
public:
    explicit SampleBufferDisplayLayer(QWidget* parent = nullptr);

    bool isReadyForMoreMediaData() const { return true; }
    void enqueue(const QImage& image);
    void flush() { }
    void flushAndRemoveImage();
    const QImage& image() const { return m_image; }
    int enqueuedCount() const { return m_enqueued; }

    void setBlackBackground(bool black) { m_blackBackground = black; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    int m_enqueued = 0;
    bool m_blackBackground = true;
};
