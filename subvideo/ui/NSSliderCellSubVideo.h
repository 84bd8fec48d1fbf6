#pragma once

#include <QRectF>
#include <QSlider>

#include <utility>
#include <vector>

// The position slider of a sub-video window, in milliseconds: a thin bar centred in the control with a narrow
// rounded knob, tick marks just above the bar at the entries' starts, the still frames' stretches over the bar,
// and small arrows where animated drawings start (above, green) and end (below, red). Stretches and arrows are
// fractions of the bar's width.
class NSSliderCellSubVideo : public QSlider {
    Q_OBJECT
public:
    explicit NSSliderCellSubVideo(QWidget* parent = nullptr);

    static constexpr double knobWidth = 3;
    static constexpr double knobHeight = 16;
    static constexpr double barHeight = 3;
    static constexpr double tickWidth = 3;
    static constexpr double tickHeight = 6;
    static constexpr double markerSize = 18;
    // More ticks than this would be a solid band: none are drawn.
    static constexpr int maximumTickMarks = 300;

    // Seconds.
    const std::vector<double>& tickMarks() const { return m_tickMarks; }
    void setTickMarks(std::vector<double> seconds);
    // The tick's seconds, 0 for an index past the end.
    double tickMarkValue(size_t index) const;
    const std::vector<std::pair<double, double>>& stillFrames() const { return m_stillFrames; }
    void setStillFrames(std::vector<std::pair<double, double>> fractions);
    const std::vector<double>& animatedDrawingStart() const { return m_animatedDrawingStart; }
    const std::vector<double>& animatedDrawingEnd() const { return m_animatedDrawingEnd; }
    void setAnimatedDrawingMarks(std::vector<double> starts, std::vector<double> ends);

    QRectF barRect() const;
    QRectF knobRect() const;
    // Empty for an index past the end or a slider without length.
    QRectF tickRect(size_t index) const;
    QRectF stillFrameRect(const std::pair<double, double>& fraction) const;
    // The 18-point box of a drawing's start or end arrow.
    QRectF markerRect(double fraction, bool start) const;
    // The value whose knob centre is at `x`, within the range.
    int valueAt(double x) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    // A press anywhere on the track puts the knob there (and the position follows), then drags it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::vector<double> m_tickMarks;
    std::vector<std::pair<double, double>> m_stillFrames;
    std::vector<double> m_animatedDrawingStart;
    std::vector<double> m_animatedDrawingEnd;
};
