/*
 * Builds the option bars for spotlights, spotlight connectors, texts and zoom lenses. The
 * constructors create the controls and connect them to slots that hand change an action for the
 * drawing and, where a default is kept, one for the preferences. The updateFrom methods load the
 * controls from the selected drawing or from the defaults. Choosing a value and showing it are
 * separate mappings, so the order of segments has to match in both.
 */
#include "drawing/ui/DrawingToolSubToolbarSpotlights.h"

#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingToolSubToolbarPreferences.h"
#include "drawing/ui/DrawingView.h"
#include "platform/Localized.h"
#include "widgets/FontFamilyPopUp.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QSlider>

namespace {

using Prefs = DrawingToolSubToolbarPreferences;

// The spotlight's size and sides have no stored default: new spotlights start with these.
constexpr double defaultTextSize = 1.0;
// Both sides have to lie within their sliders, −180 to 180 on the left and 0 to 360 on the right.
// From −70 to 250 is a span of 320, which leaves 40 of a full turn open.
constexpr double defaultLeftSide = -70.0;
constexpr double defaultRightSide = 250.0;

} // namespace

// --- spotlights

DrawingToolSubToolbarSpotlight::DrawingToolSubToolbarSpotlight(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::spotlight, parent)
{
    using S = DrawingObjectSpotlight;
    m_beam = addCheckBox(QStringLiteral("beam"), localized("Beam", "drawing options check box"));
    m_pillar = addCheckBox(QStringLiteral("pillar"), localized("Pillar", "drawing options check box"));
    m_fill = addCheckBox(QStringLiteral("fill"), localized("Fill", "drawing options check box"));
    m_flag = addCheckBox(QStringLiteral("flag"), localized("Flag", "drawing options check box"));
    m_animate = addCheckBox(QStringLiteral("animate"), localized("Glare", "drawing options check box"));
    m_font = addFontList(QStringLiteral("font"));
    // QSlider itself counts in whole numbers, so a range such as 0.2 to 3 is read and set through
    // sliderValue and setSliderValue, not through the slider's own value.
    m_textSize = addSlider(QStringLiteral("textSize"), localized("Size", "drawing options slider"), 0.2, 3);
    m_leftSide = addSlider(QStringLiteral("leftSide"), localized("Left", "drawing options slider"), -180, 180);
    m_rightSide = addSlider(QStringLiteral("rightSide"), localized("Right", "drawing options slider"), 0, 360);
    addTrackButton();
    // Preselects the stored font. The font slot listens to activated, which a selection made by
    // the program does not emit, so this counts as no edit.
    selectFont(*m_font, Prefs::spotlight().fontFamilyName());

    // The four switches: the layers are rebuilt when the value changed.
    const auto connectSwitch
        = [this](QCheckBox* box, bool (S::*get)() const, void (S::*set)(bool), void (DrawingToolSubToolbarPreferencesSpotlight::*store)(bool)) {
              // The member pointers are copied into the slot, because connectSwitch and its
              // parameters are gone once the constructor ends while the slot runs on later clicks.
              connect(box, &QCheckBox::clicked, this, [this, get, set, store](bool on) {
                  change<S>(
                      [on, get, set](S& spotlight) {
                          // Reads the old value through the getter before the setter runs;
                          // afterwards the two would match and no change would be seen.
                          const bool changed = (spotlight.*get)() != on;
                          (spotlight.*set)(on);
                          // Ticking Beam on a spotlight without one passes true here; if the
                          // drawing already has the wanted value it passes false.
                          redraw(spotlight, changed, true);
                      },
                      [on, store] { (Prefs::spotlight().*store)(on); });
              });
          };
    // Each call has to name the getter, setter and preference of the same property. They share
    // their signatures, so a mixed-up set would still compile.
    connectSwitch(m_beam, &S::beam, &S::setBeam, &DrawingToolSubToolbarPreferencesSpotlight::setBeam);
    connectSwitch(m_pillar, &S::pillar, &S::setPillar, &DrawingToolSubToolbarPreferencesSpotlight::setPillar);
    connectSwitch(m_fill, &S::fill, &S::setFill, &DrawingToolSubToolbarPreferencesSpotlight::setFill);
    // Connected by hand because the current value is a field of the drawing, while connectSwitch
    // expects a getter.
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<S>(
            [on](S& spotlight) {
                const bool changed = spotlight.animate != on;
                spotlight.setAnimate(on);
                redraw(spotlight, changed, true);
            },
            [on] { Prefs::spotlight().setAnimate(on); });
    });
    // Kept apart from connectSwitch because a flag that is switched on has a further step after
    // the change.
    connect(m_flag, &QCheckBox::clicked, this, [this](bool on) {
        change<S>(
            [on](S& spotlight) {
                const bool changed = spotlight.flag() != on;
                spotlight.setFlag(on);
                redraw(spotlight, changed, true);
            },
            [on] { Prefs::spotlight().setFlag(on); });
        // Switched on for a drawing: its texts are asked for (the dialog can switch it off again).
        const auto spotlight = selectedOfKind<S>();
        // Comes after change: the dialog may switch the flag off again, and a change made after it
        // would undo that. Without a selected spotlight or a view there is nothing to edit, and
        // switching off asks for nothing.
        if (on && spotlight && drawingView())
            drawingView()->editSpotlightFlag(spotlight);
    });
    connect(m_font, &QComboBox::activated, this, [this] {
        const QString family = m_font->chosenFamily();
        // An empty family means no usable choice; going on would set and store an empty font name.
        if (family.isEmpty())
            return;
        change<S>([family](S& spotlight) { spotlight.setFontFamilyName(family); },
            [family] { Prefs::spotlight().setFontFamilyName(family); });
    });
    connect(m_textSize, &QSlider::valueChanged, this, [this] {
        const double size = sliderValue(*m_textSize);
        // The empty second action goes with the size having no stored default: an edit reaches a
        // drawing but is not remembered for the next one.
        change<S>([size](S& spotlight) { spotlight.setTextSize(size); }, {});
    });
    // Shared by both side sliders. setAngles takes the two angles together, so both sliders are
    // read whichever one moved: with the left going from −70 to −60 and the right at 250, the
    // drawing gets −60 and 250.
    const auto sides = [this] {
        const double left = sliderValue(*m_leftSide);
        const double right = sliderValue(*m_rightSide);
        change<S>(
            [left, right](S& spotlight) {
                // Either side counts as a change, and both are compared with the old angles before
                // setAngles replaces them.
                const bool changed = spotlight.startAngle() != left || spotlight.endAngle() != right;
                spotlight.setAngles(left, right);
                // Passes false as the last argument, unlike the switches above, which pass true.
                redraw(spotlight, changed, false);
            },
            {});
    };
    connect(m_leftSide, &QSlider::valueChanged, this, sides);
    connect(m_rightSide, &QSlider::valueChanged, this, sides);
}

