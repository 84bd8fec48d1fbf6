/*
 * Drives a slider with two knobs through synthetic mouse events, direct calls and property
 * changes, then checks its fractions, its notifications, its geometry and its painted colours. The
 * selection is held as fractions of the bar, so on the 200 wide slider used for most checks a
 * press at x lands at x / 200. A press chooses the dragged knob, and later moves act on that knob
 * through currentSliderDragging. Changes are reported through Qt signals and through the
 * onControlChanged callback, which can be switched off separately.
 */
#include "widgets/RangeSlider.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QSignalSpy>

#include <optional>
#include <vector>

namespace {

using Knob = RangeSlider::DraggedSlider;

// Only x varies; y is held at half the height. Events are sent straight to the slider, so x may
// lie outside it, as during a drag that has left the widget.
void mouse(RangeSlider& slider, QEvent::Type type, double x)
{
    const QPointF point(x, slider.height() / 2.0);
    QMouseEvent event(type, point, slider.mapToGlobal(point), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&slider, &event);
}

struct Counted {
    explicit Counted(RangeSlider& slider)
    {
        // The callback captures this object's address, so a Counted must not be copied or moved,
        // and the slider must not change any more once it is gone.
        slider.onControlChanged = [this](RangeSlider&) { ++calls; };
    }
    int calls = 0;
};

} // namespace

TEST(RangeSlider, aNewSliderSelectsTheWholeBarWithTheStartKnobActive)
{
    RangeSlider slider;
    slider.resize(200, 20);
    EXPECT_EQ(slider.selection(), (RangeSlider::SelectionRange { 0, 1 }));
    EXPECT_FALSE(slider.currentSliderDragging.has_value());
    const QImage picture = slider.grab().toImage();
    const QPoint startCentre = slider.startKnobFrame().center().toPoint();
    const QPoint endCentre = slider.endKnobFrame().center().toPoint();
    EXPECT_EQ(picture.pixelColor(startCentre).rgba(), slider.palette().color(QPalette::Active, QPalette::Highlight).rgba());
    EXPECT_EQ(picture.pixelColor(endCentre).rgba(), QColor(Qt::white).rgba());
}

