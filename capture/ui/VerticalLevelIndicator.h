#pragma once

#include <QWidget>

// A level meter standing upright, filled from the bottom: green up to the warning value, yellow up to the
// critical value, red above. Values outside the range draw as empty or full. `initialX` is the distance from the
// right edge of the container at which its owner keeps it.
class VerticalLevelIndicator : public QWidget {
    Q_OBJECT
public:
    explicit VerticalLevelIndicator(QWidget* parent = nullptr);

    double initialX = 0;

    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    double warningValue() const { return m_warningValue; }
    double criticalValue() const { return m_criticalValue; }
    double value() const { return m_value; }
    void setRange(double minimum, double maximum);
    void setWarningValue(double value);
    void setCriticalValue(double value);
    void setValue(double value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_minValue = 0;
    double m_maxValue = 1;
    double m_warningValue = 1;
    double m_criticalValue = 1;
    double m_value = 0;
};
