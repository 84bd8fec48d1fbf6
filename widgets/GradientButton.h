#pragma once

#include <QColor>
#include <QPushButton>

// A push button drawn over a two-colour gradient with rounded corners; pressed, the gradient turns by 45 degrees.
// Changing a colour or the angle shows at the next redraw.
class GradientButton : public QPushButton {
    Q_OBJECT
    Q_PROPERTY(QColor gradientInitialColor MEMBER gradientInitialColor)
    Q_PROPERTY(QColor gradientFinalColor MEMBER gradientFinalColor)
    Q_PROPERTY(double gradientAngle MEMBER gradientAngle)
public:
    explicit GradientButton(QWidget* parent = nullptr);
    explicit GradientButton(const QString& text, QWidget* parent = nullptr);

    static constexpr double cornerRadius = 5;

    QColor gradientInitialColor = Qt::white;
    QColor gradientFinalColor = Qt::black;
    // Degrees, counter-clockwise from the x axis with y up: 270 runs from the top down.
    double gradientAngle = 270;

    // The angle the gradient is drawn at now.
    double drawnAngle() const { return isDown() ? gradientAngle + 45 : gradientAngle; }

protected:
    void paintEvent(QPaintEvent* event) override;
};
