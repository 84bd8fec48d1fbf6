/*
 * Builds the option bars for lines, areas, ovals, rectangles, pointers and quadrants, and carries
 * values between their controls and either a drawing or the stored defaults. A user's edit turns
 * the control's state into a value and passes change one action for the drawing and one for the
 * preferences. The updateFrom methods run the opposite way and leave the bar alone when the
 * selection is of another kind. Ovals and rectangles share one implementation that differs in the
 * drawing type and the preferences it is given. Quadrants add four colour wells, each with a box
 * that says whether its quarter is filled.
 */
#include "drawing/ui/DrawingToolSubToolbarShapes.h"

#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectShapeFillStrokeOvalRect.h"
#include "drawing/DrawingToolSubToolbarPreferences.h"
#include "platform/Localized.h"
#include "widgets/ColorWell.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QLayout>
#include <QSignalBlocker>
#include <QSlider>

namespace {

using Prefs = DrawingToolSubToolbarPreferences;

// One source for the label keeps the text and its translation context alike in the bars that offer
// it.
QString threeDLabel()
{
    return localized("3D", "drawing options check box");
}

QString animateLabel()
{
    return localized("Glare", "drawing options check box");
}

// The order is a contract with showDrawType and drawTypeShown, which work with the positions 0, 1
// and 2. A label moved here without changing both would make a click set a type other than the one
// it names.
QStringList drawTypeLabels()
{
    return { localized("Line", "drawing options segment"), localized("Fill", "drawing options segment"),
        localized("Hatched", "drawing options segment") };
}

// Segments 0 stroke, 1 filled, 2 hatched; an inverted area keeps what is shown.
void showDrawType(SegmentedControl& control, DrawingObjectDrawType type)
{
    switch (type) {
    case DrawingObjectDrawType::stroke:
        control.setSelectedSegment(0);
        break;
    case DrawingObjectDrawType::filled:
        control.setSelectedSegment(1);
        break;
    case DrawingObjectDrawType::crossHatched:
        control.setSelectedSegment(2);
        break;
    // No segment stands for this type, so the highlight is left alone: if Fill was lit for the
    // area selected before, it stays lit.
    case DrawingObjectDrawType::inverted:
        break;
    }
}

// The reverse of showDrawType for the three types that have a segment. It cannot return inverted,
// so a click on a segment replaces that type with the one clicked.
DrawingObjectDrawType drawTypeShown(const SegmentedControl& control)
{
    switch (control.selectedSegment()) {
    case 1:
        return DrawingObjectDrawType::filled;
    case 2:
        return DrawingObjectDrawType::crossHatched;
    // Covers segment 0 and also any number outside the list, such as that of an empty selection.
    default:
        return DrawingObjectDrawType::stroke;
    }
}

} // namespace

// --- lines

