/*
 * Builds the option bars for move-player arrows and call-outs and keeps their controls in step
 * with the selected drawing or the stored defaults. The constructors create and connect the
 * controls; an edit reads its control once and hands change two actions, one that alters a drawing
 * and one that stores the new default. In the other direction updateFromObject fills the controls
 * from the selected drawing and updateFromDefaults from the preferences. Both directions have to
 * agree on which segment stands for which enum value.
 */
#include "drawing/ui/DrawingToolSubToolbarPlayers.h"

#include "drawing/DrawingObjectCalloutPlayer.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingToolSubToolbarPreferences.h"
#include "platform/Localized.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QLayout>
#include <QSlider>

namespace {

using Prefs = DrawingToolSubToolbarPreferences;
using MovePlayer = DrawingObjectMovePlayer;

// Ghost and glow strengths run from 0 to 100.
constexpr double strongest = 100;

} // namespace

// The controls are created before the connects, because a connect from a null sender makes no
// connection. The slots copy the control's value into both actions, so neither has to read the
// control again.
DrawingToolSubToolbarMovePlayer::DrawingToolSubToolbarMovePlayer(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::movePlayer, parent)
{
    m_lineType = addSegments(QStringLiteral("lineType"),
        { localized("Solid", "drawing options segment"), localized("Dashed", "drawing options segment"),
            localized("Hidden", "drawing options segment") });
    m_arrows = addSegments(QStringLiteral("arrows"),
        { localized("◀ Start", "drawing options segment"), localized("End ▶", "drawing options segment") }, true);
    m_threeD = addCheckBox(QStringLiteral("threeD"), localized("3D", "drawing options check box"));
    m_animate = addCheckBox(QStringLiteral("animate"), localized("Glare", "drawing options check box"));
    m_ghostIntensity = addSlider(QStringLiteral("ghostIntensity"), localized("Ghost", "drawing options label"), 0, strongest);
    m_glowIntensity = addSlider(QStringLiteral("glowIntensity"), localized("Glow", "drawing options label"), 0, strongest);

    connect(m_lineType, &SegmentedControl::segmentClicked, this, [this] {
        const int segment = m_lineType->selectedSegment();
        // Segment 1 gives dashed and 2 gives hidden; 0 and any other number fall through to solid.
        const auto type = segment == 1 ? DrawingObjectLineType::dashed
            : segment == 2             ? DrawingObjectLineType::hidden
                                       : DrawingObjectLineType::solid;
        change<MovePlayer>([type](MovePlayer& player) { player.setMovePlayerLineType(type); },
            [type] { Prefs::movePlayer().setLineType(type); });
    });
    connect(m_arrows, &SegmentedControl::segmentClicked, this, [this] {
        const auto type = arrowTypeShown(*m_arrows);
        change<MovePlayer>(
            [type](MovePlayer& player) {
                // Compared before the assignment: afterwards both sides are equal and redraw would
                // be told that nothing changed.
                const bool changed = player.arrowType != type;
                player.arrowType = type;
                redraw(player, changed, true);
            },
            [type] { Prefs::movePlayer().setArrowType(type); });
    });
    // QCheckBox emits clicked for a click and not for setChecked, so it suits edits made by the
    // user.
    connect(m_threeD, &QCheckBox::clicked, this, [this](bool on) {
        // The flag is passed as a pointer to member, so one helper serves both threeD and animate.
        change<MovePlayer>([on](MovePlayer& player) { setShapeFlag(player, &DrawingObjectShape::threeD, on); },
            [on] { Prefs::movePlayer().setThreeD(on); });
    });
    connect(m_animate, &QCheckBox::clicked, this, [this](bool on) {
        change<MovePlayer>([on](MovePlayer& player) { setShapeFlag(player, &DrawingObjectShape::animate, on); },
            [on] { Prefs::movePlayer().setAnimate(on); });
    });
    // The ghost slider edits what the drawing and the preferences call plain intensity; the glow
    // slider has a value of its own.
    connect(m_ghostIntensity, &QSlider::valueChanged, this, [this] {
        const double value = sliderValue(*m_ghostIntensity);
        change<MovePlayer>([value](MovePlayer& player) { player.setIntensity(value); },
            [value] { Prefs::movePlayer().setIntensity(float(value)); }, Rerender::whenEdited);
    });
    connect(m_glowIntensity, &QSlider::valueChanged, this, [this] {
        const double value = sliderValue(*m_glowIntensity);
        change<MovePlayer>([value](MovePlayer& player) { player.setGlowIntensity(value); },
            [value] { Prefs::movePlayer().setGlowIntensity(float(value)); }, Rerender::whenEdited);
    });
}

void DrawingToolSubToolbarMovePlayer::showLineType(DrawingObjectLineType type)
{
    // Uses the enum's raw value as the segment number. This fits the click handler only while
    // solid is 0, dashed 1 and hidden 2, so a new order has to change in both places.
    m_lineType->setSelectedSegment(rawValue(type));
}

void DrawingToolSubToolbarMovePlayer::updateFromObject()
{
    const auto player = selectedOfKind<MovePlayer>();
    // With no move-player selected the controls keep what they last showed.
    if (!player)
        return;
    // The effective type can differ from the one set, so Hidden may light up without having been
    // clicked.
    showLineType(player->effectiveLineType());
    showArrowType(*m_arrows, player->arrowType);
    setChecked(*m_threeD, player->threeD);
    setChecked(*m_animate, player->animate);
    setSliderValue(*m_ghostIntensity, player->intensity());
    setSliderValue(*m_glowIntensity, player->glowIntensity());
}

void DrawingToolSubToolbarMovePlayer::updateFromDefaults()
{
    const auto& defaults = Prefs::movePlayer();
    // A default belongs to no drawing with move points, so the stored type is shown as it is.
    showLineType(defaults.lineType());
    showArrowType(*m_arrows, defaults.arrowType());
    setChecked(*m_threeD, defaults.threeD());
    setChecked(*m_animate, defaults.animate());
    setSliderValue(*m_ghostIntensity, defaults.intensity());
    setSliderValue(*m_glowIntensity, defaults.glowIntensity());
}

DrawingToolSubToolbarCalloutPlayer::DrawingToolSubToolbarCalloutPlayer(QWidget* parent)
    : DrawingToolSubToolbarView(DrawingObjectType::calloutPlayer, parent)
{
    m_glowIntensity = addSlider(QStringLiteral("glowIntensity"), localized("Glow", "drawing options label"), 0, strongest);
    connect(m_glowIntensity, &QSlider::valueChanged, this, [this] {
        const double value = sliderValue(*m_glowIntensity);
        // The drawing takes the double; the preference is narrowed to float, so a default can come
        // back slightly rounded.
        change<DrawingObjectCalloutPlayer>([value](DrawingObjectCalloutPlayer& player) { player.setGlowIntensity(value); },
            [value] { Prefs::calloutPlayer().setGlowIntensity(float(value)); }, Rerender::whenEdited);
    });
}

void DrawingToolSubToolbarCalloutPlayer::updateFromObject()
{
    // Without a selected call-out the slider stays where it is.
    if (const auto player = selectedOfKind<DrawingObjectCalloutPlayer>())
        setSliderValue(*m_glowIntensity, player->glowIntensity());
}

void DrawingToolSubToolbarCalloutPlayer::updateFromDefaults()
{
    setSliderValue(*m_glowIntensity, Prefs::calloutPlayer().glowIntensity());
}
