#pragma once

// The pacing of an animation: a cubic Bézier from (0, 0) to (1, 1) through two control points, as the named
// curves of the layer tree's animations use them.
class LayerTimingFunction {
public:
    enum class Name { linear, easeIn, easeOut, easeInEaseOut, standard };

    LayerTimingFunction() = default;
    explicit LayerTimingFunction(Name name);
    LayerTimingFunction(double x1, double y1, double x2, double y2);

    // The paced fraction of an input fraction from 0 to 1 (clamped).
    double value(double fraction) const;
    bool isLinear() const { return m_x1 == m_y1 && m_x2 == m_y2; }

private:
    double m_x1 = 0;
    double m_y1 = 0;
    double m_x2 = 1;
    double m_y2 = 1;
};