void DrawingToolSubToolbarSpotlight::updateFromObject()
{
    const auto spotlight = selectedOfKind<DrawingObjectSpotlight>();
    // Nothing is touched unless a spotlight is selected, so the bar keeps its earlier values.
    if (!spotlight)
        return;
    setChecked(*m_beam, spotlight->beam());
    setChecked(*m_pillar, spotlight->pillar());
    setChecked(*m_fill, spotlight->fill());
    setChecked(*m_flag, spotlight->flag());
    // Read as a field, where the neighbouring switches have getters.
    setChecked(*m_animate, spotlight->animate);
    selectFont(*m_font, spotlight->fontFamilyName());
    setSliderValue(*m_textSize, spotlight->textSize());
    setSliderValue(*m_leftSide, spotlight->startAngle());
    setSliderValue(*m_rightSide, spotlight->endAngle());
}

void DrawingToolSubToolbarSpotlight::updateFromDefaults()
{
    const auto& defaults = Prefs::spotlight();
    setChecked(*m_beam, defaults.beam());
    setChecked(*m_pillar, defaults.pillar());
    setChecked(*m_fill, defaults.fill());
    setChecked(*m_flag, defaults.flag());
    setChecked(*m_animate, defaults.animate());
    selectFont(*m_font, defaults.fontFamilyName());
    // Size and sides come from the constants, so a size or angle set on one spotlight is not
    // offered for the next.
    setSliderValue(*m_textSize, defaultTextSize);
    setSliderValue(*m_leftSide, defaultLeftSide);
    setSliderValue(*m_rightSide, defaultRightSide);
}

// --- spotlight connectors

