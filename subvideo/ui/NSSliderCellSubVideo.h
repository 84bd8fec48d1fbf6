#pragma once

#include <QSlider>

#include <utility>
#include <vector>

// The position slider of a sub-video window, in milliseconds: tick marks at the starts of the entries, and over
// the groove the spans of still frames and of animated drawings, all in fractions of the slider's length.
class NSSliderCellSubVideo : public QSlider {
    Q_OBJECT
public:
    explicit NSSliderCellSubVideo(QWidget* parent = nullptr);

    // Seconds.
    const std::vector<double>& tickMarks() const { return m_tickMarks; }
    void setTickMarks(std::vector<double> seconds);
    const std::vector<std::pair<double, double>>& stillFrames() const { return m_stillFrames; }
    void setStillFrames(std::vector<std::pair<double, double>> fractions);
    const std::vector<double>& animatedDrawingStart() const { return m_animatedDrawingStart; }
    const std::vector<double>& animatedDrawingEnd() const { return m_animatedDrawingEnd; }
    void setAnimatedDrawingMarks(std::vector<double> starts, std::vector<double> ends);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<double> m_tickMarks;
    std::vector<std::pair<double, double>> m_stillFrames;
    std::vector<double> m_animatedDrawingStart;
    std::vector<double> m_animatedDrawingEnd;
};