DrawingToolSubToolbarLine::DrawingToolSubToolbarLine(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::line, parent)
{
    // Two segments here, without the Hidden one that the move-player bar offers.
    m_lineType = addSegments(QStringLiteral("lineType"),
        { localized("Solid", "drawing options segment"), localized("Dashed", "drawing options segment") });
    m_arrows = addSegments(QStringLiteral("arrows"),
        { localized("◀ Start", "drawing options segment"), localized("End ▶", "drawing options segment") }, true);
    m_threeD = addCheckBox(QStringLiteral("threeD"), threeDLabel());
    m_animate = addCheckBox(QStringLiteral("animate"), animateLabel());

    connect(m_lineType, &SegmentedControl::segmentClicked, this, [this] {
        // Segment 1 is dashed and everything else solid, which matches the positions showLineType
        // selects.
        const auto type = m_lineType->selectedSegment() == 1 ? DrawingObjectLineType::dashed : DrawingObjectLineType::solid;
        change<DrawingObjectLine>([type](DrawingObjectLine& line) { line.setLineType(type); },
            [type] { Prefs::line().setLineType(type); });
    });
    connect(m_arrows, &SegmentedControl::segmentClicked, this, [this] {
        // One arrow type describes both ends of the line, so the control is read as a whole by
        // arrowTypeShown and not through a single segment number.
        const auto type = arrowTypeShown(*m_arrows);
        change<DrawingObjectLine>(
            [type](DrawingObjectLine& line) {
                // Must come before the assignment, since the comparison needs the old value. If
                // the type is already the wanted one, redraw gets false.
                const bool changed = line.arrowType != type;
                line.arrowType = type;
                redraw(line, changed, true);
            },
            [type] { Prefs::line().setArrowType(type); });
    });
    connect(m_threeD, &QCheckBox::clicked, this, [this](bool on) {
        // setShapeFlag is given the member to set, so the 3D and glare boxes differ in no more
        // than that pointer and the preference they store.
        change<DrawingObjectLine>([on](DrawingObjectLine& line) { setShapeFlag(line, &DrawingObjectShape::threeD, on); },
            [on] { Prefs::line().setThreeD(on); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<DrawingObjectLine>(
            [on](DrawingObjectLine& line) { setShapeFlag(line, &DrawingObjectShape::animate, on); },
            [on] { Prefs::line().setAnimate(on); });
    });
}

void DrawingToolSubToolbarLine::showLineType(DrawingObjectLineType type)
{
    // Tests for solid instead of using the raw value: solid selects 0 and any other type selects
    // 1.
    m_lineType->setSelectedSegment(type == DrawingObjectLineType::solid ? 0 : 1);
}

void DrawingToolSubToolbarLine::updateFromObject()
{
    const auto line = selectedOfKind<DrawingObjectLine>();
    // The selection may be empty or of another kind; the bar then keeps its present state and
    // nothing is dereferenced.
    if (!line)
        return;
    showLineType(line->lineType());
    showArrowType(*m_arrows, line->arrowType);
    setChecked(*m_threeD, line->threeD);
    setChecked(*m_animate, line->animate);
}

void DrawingToolSubToolbarLine::updateFromDefaults()
{
    // Bound by reference and read afresh on each call, so defaults stored by an earlier edit show
    // up here.
    const auto& defaults = Prefs::line();
    showLineType(defaults.lineType());
    showArrowType(*m_arrows, defaults.arrowType());
    setChecked(*m_threeD, defaults.threeD());
    setChecked(*m_animate, defaults.animate());
}

// --- areas

DrawingToolSubToolbarArea::DrawingToolSubToolbarArea(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::area, parent)
{
    // Areas have no 3D box, so this bar has two controls where ovals and rectangles have three.
    m_drawType = addSegments(QStringLiteral("drawType"), drawTypeLabels());
    m_animate = addCheckBox(QStringLiteral("animate"), animateLabel());
    connect(m_drawType, &SegmentedControl::segmentClicked, this, [this] {
        // Read once, outside the actions, so that the drawing and the stored default receive the
        // same type.
        const auto type = drawTypeShown(*m_drawType);
        change<DrawingObjectArea>(
            [type](DrawingObjectArea& area) {
                // Taken while the area still has its old type. Going from stroke to filled gives
                // true; clicking the lit segment again gives false.
                const bool changed = area.drawType != type;
                area.drawType = type;
                redraw(area, changed, true);
            },
            [type] { Prefs::area().setDrawType(type); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<DrawingObjectArea>(
            [on](DrawingObjectArea& area) { setShapeFlag(area, &DrawingObjectShape::animate, on); },
            [on] { Prefs::area().setAnimate(on); });
    });
}

void DrawingToolSubToolbarArea::updateFromObject()
{
    const auto area = selectedOfKind<DrawingObjectArea>();
    if (!area)
        return;
    // For an inverted area this call changes nothing, so the lit segment may belong to what was
    // shown before.
    showDrawType(*m_drawType, area->drawType);
    setChecked(*m_animate, area->animate);
}

void DrawingToolSubToolbarArea::updateFromDefaults()
{
    showDrawType(*m_drawType, Prefs::area().drawType());
    setChecked(*m_animate, Prefs::area().animate());
}

// --- ovals and rectangles

DrawingToolSubToolbarOvalRect::DrawingToolSubToolbarOvalRect(
    DrawingObjectType kind, DrawingToolSubToolbarPreferencesShape& defaults, QWidget* parent)
    : DrawingToolSubToolbarView(kind, parent)
    , m_defaults(defaults)
{
    using Framed = DrawingObjectShapeFillStrokeOvalRect;
    // The base class of both kinds is the type that change and selectedOfKind work with, so these
    // slots serve ovals and rectangles alike. What keeps the kinds apart is the type passed to the
    // view and the preferences in m_defaults.
    m_drawType = addSegments(QStringLiteral("drawType"), drawTypeLabels());
    m_threeD = addCheckBox(QStringLiteral("threeD"), threeDLabel());
    m_animate = addCheckBox(QStringLiteral("animate"), animateLabel());
    connect(m_drawType, &SegmentedControl::segmentClicked, this, [this] {
        const auto type = drawTypeShown(*m_drawType);
        change<Framed>(
            [type](Framed& shape) {
                // The old type is needed for the comparison, so this stays ahead of the
                // assignment.
                const bool changed = shape.drawType != type;
                shape.drawType = type;
                // The shape already carries its new type when redraw runs, so the drawing follows
                // the click and not the earlier state.
                redraw(shape, changed, true);
            },
            [this, type] { m_defaults.setDrawType(type); });
    });
    connect(m_threeD, &QCheckBox::clicked, this, [this](bool on) {
        // The storing action captures this in order to reach m_defaults, where the other bars go
        // through a static Prefs call.
        change<Framed>([on](Framed& shape) { setShapeFlag(shape, &DrawingObjectShape::threeD, on); },
            [this, on] { m_defaults.setThreeD(on); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<Framed>([on](Framed& shape) { setShapeFlag(shape, &DrawingObjectShape::animate, on); },
            [this, on] { m_defaults.setAnimate(on); });
    });
}

void DrawingToolSubToolbarOvalRect::updateFromObject()
{
    const auto shape = selectedOfKind<DrawingObjectShapeFillStrokeOvalRect>();
    if (!shape)
        return;
    showDrawType(*m_drawType, shape->drawType);
    setChecked(*m_threeD, shape->threeD);
    setChecked(*m_animate, shape->animate);
}

void DrawingToolSubToolbarOvalRect::updateFromDefaults()
{
    // Reads the same object the slots write to, so an oval's edit comes back in the oval bar and
    // not in the rectangle bar.
    showDrawType(*m_drawType, m_defaults.drawType());
    setChecked(*m_threeD, m_defaults.threeD());
    setChecked(*m_animate, m_defaults.animate());
}

// Prefs::oval() is evaluated before the base is constructed, and the base keeps the reference for
// the life of the bar.
DrawingToolSubToolbarOval::DrawingToolSubToolbarOval(QWidget* parent)
    : DrawingToolSubToolbarOvalRect(DrawingObjectType::oval, Prefs::oval(), parent)
{
}

// Same controls as the oval bar, with the rectangle's type and its own set of defaults.
DrawingToolSubToolbarRect::DrawingToolSubToolbarRect(QWidget* parent)
    : DrawingToolSubToolbarOvalRect(DrawingObjectType::rect, Prefs::rect(), parent)
{
}

// --- pointers

DrawingToolSubToolbarPointer::DrawingToolSubToolbarPointer(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::pointer, parent)
{
    m_pointerType = addSegments(QStringLiteral("pointerType"),
        { localized("Hot zone", "drawing options segment"), localized("Arrow", "drawing options segment"),
            localized("Cross", "drawing options segment") });
    m_threeD = addCheckBox(QStringLiteral("threeD"), threeDLabel());
    m_animate = addCheckBox(QStringLiteral("animate"), animateLabel());
    connect(m_pointerType, &SegmentedControl::segmentClicked, this, [this] {
        const int segment = m_pointerType->selectedSegment();
        // Segment 0 is the hot zone and 2 the cross; the arrow takes 1 and anything else, so an
        // empty selection falls back to the arrow and not to the first segment.
        const auto type = segment == 0 ? DrawingObjectPointerType::hotzone
            : segment == 2             ? DrawingObjectPointerType::cross
                                       : DrawingObjectPointerType::arrow;
        change<DrawingObjectPointer>(
            [type](DrawingObjectPointer& pointer) {
                // The type sits behind a getter and setter here, but the order is the same:
                // compare first, then set, then redraw.
                const bool changed = pointer.pointerType() != type;
                pointer.setPointerType(type);
                redraw(pointer, changed, true);
            },
            [type] { Prefs::pointer().setPointerType(type); });
    });
    connect(m_threeD, &QCheckBox::clicked, this, [this](bool on) {
        change<DrawingObjectPointer>(
            [on](DrawingObjectPointer& pointer) { setShapeFlag(pointer, &DrawingObjectShape::threeD, on); },
            [on] { Prefs::pointer().setThreeD(on); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<DrawingObjectPointer>(
            [on](DrawingObjectPointer& pointer) { setShapeFlag(pointer, &DrawingObjectShape::animate, on); },
            [on] { Prefs::pointer().setAnimate(on); });
    });
}

void DrawingToolSubToolbarPointer::updateFromObject()
{
    const auto pointer = selectedOfKind<DrawingObjectPointer>();
    if (!pointer)
        return;
    // The cast is right only while the enum counts in segment order: hot zone 0, arrow 1, cross 2.
    // The click handler spells this mapping out, so a new pointer type needs a segment, a branch
    // there and a matching number.
    m_pointerType->setSelectedSegment(static_cast<int>(pointer->pointerType()));
    setChecked(*m_threeD, pointer->threeD);
    setChecked(*m_animate, pointer->animate);
}

void DrawingToolSubToolbarPointer::updateFromDefaults()
{
    m_pointerType->setSelectedSegment(static_cast<int>(Prefs::pointer().pointerType()));
    setChecked(*m_threeD, Prefs::pointer().threeD());
    setChecked(*m_animate, Prefs::pointer().animate());
}

// --- quadrants

namespace {

// Picks the stored colour of quarter k, counted from 1. An empty optional means the quarter has no
// fill by default. Quarter 4 is reached through the default branch, as is any number outside 1 to
// 3.
std::optional<QColor> storedQuarter(int k)
{
    auto& defaults = Prefs::quadrant();
    switch (k) {
    case 1:
        return defaults.color1();
    case 2:
        return defaults.color2();
    case 3:
        return defaults.color3();
    default:
        return defaults.color4();
    }
}

// Mirrors storedQuarter branch for branch; if the two disagreed, a colour would come back in
// another quarter. An empty optional is passed on as it is and records that the quarter is
// unfilled.
void storeQuarter(int k, const std::optional<QColor>& color)
{
    auto& defaults = Prefs::quadrant();
    switch (k) {
    case 1:
        defaults.setColor1(color);
        break;
    case 2:
        defaults.setColor2(color);
        break;
    case 3:
        defaults.setColor3(color);
        break;
    default:
        defaults.setColor4(color);
        break;
    }
}

} // namespace

// Adds the turn slider and glare box first, then a well and a box for each quarter, and connects
// the slider last. The wells and boxes go into the arrays that colorWell and colorUse read, so
// those accessors can be used once the loop has run.
DrawingToolSubToolbarQuadrant::DrawingToolSubToolbarQuadrant(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::quadrant, parent)
{
    m_angle = addSlider(QStringLiteral("angle"), localized("Turn", "drawing options slider"), 0, 360);
    // With tracking on, valueChanged follows the handle during a drag instead of coming once on
    // release, so the drawing turns along.
    m_angle->setTracking(true);
    m_animate = addCheckBox(QStringLiteral("animate"), animateLabel());
    // Quarters are counted from 1 in names, preferences and calls, and from 0 in the arrays:
    // quarter 4 is named color4 and sits at index 3.
    for (int k = 1; k <= 4; ++k) {
        // The view is the well's Qt parent and deletes it, so the array holds plain pointers.
        auto* well = new ColorWell(Qt::transparent, this);
        well->setObjectName(QStringLiteral("color%1").arg(k));
        well->setFixedSize(32, 22);
        layout()->addWidget(well);
        auto* use = addCheckBox(QStringLiteral("color%1use").arg(k), QString());
        use->setToolTip(localized("Fill this quarter", "drawing options check box"));
        m_colors[static_cast<std::size_t>(k - 1)] = well;
        m_uses[static_cast<std::size_t>(k - 1)] = use;
        // k is captured by value; a reference to the loop variable would dangle by the time the
        // signal arrives.
        connect(well, &ColorWell::colorChanged, this, [this, k] { colorChanged(k); });
        connect(use, &QCheckBox::clicked, this, [this, k](bool on) {
            // The well can be edited while its box is on. Its state is set before colorChanged
            // passes the quarter on.
            colorWell(k)->setEnabled(on);
            colorChanged(k);
        });
    }
    // The slider shows 360 − angle, so that it turns the way the drawing does.
    connect(m_angle, &QSlider::valueChanged, this, [this] {
        // Slider 90 gives angle 270, and slider 0 gives 360. The updateFrom methods apply the same
        // subtraction, which undoes itself: angle 270 shows as 90 again.
        const double angle = 360 - sliderValue(*m_angle);
        change<DrawingObjectQuadrant>([angle](DrawingObjectQuadrant& quadrant) { quadrant.setAngle(angle); },
            [angle] { Prefs::quadrant().setAngle(static_cast<float>(angle)); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<DrawingObjectQuadrant>(
            [on](DrawingObjectQuadrant& quadrant) { setShapeFlag(quadrant, &DrawingObjectShape::animate, on); },
            [on] { Prefs::quadrant().setAnimate(on); });
    });
}

// Runs for a new colour in the well as well as for a click on the box, so both paths go through
// one rule.
void DrawingToolSubToolbarQuadrant::colorChanged(int k)
{
    const bool on = colorUse(k)->isChecked();
    // An invalid QColor is the sign for no fill. The drawing receives it directly, while the
    // preference gets an empty optional instead.
    const QColor color = on ? colorWell(k)->color() : QColor();
    change<DrawingObjectQuadrant>([k, color](DrawingObjectQuadrant& quadrant) { quadrant.setQuarterColor(k, color); },
        [k, color] { storeQuarter(k, color.isValid() ? std::optional<QColor>(color) : std::nullopt); });
}

void DrawingToolSubToolbarQuadrant::showQuarter(int k, const std::optional<QColor>& color)
{
    // A missing, invalid or fully transparent colour counts as unfilled. An alpha of 0.5 is shown
    // as filled, an alpha of 0 is not.
    const bool shown = color && color->isValid() && color->alphaF() > 0;
    ColorWell* well = colorWell(k);
    {
        // Setting the well would otherwise emit colorChanged and write the shown value back as if
        // the user had picked it. The inner scope ends the blocking before the rest of the method.
        const QSignalBlocker quiet(well);
        well->setColor(shown ? *color : QColor(Qt::transparent));
    }
    well->setEnabled(shown);
    setChecked(*colorUse(k), shown);
}

void DrawingToolSubToolbarQuadrant::updateFromObject()
{
    const auto quadrant = selectedOfKind<DrawingObjectQuadrant>();
    if (!quadrant)
        return;
    setSliderValue(*m_angle, 360 - quadrant->angle());
    setChecked(*m_animate, quadrant->animate);
    for (int k = 1; k <= 4; ++k) {
        // The drawing marks an unfilled quarter with an invalid colour; it becomes an empty
        // optional so that drawings and stored defaults share showQuarter.
        const QColor color = quadrant->quarterColor(k);
        showQuarter(k, color.isValid() ? std::optional<QColor>(color) : std::nullopt);
    }
}

void DrawingToolSubToolbarQuadrant::updateFromDefaults()
{
    // Same reversal as in the slot: a stored angle of 30 puts the slider at 330.
    setSliderValue(*m_angle, 360 - Prefs::quadrant().angle());
    setChecked(*m_animate, Prefs::quadrant().animate());
    for (int k = 1; k <= 4; ++k)
        showQuarter(k, storedQuarter(k));
}