DrawingToolSubToolbarSpotlightConnector::DrawingToolSubToolbarSpotlightConnector(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::spotlightConnector, parent)
{
    using C = DrawingObjectSpotlightConnector;
    m_lineType = addSegments(QStringLiteral("lineType"),
        { localized("Solid", "drawing options segment"), localized("Dashed", "drawing options segment") });
    m_animate = addCheckBox(QStringLiteral("animate"), localized("Glare", "drawing options check box"));
    addTrackButton();
    connect(m_lineType, &SegmentedControl::segmentClicked, this, [this] {
        // Anything but segment 1 means solid, which includes an empty selection.
        const auto type = m_lineType->selectedSegment() == 1 ? DrawingObjectLineType::dashed : DrawingObjectLineType::solid;
        change<C>(
            [type](C& connector) {
                // The type is a plain field, so the comparison with the old value has to be made
                // here, ahead of the assignment.
                const bool changed = connector.lineType != type;
                connector.lineType = type;
                // A new line type passes false as the last argument, while the glare box below
                // passes true; keep the two apart when merging these slots.
                redraw(connector, changed, false);
            },
            [type] { Prefs::spotlightConnector().setLineType(type); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<C>(
            [on](C& connector) {
                const bool changed = connector.animate != on;
                connector.animate = on;
                redraw(connector, changed, true);
            },
            [on] { Prefs::spotlightConnector().setAnimate(on); });
    });
}

void DrawingToolSubToolbarSpotlightConnector::showLineType(DrawingObjectLineType type)
{
    // Tests for solid alone, so any other type lights Dashed. This agrees with the click handler
    // for the two types it can set.
    m_lineType->setSelectedSegment(type == DrawingObjectLineType::solid ? 0 : 1);
}

void DrawingToolSubToolbarSpotlightConnector::updateFromObject()
{
    const auto connector = selectedOfKind<DrawingObjectSpotlightConnector>();
    // The connector pointer is null for an empty or different selection, and the controls then
    // stay as they are.
    if (!connector)
        return;
    showLineType(connector->lineType);
    setChecked(*m_animate, connector->animate);
}

void DrawingToolSubToolbarSpotlightConnector::updateFromDefaults()
{
    showLineType(Prefs::spotlightConnector().lineType());
    setChecked(*m_animate, Prefs::spotlightConnector().animate());
}

// --- texts

DrawingToolSubToolbarText::DrawingToolSubToolbarText(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::text, parent)
{
    m_font = addFontList(QStringLiteral("font"));
    m_alignment = addSegments(QStringLiteral("alignment"),
        { localized("Left", "drawing options segment"), localized("Centre", "drawing options segment"),
            localized("Right", "drawing options segment") });
    // Shows the stored family from the start, before either updateFrom method has been called.
    selectFont(*m_font, Prefs::text().fontFamilyName());
    connect(m_font, &QComboBox::activated, this, [this] {
        const QString family = m_font->chosenFamily();
        // Ignores a choice without a family, so neither the text nor the default loses its font
        // name.
        if (family.isEmpty())
            return;
        change<DrawingObjectText>(
            [family](DrawingObjectText& text) {
                // The family is set first so that the layers updated next already use it. The
                // spotlight bar leaves this step out and calls the setter alone.
                text.setFontFamilyName(family);
                text.updateLayers(true);
            },
            [family] { Prefs::text().setFontFamilyName(family); });
    });
    connect(m_alignment, &SegmentedControl::segmentClicked, this, [this] {
        const int segment = m_alignment->selectedSegment();
        // Segment 1 is centre and 2 is right; 0 and any number outside the list give left.
        const auto alignment = segment == 1 ? DrawingObjectTextAlignment::center
            : segment == 2                  ? DrawingObjectTextAlignment::right
                                            : DrawingObjectTextAlignment::left;
        change<DrawingObjectText>([alignment](DrawingObjectText& text) { text.setAlignment(alignment); },
            [alignment] { Prefs::text().setAlignment(alignment); });
    });
}

void DrawingToolSubToolbarText::updateFromObject()
{
    const auto text = selectedOfKind<DrawingObjectText>();
    if (!text)
        return;
    selectFont(*m_font, text->fontFamilyName());
    // Relies on the enum counting left 0, centre 1 and right 2, in the order of the labels.
    // updateFromDefaults makes the same cast, so a change to the enum or the labels affects both.
    m_alignment->setSelectedSegment(static_cast<int>(text->alignment()));
}

void DrawingToolSubToolbarText::updateFromDefaults()
{
    selectFont(*m_font, Prefs::text().fontFamilyName());
    m_alignment->setSelectedSegment(static_cast<int>(Prefs::text().alignment()));
}

// --- zoom lenses

DrawingToolSubToolbarZoom::DrawingToolSubToolbarZoom(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::zoom, parent)
{
    using Z = DrawingObjectZoom;
    m_zoomShape = addSegments(QStringLiteral("zoomShape"),
        { localized("Oval", "drawing options segment"), localized("Rectangle", "drawing options segment") });
    // The level runs from 1 to 5, while darkening and blur are fractions from 0 to 1; values
    // loaded from a drawing or a default are expected in these ranges.
    m_zoomLevel = addSlider(QStringLiteral("zoomLevel"), localized("Zoom", "drawing options slider"), 1, 5);
    m_darken = addSlider(QStringLiteral("darken"), localized("Darken", "drawing options slider"), 0, 1);
    m_blur = addSlider(QStringLiteral("blur"), localized("Blur", "drawing options slider"), 0, 1);
    connect(m_zoomShape, &SegmentedControl::segmentClicked, this, [this] {
        // Rectangle is segment 1 and oval is everything else; the updateFrom methods use the same
        // two numbers in reverse.
        const auto shape = m_zoomShape->selectedSegment() == 1 ? DrawingObjectZoomShape::rect : DrawingObjectZoomShape::oval;
        change<Z>([shape](Z& zoom) { zoom.setZoomShape(shape); }, [shape] { Prefs::zoom().setZoomShape(shape); },
            Rerender::whenEdited);
    });
    connect(m_zoomLevel, &QSlider::valueChanged, this, [this] {
        const double level = sliderValue(*m_zoomLevel);
        // The drawing gets the full double and the preference a float, so a default may return
        // with a small rounding difference. Shape and level ask for Rerender::whenEdited, unlike
        // the two sliders below.
        change<Z>([level](Z& zoom) { zoom.setZoomLevel(level); },
            [level] { Prefs::zoom().setZoomLevel(static_cast<float>(level)); }, Rerender::whenEdited);
    });
    // Darkening and blur show around every lens, so the picture follows them whatever is selected.
    connect(m_darken, &QSlider::valueChanged, this, [this] {
        const double darken = sliderValue(*m_darken);
        change<Z>([darken](Z& zoom) { zoom.setDarken(darken); },
            [darken] { Prefs::zoom().setDarken(static_cast<float>(darken)); }, Rerender::always);
    });
    // Uses Rerender::always like the darken slider; with whenEdited the picture could miss a blur
    // that was changed while no lens is selected.
    connect(m_blur, &QSlider::valueChanged, this, [this] {
        const double blur = sliderValue(*m_blur);
        change<Z>([blur](Z& zoom) { zoom.setBlur(blur); }, [blur] { Prefs::zoom().setBlur(static_cast<float>(blur)); },
            Rerender::always);
    });
}

void DrawingToolSubToolbarZoom::updateFromObject()
{
    const auto zoom = selectedOfKind<DrawingObjectZoom>();
    if (!zoom)
        return;
    // Written as a test for the rectangle and not as a cast, so it does not depend on how the enum
    // is numbered.
    m_zoomShape->setSelectedSegment(zoom->zoomShape() == DrawingObjectZoomShape::rect ? 1 : 0);
    setSliderValue(*m_zoomLevel, zoom->zoomLevel());
    setSliderValue(*m_darken, zoom->darken());
    setSliderValue(*m_blur, zoom->blur());
}

void DrawingToolSubToolbarZoom::updateFromDefaults()
{
    // One reference serves the four reads, so shape, level, darkening and blur come from the same
    // set of defaults.
    const auto& defaults = Prefs::zoom();
    m_zoomShape->setSelectedSegment(defaults.zoomShape() == DrawingObjectZoomShape::rect ? 1 : 0);
    setSliderValue(*m_zoomLevel, defaults.zoomLevel());
    setSliderValue(*m_darken, defaults.darken());
    setSliderValue(*m_blur, defaults.blur());
}