// 200 × 20: a square knob is 8 wide, centred on its fraction of the width (clamped to the bar).
TEST(RangeSlider, pressesAndDragsMoveTheKnobsWithinTheBar)
{
    struct Case {
        const char* name;
        RangeSlider::SelectionRange before;
        std::optional<Knob> dragged;
        double press;
        std::vector<double> moves;
        RangeSlider::SelectionRange after;
        std::optional<Knob> draggedAfter;
        int calls;
    };
    // In the first case the press at 40 makes the start knob the dragged one, which is one call
    // although the selection stays the same. The move to 150 gives 150 / 200 = 0.75, past the end
    // at 0.5, so both become 0.75 in a second call. Knob centres lie half a point right of their
    // fraction: 0.2 and 0.6 give 40.5 and 120.5, so 80.5 is the exact tie, and it goes to the end
    // knob. A press that changes neither the knob nor the selection makes no call.
    const std::vector<Case> cases {
        { "start knob pushed past the end takes it along", { 0.2, 0.5 }, {}, 40, { 150 }, { 0.75, 0.75 }, Knob::start,
            2 },
        { "end knob pushed below the start takes it along", { 0.2, 0.5 }, {}, 100, { 20 }, { 0.1, 0.1 }, Knob::end, 2 },
        { "beyond the left end is 0", { 0.2, 0.5 }, {}, 40, { -50 }, { 0, 0.5 }, Knob::start, 2 },
        { "beyond the right end is 1", { 0.2, 0.5 }, {}, 100, { 500 }, { 0.2, 1 }, Knob::end, 2 },
        { "half way between the knob centres moves the end knob", { 0.2, 0.6 }, Knob::start, 80.5, {},
            { 0.2, 80.5 / 200 }, Knob::end, 1 },
        { "a press nearer the start moves the start knob", { 0.2, 0.6 }, Knob::end, 60, {}, { 0.3, 0.6 }, Knob::start,
            1 },
        { "overlapping knobs: the start knob is taken", { 0.5, 0.5 }, Knob::end, 100, {}, { 0.5, 0.5 }, Knob::start, 1 },
        { "a press on the dragged knob changes nothing", { 0.2, 0.5 }, Knob::start, 40, {}, { 0.2, 0.5 }, Knob::start,
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RangeSlider slider;
        slider.resize(200, 20);
        slider.setSelection(c.before);
        slider.currentSliderDragging = c.dragged;
        // Attached after the selection is set, so that the calls counted come from the mouse
        // events alone.
        Counted counted(slider);
        mouse(slider, QEvent::MouseButtonPress, c.press);
        for (double x : c.moves)
            mouse(slider, QEvent::MouseMove, x);
        EXPECT_DOUBLE_EQ(slider.start(), c.after.start);
        EXPECT_DOUBLE_EQ(slider.end(), c.after.end);
        EXPECT_EQ(slider.currentSliderDragging, c.draggedAfter);
        EXPECT_EQ(counted.calls, c.calls);
    }
}

TEST(RangeSlider, snappingBarClicksAndDisabledInput)
{
    RangeSlider slider;
    slider.resize(200, 20);
    slider.setMaxValue(10);
    slider.snapsToIntegers = true;
    slider.currentSliderDragging = Knob::start;
    // 0.33 of a maximum of 10 is 3.3, which snaps to 3 and is stored as the fraction 0.3.
    slider.moveDraggedKnob({ 0.33 * 200, 10 });
    EXPECT_DOUBLE_EQ(slider.start(), 0.3);
    EXPECT_DOUBLE_EQ(slider.valueOf(slider.start()), 3);
    // Snapping needs a range to snap to.
    slider.setMaxValue(0);
    // With a maximum of 0 there are no whole values to snap to, so the raw fraction is kept even
    // though snapping is still on.
    slider.moveDraggedKnob({ 0.33 * 200, 10 });
    EXPECT_DOUBLE_EQ(slider.start(), 0.33);

    // Without bar clicks a press off the knobs leaves no knob to drag.
    slider.allowClicksOnBarToMoveSliders = false;
    // The knobs sit near 66 and at the right end, so 150 hits neither. The press also clears the
    // knob set earlier, which is why the following move has nothing to act on.
    mouse(slider, QEvent::MouseButtonPress, 150);
    EXPECT_FALSE(slider.currentSliderDragging.has_value());
    mouse(slider, QEvent::MouseMove, 120);
    EXPECT_DOUBLE_EQ(slider.start(), 0.33);

    // Disabled: nothing moves and nobody is called.
    slider.allowClicksOnBarToMoveSliders = true;
    slider.setEnabled(false);
    Counted counted(slider);
    mouse(slider, QEvent::MouseButtonPress, 150);
    mouse(slider, QEvent::MouseMove, 190);
    EXPECT_EQ(slider.selection(), (RangeSlider::SelectionRange { 0.33, 1 }));
    EXPECT_EQ(counted.calls, 0);
}

TEST(RangeSlider, aSelectionAnnouncesOnlyWhatChanged)
{
    RangeSlider slider;
    QSignalSpy start(&slider, &RangeSlider::startChanged);
    QSignalSpy end(&slider, &RangeSlider::endChanged);
    QSignalSpy length(&slider, &RangeSlider::lengthChanged);
    Counted counted(slider);
    auto counts = [&] { return std::vector<qsizetype> { start.size(), end.size(), length.size(), counted.calls }; };

    slider.setSelection({ 0, 1 }); // the current value
    EXPECT_EQ(counts(), (std::vector<qsizetype> { 0, 0, 0, 0 }));
    // Start and length change together, yet the callback runs once for the whole selection and not
    // once per changed value.
    slider.setSelection({ 0.25, 1 });
    EXPECT_EQ(counts(), (std::vector<qsizetype> { 1, 0, 1, 1 }));
    // The length stays 1.25 - 0.5 = 0.75, so its signal is silent. The end counts as changed, so
    // setSelection does not cut 1.25 back to 1 as dragging does.
    slider.setSelection({ 0.5, 1.25 }); // moved, same length
    EXPECT_EQ(counts(), (std::vector<qsizetype> { 2, 1, 1, 2 }));
    slider.controlChangedEnabled = false; // the owner's own setting is not echoed
    // The flag silences the callback only: the end and length signals still go out, while the last
    // count stays at 2.
    slider.setSelection({ 0.5, 0.75 });
    EXPECT_EQ(counts(), (std::vector<qsizetype> { 2, 2, 2, 2 }));
}

TEST(RangeSlider, geometryFillAndColours)
{
    RangeSlider slider;
    slider.resize(200, 20);
    slider.setSelection({ 0.25, 0.75 });
    // 0.25 × 200 = 50, less half the knob width of 8, plus half a point gives 46.5. The circular
    // knob below is 16 wide, hence 50 - 8 + 0.5 = 42.5.
    EXPECT_EQ(slider.startKnobFrame(), QRectF(46.5, 2.5, 8, 16));
    EXPECT_EQ(slider.endKnobFrame(), QRectF(146.5, 2.5, 8, 16));
    EXPECT_EQ(slider.barFrame(), QRectF(0.5, 4.5, 199, 11));
    EXPECT_EQ(slider.fillFrame(), QRectF(49.5, 4.5, 99, 11));
    slider.knobStyle = RangeSlider::KnobStyle::circular;
    EXPECT_EQ(slider.startKnobFrame(), QRectF(42.5, 2.5, 16, 16));

    // Narrower than a knob: the start knob lies left of the view, the end knob at 0.
    slider.knobStyle = RangeSlider::KnobStyle::square;
    slider.resize(5, 20);
    // An 8 wide knob cannot fit into 5, so one edge has to give way: the start knob sticks out on
    // the left, the end knob on the right.
    EXPECT_DOUBLE_EQ(slider.startKnobFrame().x(), -3.5);
    EXPECT_DOUBLE_EQ(slider.endKnobFrame().x(), 0.5);

    // The yellow fill shows between the knobs, and not at all for an empty selection.
    slider.resize(200, 20);
    slider.colorStyle = RangeSlider::ColorStyle::yellow;
    const QPoint middle(100, 10);
    EXPECT_LT(slider.grab().toImage().pixelColor(middle).blue(), 60);
    RangeSlider empty;
    empty.resize(200, 20);
    empty.colorStyle = RangeSlider::ColorStyle::yellow;
    empty.setSelection({ 0.5, 0.5 });
    // x = 60 is well away from both knobs, which sit at the middle, so the pixel shows the bare
    // bar. Equal red and blue rule out the yellow fill, which has far less blue.
    const QColor bar = empty.grab().toImage().pixelColor(QPoint(60, 10));
    EXPECT_EQ(bar.red(), bar.blue());

    // Disabled colours keep hue and brightness at 0.65 of the saturation; the fill also at alpha 0.65.
    const RangeSlider::GradientColors bright = slider.makeBarFillGradient();
    // The stroke colour, like the gradient above, is read while the slider is enabled, because the
    // disabled colours are checked relative to these values.
    const QColor stroke = slider.barFillStrokeColor();
    slider.setEnabled(false);
    const RangeSlider::GradientColors dim = slider.makeBarFillGradient();
    EXPECT_NEAR(dim.to.hsvHueF(), bright.to.hsvHueF(), 1e-3);
    EXPECT_NEAR(dim.to.valueF(), bright.to.valueF(), 1e-3);
    EXPECT_NEAR(dim.to.hsvSaturationF(), bright.to.hsvSaturationF() * 0.65, 1e-3);
    EXPECT_NEAR(dim.from.alphaF(), 0.65, 1e-3);
    EXPECT_NEAR(slider.barFillStrokeColor().hsvSaturationF(), stroke.hsvSaturationF() * 0.65, 1e-3);
    EXPECT_NEAR(slider.barFillStrokeColor().alphaF(), 0.7, 1e-2);
}
