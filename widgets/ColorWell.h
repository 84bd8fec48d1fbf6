#pragma once

#include <QColor>
#include <QPushButton>

// A button that shows a colour and lets the user pick another one.
class ColorWell : public QPushButton {
    Q_OBJECT
public:
    explicit ColorWell(const QColor& color = Qt::black, QWidget* parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);

signals:
    void colorChanged(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void chooseColor();

    QColor m_color;
};
