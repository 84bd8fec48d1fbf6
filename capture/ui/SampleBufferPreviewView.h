#pragma once

#include <QImage>
#include <QWidget>

#include <functional>

struct CaptureVideoSample;

// A live picture: shows the newest frame handed to it, filling the view at the frame's aspect ratio (cropping
// what does not fit) on black. It keeps a clock of its own that runs with the host clock from zero; a frame whose
// time lies more than a second from that clock moves the clock to the frame's time, logs the jump and drops
// the frame shown so far. Main thread only.
class SampleBufferPreviewView : public QWidget {
    Q_OBJECT
public:
    static constexpr double maximumClockDistance = 1.0;

    explicit SampleBufferPreviewView(QWidget* parent = nullptr);

    void enqueue(const CaptureVideoSample& sample);
    // Drops the frame shown.
    void flush();
    // As a new view, for another source: no frame, none counted, the clock at zero.
    void startAfresh();

    const QImage& currentImage() const { return m_image; }
    // Frames handed to the view so far.
    int framesShown() const { return m_framesShown; }
    // Seconds of the preview clock now.
    double clockTime() const;
    // How often the clock was moved to a frame's time.
    int clockResyncs() const { return m_clockResyncs; }
    // Seconds of the host clock (the steady clock the capture stamps frames with); tests set their own.
    void setHostClock(std::function<double()> clock);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setClockTime(double seconds);

    QImage m_image;
    std::function<double()> m_hostClock;
    double m_clockAnchor = 0;
    double m_hostAnchor = 0;
    int m_clockResyncs = 0;
    int m_framesShown = 0;
};
