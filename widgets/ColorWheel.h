#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QWidget>

#include <optional>

// A hue-saturation disc with a marker: hue runs counter-clockwise from the right, saturation outwards from the
// centre; the disc is painted at one brightness (`value`). It fills the largest square centred in the widget.
// The disc is rendered once per size, brightness and background; the widget's picture (disc, margins and marker)
// is kept composed, so a paint only copies from it, and a marker move recomposes and repaints only the marker's old
// and new places, so dragging the marker stays cheap. A press or drag on the disc moves the marker and reports the
// opaque colour under it. Main thread.
class ColorWheel : public QWidget {
    Q_OBJECT
public:
    explicit ColorWheel(QWidget* parent = nullptr);

    // Brightness of the painted disc, 0 (black) to 1.
    double value() const { return m_value; }
    void setValue(double value);

    // The colour whose hue and saturation the marker shows; none clears the marker on the next update.
    const std::optional<QColor>& color() const { return m_color; }
    void setColor(const std::optional<QColor>& color) { m_color = color; }
    // Moves the marker to the colour's place on the disc (brightness ignored), or clears it without a colour.
    void updatePositionFromColor();
    const std::optional<QPointF>& currentPosition() const { return m_currentPosition; }

    // The disc's square in widget coordinates.
    QRectF discRect() const;
    // Where a colour's hue and saturation lie on the disc; none for an invalid colour.
    std::optional<QPointF> positionForColor(const QColor& color) const;
    // The opaque colour painted at a point (the disc's brightness included) and the marker moved there; none
    // outside the disc, where the marker stays.
    std::optional<QColor> colorAtPoint(const QPointF& point);

    // The cached disc as painted (device pixels); rendered when missing.
    const QImage& disc() { return disc(devicePixelRatioF()); }
    // Paints disc and marker where they meet `exposed` (widget coordinates; the whole widget when empty); the
    // paint event's body.
    void paint(QPainter& painter, const QRect& exposed = QRect());
    // The widget pixels the marker covers at a place; a move of the marker repaints only its old and new ones.
    QRect markerRect(const QPointF& position) const;

    QSize sizeHint() const override { return QSize(200, 200); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }

signals:
    // A press or drag on the disc picked this opaque colour.
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void pick(const QPointF& point);
    void moveMarker(const std::optional<QPointF>& position);
    void renderDisc(double ratio);
    const QImage& disc(double ratio);
    const QImage& markerImage(double ratio);
    // The widget's picture brought up to date with disc and marker; rebuilt whole only when the disc changed.
    const QImage& frame();
    // Margins and disc, without the marker, where they meet `area` (widget coordinates).
    void paintBase(QPainter& painter, const QRect& area, const QImage& disc);

    double m_value = 1;
    std::optional<QColor> m_color;
    std::optional<QPointF> m_currentPosition;
    QImage m_disc;
    QImage m_marker;
    QImage m_frame;
    // What the picture shows: the disc it was composed from and the marker's place in it.
    qint64 m_frameDiscKey = 0;
    std::optional<QPointF> m_framePosition;
    // What the cache was rendered for.
    QSize m_discSize;
    double m_discValue = -1;
    QRgb m_discBackground = 0;
};
