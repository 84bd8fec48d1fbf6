#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>

// A horizontal bar with two knobs that selects a part of a value range. The selection is kept as fractions of the
// bar (0 left, 1 right); owners convert with `valueOf` and `fractionOf`. The knob last pressed or dragged stays
// the dragged one after the mouse is let go and is drawn as the active one. A disabled slider ignores the mouse and
// draws its selection dimmed.
class RangeSlider : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double start READ start NOTIFY startChanged)
    Q_PROPERTY(double end READ end NOTIFY endChanged)
    Q_PROPERTY(double length READ length NOTIFY lengthChanged)
public:
    struct SelectionRange {
        double start = 0;
        double end = 1;
        bool operator==(const SelectionRange&) const = default;
    };
    enum class DraggedSlider { start = 0, end = 1 };
    enum class KnobStyle { square = 0, circular = 1 };
    enum class ColorStyle { yellow = 0, aqua = 1, system = 2 };
    struct GradientColors {
        QColor from;
        QColor to;
    };

    explicit RangeSlider(QWidget* parent = nullptr);

    // While false, `onControlChanged` is not called: the owner sets the range without hearing it back.
    bool controlChangedEnabled = true;
    // Called when the selection's start or end changed, and when a press on a knob makes it the dragged one.
    std::function<void(RangeSlider&)> onControlChanged;
    bool snapsToIntegers = false;
    // A press off the knobs moves the nearer knob there.
    bool allowClicksOnBarToMoveSliders = true;
    ColorStyle colorStyle = ColorStyle::system;
    KnobStyle knobStyle = KnobStyle::square;
    std::optional<DraggedSlider> currentSliderDragging;

    double minValue() const { return m_minValue; }
    double maxValue() const { return m_maxValue; }
    void setMinValue(double value);
    void setMaxValue(double value);
    SelectionRange selection() const { return m_selection; }
    // Announces the keys that change, then calls the owner when start or end changed.
    void setSelection(SelectionRange selection);

    double start() const { return m_selection.start; }
    double end() const { return m_selection.end; }
    double length() const { return m_selection.end - m_selection.start; }
    double valueOf(double fraction) const { return m_minValue + (m_maxValue - m_minValue) * fraction; }
    double fractionOf(double value) const { return (value - m_minValue) / (m_maxValue - m_minValue); }

    QRectF startKnobFrame() const;
    QRectF endKnobFrame() const;
    QRectF barFrame() const;
    QRectF fillFrame() const;
    // Moves the dragged knob to the point's fraction of the width; a knob pushed past the other takes it along.
    void moveDraggedKnob(QPointF point);
    QColor barFillStrokeColor() const;
    // From the colour style, dimmed while disabled.
    GradientColors makeBarFillGradient() const;

    QSize sizeHint() const override { return { 200, 20 }; }

signals:
    void startChanged();
    void endChanged();
    void lengthChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double knobWidth() const;
    double knobHalfWidth() const;
    QRectF knobFrame(double x) const;
    double barHeight() const;
    double barY() const;
    void makeDragged(DraggedSlider knob);

    double m_minValue = 0;
    double m_maxValue = 1;
    SelectionRange m_selection;
    // Built on the first draw that needs it, then kept.
    std::optional<GradientColors> m_barFillGradient;
};
