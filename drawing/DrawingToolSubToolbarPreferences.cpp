/*
 * Translates the drawing tools' options between typed values and the entries Preferences keeps. A
 * getter goes through one of the stored helpers, which fixes the kind to read, and enumerations
 * and fills are then converted with a replacement for unusable values; a setter goes the other way
 * through store(), storeRaw() or storeFill(). The reader and the writer of an option must
 * therefore agree on both key and stored kind. Line, move player, oval and rectangle get their
 * keys through a base class, while the other tools name theirs in each method. The functions at
 * the end hand out one object per tool.
 */
#include "drawing/DrawingToolSubToolbarPreferences.h"

#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

namespace {

using Keys = PreferenceIdentifier::DrawingTool;

// A value of another stored kind reads as that kind's zero.
qint64 storedInt(const char* key)
{
    // The fallback 0 runs through the same converters as a stored number, so each converter has to
    // give a usable choice for it.
    return Preferences::getInt(QString::fromLatin1(key), 0);
}

// The fallback is off, so an option with nothing to read counts as disabled.
bool storedBool(const char* key)
{
    return Preferences::getBool(QString::fromLatin1(key), false);
}

// Unlike the enumerations, numbers get no range check here or in the getters built on this:
// strengths, zoom level and angle come back as Preferences hands them over.
float storedFloat(const char* key)
{
    return Preferences::getFloat(QString::fromLatin1(key), 0.0f);
}

// Gives text unchecked; a caller that expects one of a few words, like the text alignment, has to
// sort out the rest itself.
QString storedText(const char* key)
{
    return Preferences::getString(QString::fromLatin1(key), QString());
}

// The QVariant takes its kind from the argument (bool, float, text, colour), and the matching
// reader asks for that same kind. Passing a different type here compiles, but the option would
// then read back as zero.
void store(const char* key, const QVariant& value)
{
    Preferences::set(QString::fromLatin1(key), value);
}

void storeRaw(const char* key, int raw)
{
    // Widened so that the variant holds a 64-bit integer, the kind storedInt() works with, and not
    // a plain int.
    store(key, qint64(raw));
}

// Compares the full 64-bit number, so 4294967297 is solid and not dashed, as it would be after
// narrowing to 32 bits. 0, -1 and 7 are solid too. The setters write rawValue(), which has to keep
// 1 for dashed and 2 for hidden, or saved choices would change their meaning.
DrawingObjectLineType lineTypeOf(qint64 raw)
{
    if (raw == 1)
        return DrawingObjectLineType::dashed;
    if (raw == 2)
        return DrawingObjectLineType::hidden;
    return DrawingObjectLineType::solid;
}

// A number that stands for no arrow type gives an empty optional, which becomes a line without
// arrows.
DrawingObjectLineArrowType arrowTypeOf(qint64 raw)
{
    return drawingObjectLineArrowTypeFromRaw(raw).value_or(DrawingObjectLineArrowType::none);
}

// Shared by oval, rectangle and area, so a change of the fallback reaches all three.
DrawingObjectDrawType drawTypeOf(qint64 raw)
{
    return drawingObjectDrawTypeFromRaw(raw).value_or(DrawingObjectDrawType::stroke);
}

// Reads the bare variant because absence matters here: a typed read with a default colour could
// not tell "nothing stored" from a real colour.
std::optional<QColor> fillOf(const char* key)
{
    const QVariant value = Preferences::get(QString::fromLatin1(key), QVariant());
    // Tested by exact type, since QVariant would also turn text such as "red" into a colour. The
    // invalid variant used as the fallback fails this test as well and ends as no fill.
    if (value.typeId() != QMetaType::QColor)
        return std::nullopt;
    const QColor colour = value.value<QColor>();
    // Only full transparency means no fill; a colour with alpha 1 of 255 is still returned.
    if (colour.alphaF() == 0)
        return std::nullopt;
    return colour;
}

// Clearing a fill overwrites the entry and does not remove it, so the key goes on holding a
// colour. Empty becomes transparent, and fillOf() turns that back into empty. A red with alpha 0
// is written as it is but also reads back as no fill.
void storeFill(const char* key, const std::optional<QColor>& colour)
{
    store(key, colour ? *colour : QColor(Qt::transparent));
}

} // namespace

// --- line and move player
DrawingToolSubToolbarPreferencesArrow::DrawingToolSubToolbarPreferencesArrow(
    const char* lineTypeKey, const char* arrowTypeKey, const char* threeDKey, const char* animateKey)
    : m_lineTypeKey(lineTypeKey)
    , m_arrowTypeKey(arrowTypeKey)
    , m_threeDKey(threeDKey)
    , m_animateKey(animateKey)
{
}
// The key members are bare pointers to text owned elsewhere. The shared holders live until the
// program ends, so the keys must have static storage.
DrawingObjectLineType DrawingToolSubToolbarPreferencesArrow::lineType() const
{
    return lineTypeOf(storedInt(m_lineTypeKey));
}
// Written at once under the key given at construction, so the line tool and the move player never
// change each other's choice.
void DrawingToolSubToolbarPreferencesArrow::setLineType(DrawingObjectLineType value)
{
    storeRaw(m_lineTypeKey, rawValue(value));
}
// Independent of the line type: a dashed line keeps its arrow setting, and the reverse.
DrawingObjectLineArrowType DrawingToolSubToolbarPreferencesArrow::arrowType() const
{
    return arrowTypeOf(storedInt(m_arrowTypeKey));
}
void DrawingToolSubToolbarPreferencesArrow::setArrowType(DrawingObjectLineArrowType value)
{
    storeRaw(m_arrowTypeKey, rawValue(value));
}
bool DrawingToolSubToolbarPreferencesArrow::threeD() const
{
    return storedBool(m_threeDKey);
}
// Stored as a bool and not through storeRaw(), because storedBool() asks for a bool.
void DrawingToolSubToolbarPreferencesArrow::setThreeD(bool value)
{
    store(m_threeDKey, value);
}
bool DrawingToolSubToolbarPreferencesArrow::animate() const
{
    return storedBool(m_animateKey);
}
void DrawingToolSubToolbarPreferencesArrow::setAnimate(bool value)
{
    store(m_animateKey, value);
}

// The order must follow the base constructor: line type, arrow type, 3D, animate. All four are
// plain character pointers, so two swapped keys would compile and make one option read the other's
// entry.
DrawingToolSubToolbarPreferencesLine::DrawingToolSubToolbarPreferencesLine()
    : DrawingToolSubToolbarPreferencesArrow(Keys::Line::DrawingToolLineLineTypeV2,
        Keys::Line::DrawingToolLineArrowTypeV2, Keys::Line::DrawingToolLineLine3DV2,
        Keys::Line::DrawingToolLineLineAnimateV2)
{
}

// --- oval and rectangle
DrawingToolSubToolbarPreferencesShape::DrawingToolSubToolbarPreferencesShape(
    const char* drawTypeKey, const char* threeDKey, const char* animateKey)
    : m_drawTypeKey(drawTypeKey)
    , m_threeDKey(threeDKey)
    , m_animateKey(animateKey)
{
}
// An unknown number gives stroke through drawTypeOf(), so a damaged entry still leaves a shape
// that can be drawn.
DrawingObjectDrawType DrawingToolSubToolbarPreferencesShape::drawType() const
{
    return drawTypeOf(storedInt(m_drawTypeKey));
}
void DrawingToolSubToolbarPreferencesShape::setDrawType(DrawingObjectDrawType value)
{
    storeRaw(m_drawTypeKey, rawValue(value));
}
bool DrawingToolSubToolbarPreferencesShape::threeD() const
{
    return storedBool(m_threeDKey);
}
void DrawingToolSubToolbarPreferencesShape::setThreeD(bool value)
{
    store(m_threeDKey, value);
}
bool DrawingToolSubToolbarPreferencesShape::animate() const
{
    return storedBool(m_animateKey);
}
void DrawingToolSubToolbarPreferencesShape::setAnimate(bool value)
{
    store(m_animateKey, value);
}

// Passes draw type, 3D and animate in the base's order; as with the line keys, the compiler cannot
// notice a swap.
DrawingToolSubToolbarPreferencesOval::DrawingToolSubToolbarPreferencesOval()
    : DrawingToolSubToolbarPreferencesShape(Keys::Shape::Oval::DrawingToolShapeOvalDrawTypeV2,
        Keys::Shape::Oval::DrawingToolShapeOval3DV2, Keys::Shape::Oval::DrawingToolShapeOvalAnimateV2)
{
}

// Has keys apart from the oval's, so switching 3D on for rectangles leaves ovals flat.
DrawingToolSubToolbarPreferencesRect::DrawingToolSubToolbarPreferencesRect()
    : DrawingToolSubToolbarPreferencesShape(Keys::Shape::Rect::DrawingToolShapeRectDrawTypeV2,
        Keys::Shape::Rect::DrawingToolShapeRect3DV2, Keys::Shape::Rect::DrawingToolShapeRectAnimateV2)
{
}

// --- area
DrawingObjectDrawType DrawingToolSubToolbarPreferencesArea::drawType() const
{
    // Areas have no 3D option, so this class stands apart from the shape base and only shares its
    // conversion of the draw type.
    return drawTypeOf(storedInt(Keys::Area::DrawingToolShapeAreaDrawTypeV2));
}
void DrawingToolSubToolbarPreferencesArea::setDrawType(DrawingObjectDrawType value)
{
    storeRaw(Keys::Area::DrawingToolShapeAreaDrawTypeV2, rawValue(value));
}
bool DrawingToolSubToolbarPreferencesArea::animate() const
{
    return storedBool(Keys::Area::DrawingToolAreaAnimateV2);
}
void DrawingToolSubToolbarPreferencesArea::setAnimate(bool value)
{
    store(Keys::Area::DrawingToolAreaAnimateV2, value);
}

// --- spotlight
using SpotKeys = Keys::SpotLight;
// Beam, pillar, fill and flag are separate switches. Setting one leaves the others alone, so any
// combination can be stored, and a rule that two exclude each other would have to be kept by the
// caller.
bool DrawingToolSubToolbarPreferencesSpotlight::beam() const
{
    return storedBool(SpotKeys::DrawingToolSpotlightBeamV2);
}
void DrawingToolSubToolbarPreferencesSpotlight::setBeam(bool value)
{
    store(SpotKeys::DrawingToolSpotlightBeamV2, value);
}
bool DrawingToolSubToolbarPreferencesSpotlight::pillar() const
{
    return storedBool(SpotKeys::DrawingToolSpotlightPillarV2);
}
void DrawingToolSubToolbarPreferencesSpotlight::setPillar(bool value)
{
    store(SpotKeys::DrawingToolSpotlightPillarV2, value);
}
// A plain switch here, unlike the quadrant fills, which carry a colour.
bool DrawingToolSubToolbarPreferencesSpotlight::fill() const
{
    return storedBool(SpotKeys::DrawingToolSpotlightFillV2);
}
void DrawingToolSubToolbarPreferencesSpotlight::setFill(bool value)
{
    store(SpotKeys::DrawingToolSpotlightFillV2, value);
}
bool DrawingToolSubToolbarPreferencesSpotlight::flag() const
{
    return storedBool(SpotKeys::DrawingToolSpotlightFlagV2);
}
void DrawingToolSubToolbarPreferencesSpotlight::setFlag(bool value)
{
    store(SpotKeys::DrawingToolSpotlightFlagV2, value);
}
bool DrawingToolSubToolbarPreferencesSpotlight::animate() const
{
    return storedBool(SpotKeys::DrawingToolSpotlightAnimateV2);
}
void DrawingToolSubToolbarPreferencesSpotlight::setAnimate(bool value)
{
    store(SpotKeys::DrawingToolSpotlightAnimateV2, value);
}
// The name comes back as stored, without a look at whether such a font is installed.
QString DrawingToolSubToolbarPreferencesSpotlight::fontFamilyName() const
{
    return storedText(SpotKeys::DrawingToolSpotlightFontFamilyNameV2);
}
void DrawingToolSubToolbarPreferencesSpotlight::setFontFamilyName(const QString& value)
{
    store(SpotKeys::DrawingToolSpotlightFontFamilyNameV2, value);
}

// --- spotlight connector
using ConnectorKeys = Keys::SpotLightConnector;
// Uses the same conversion as the line tool, but the connector has neither arrow type nor 3D and
// so does not derive from the arrow class.
DrawingObjectLineType DrawingToolSubToolbarPreferencesSpotlightConnector::lineType() const
{
    return lineTypeOf(storedInt(ConnectorKeys::DrawingToolSpotLightConnectorLineTypeV2));
}
void DrawingToolSubToolbarPreferencesSpotlightConnector::setLineType(DrawingObjectLineType value)
{
    storeRaw(ConnectorKeys::DrawingToolSpotLightConnectorLineTypeV2, rawValue(value));
}
bool DrawingToolSubToolbarPreferencesSpotlightConnector::animate() const
{
    return storedBool(ConnectorKeys::DrawingToolSpotLightConnectorAnimateV2);
}
void DrawingToolSubToolbarPreferencesSpotlightConnector::setAnimate(bool value)
{
    store(ConnectorKeys::DrawingToolSpotLightConnectorAnimateV2, value);
}

// --- move player
using MoveKeys = Keys::MovePlayer;
// Reuses the line options under the move player's keys, again in the base's order; the two
// strengths below have no place in the base and name their keys directly.
DrawingToolSubToolbarPreferencesMovePlayer::DrawingToolSubToolbarPreferencesMovePlayer()
    : DrawingToolSubToolbarPreferencesArrow(MoveKeys::DrawingToolMovePlayerLineTypeV2,
        MoveKeys::DrawingToolMovePlayerArrowTypeV2, MoveKeys::DrawingToolMovePlayerLine3DV2,
        MoveKeys::DrawingToolMovePlayerLineAnimateV2)
{
}
float DrawingToolSubToolbarPreferencesMovePlayer::intensity() const
{
    return storedFloat(MoveKeys::DrawingToolMovePlayerIntensityV2);
}
void DrawingToolSubToolbarPreferencesMovePlayer::setIntensity(float value)
{
    // Goes in as a float; storeRaw() takes an int and would cut 0.5 down to 0.
    store(MoveKeys::DrawingToolMovePlayerIntensityV2, value);
}
float DrawingToolSubToolbarPreferencesMovePlayer::glowIntensity() const
{
    return storedFloat(MoveKeys::DrawingToolMovePlayerGlowIntensityV2);
}
void DrawingToolSubToolbarPreferencesMovePlayer::setGlowIntensity(float value)
{
    store(MoveKeys::DrawingToolMovePlayerGlowIntensityV2, value);
}

// --- callout player
float DrawingToolSubToolbarPreferencesCalloutPlayer::glowIntensity() const
{
    // Has its own key, so the callout's glow and the move player's glow are set separately.
    return storedFloat(Keys::CalloutPlayer::DrawingToolCalloutPlayerGlowIntensityV2);
}
void DrawingToolSubToolbarPreferencesCalloutPlayer::setGlowIntensity(float value)
{
    store(Keys::CalloutPlayer::DrawingToolCalloutPlayerGlowIntensityV2, value);
}

// --- pointer
DrawingObjectPointerType DrawingToolSubToolbarPreferencesPointer::pointerType() const
{
    // The only use of this conversion, hence no helper; numbers without a pointer type become the
    // arrow.
    return drawingObjectPointerTypeFromRaw(storedInt(Keys::Pointer::DrawingToolPointerTypeV2))
        .value_or(DrawingObjectPointerType::arrow);
}
void DrawingToolSubToolbarPreferencesPointer::setPointerType(DrawingObjectPointerType value)
{
    storeRaw(Keys::Pointer::DrawingToolPointerTypeV2, rawValue(value));
}
bool DrawingToolSubToolbarPreferencesPointer::threeD() const
{
    return storedBool(Keys::Pointer::DrawingToolPointer3DV2);
}
void DrawingToolSubToolbarPreferencesPointer::setThreeD(bool value)
{
    store(Keys::Pointer::DrawingToolPointer3DV2, value);
}
bool DrawingToolSubToolbarPreferencesPointer::animate() const
{
    return storedBool(Keys::Pointer::DrawingToolPointerAnimateV2);
}
void DrawingToolSubToolbarPreferencesPointer::setAnimate(bool value)
{
    store(Keys::Pointer::DrawingToolPointerAnimateV2, value);
}

// --- text
DrawingObjectTextAlignment DrawingToolSubToolbarPreferencesText::alignment() const
{
    // Alignment is kept as a word, not a number. The comparison is exact and case-sensitive, so
    // "Center" would not match.
    const QString stored = storedText(Keys::Text::DrawingToolTextAlignmentV2);
    if (stored == QLatin1String("center"))
        return DrawingObjectTextAlignment::center;
    if (stored == QLatin1String("right"))
        return DrawingObjectTextAlignment::right;
    // Covers "left" itself as well as missing or unknown words.
    return DrawingObjectTextAlignment::left;
}
void DrawingToolSubToolbarPreferencesText::setAlignment(DrawingObjectTextAlignment value)
{
    // Bypasses storeRaw(), which would write an integer that alignment() could not read as text.
    store(Keys::Text::DrawingToolTextAlignmentV2, rawValue(value));
}
QString DrawingToolSubToolbarPreferencesText::fontFamilyName() const
{
    return storedText(Keys::Text::DrawingToolTextFontFamilyNameV2);
}
void DrawingToolSubToolbarPreferencesText::setFontFamilyName(const QString& value)
{
    store(Keys::Text::DrawingToolTextFontFamilyNameV2, value);
}

// --- zoom
DrawingObjectZoomShape DrawingToolSubToolbarPreferencesZoom::zoomShape() const
{
    // Only 1 is a rectangle; 0, 2 and -1 all give the oval.
    return storedInt(Keys::Zoom::DrawingToolZoomShapeV2) == 1 ? DrawingObjectZoomShape::rect
                                                              : DrawingObjectZoomShape::oval;
}
void DrawingToolSubToolbarPreferencesZoom::setZoomShape(DrawingObjectZoomShape value)
{
    storeRaw(Keys::Zoom::DrawingToolZoomShapeV2, rawValue(value));
}
float DrawingToolSubToolbarPreferencesZoom::zoomLevel() const
{
    // The fallback is 0, not a neutral factor of 1, so a caller has to expect a level of 0.
    return storedFloat(Keys::Zoom::DrawingToolZoomLevelV2);
}
void DrawingToolSubToolbarPreferencesZoom::setZoomLevel(float value)
{
    store(Keys::Zoom::DrawingToolZoomLevelV2, value);
}
// Darken and blur are separate amounts under their own keys, and neither depends on the zoom
// shape.
float DrawingToolSubToolbarPreferencesZoom::darken() const
{
    return storedFloat(Keys::Zoom::DrawingToolZoomDarkenV2);
}
void DrawingToolSubToolbarPreferencesZoom::setDarken(float value)
{
    store(Keys::Zoom::DrawingToolZoomDarkenV2, value);
}
float DrawingToolSubToolbarPreferencesZoom::blur() const
{
    return storedFloat(Keys::Zoom::DrawingToolZoomBlurV2);
}
void DrawingToolSubToolbarPreferencesZoom::setBlur(float value)
{
    store(Keys::Zoom::DrawingToolZoomBlurV2, value);
}

// --- quadrant
using QuadrantKeys = Keys::Quadrant;
// The quadrant's key constants lack the V2 ending of the other tools' keys. The four fills differ
// only in their key, so each getter must name the same constant as its setter.
std::optional<QColor> DrawingToolSubToolbarPreferencesQuadrant::color1() const
{
    return fillOf(QuadrantKeys::DrawingToolQuadrantColor1);
}
void DrawingToolSubToolbarPreferencesQuadrant::setColor1(const std::optional<QColor>& value)
{
    storeFill(QuadrantKeys::DrawingToolQuadrantColor1, value);
}
std::optional<QColor> DrawingToolSubToolbarPreferencesQuadrant::color2() const
{
    return fillOf(QuadrantKeys::DrawingToolQuadrantColor2);
}
void DrawingToolSubToolbarPreferencesQuadrant::setColor2(const std::optional<QColor>& value)
{
    storeFill(QuadrantKeys::DrawingToolQuadrantColor2, value);
}
std::optional<QColor> DrawingToolSubToolbarPreferencesQuadrant::color3() const
{
    return fillOf(QuadrantKeys::DrawingToolQuadrantColor3);
}
void DrawingToolSubToolbarPreferencesQuadrant::setColor3(const std::optional<QColor>& value)
{
    storeFill(QuadrantKeys::DrawingToolQuadrantColor3, value);
}
std::optional<QColor> DrawingToolSubToolbarPreferencesQuadrant::color4() const
{
    return fillOf(QuadrantKeys::DrawingToolQuadrantColor4);
}
void DrawingToolSubToolbarPreferencesQuadrant::setColor4(const std::optional<QColor>& value)
{
    storeFill(QuadrantKeys::DrawingToolQuadrantColor4, value);
}
bool DrawingToolSubToolbarPreferencesQuadrant::animate() const
{
    return storedBool(QuadrantKeys::DrawingToolQuadrantAnimate);
}
void DrawingToolSubToolbarPreferencesQuadrant::setAnimate(bool value)
{
    store(QuadrantKeys::DrawingToolQuadrantAnimate, value);
}
float DrawingToolSubToolbarPreferencesQuadrant::angle() const
{
    // Not wrapped into a full turn: a stored 370 comes back as 370.
    return storedFloat(QuadrantKeys::DrawingToolQuadrantAngle);
}
void DrawingToolSubToolbarPreferencesQuadrant::setAngle(float value)
{
    store(QuadrantKeys::DrawingToolQuadrantAngle, value);
}

// --- the shared holders
#define QUORLANE_SHARED_HOLDER(name, Kind)                                                                             \
    Kind& DrawingToolSubToolbarPreferences::name()                                                                     \
    {                                                                                                                  \
        static Kind holder;                                                                                            \
        return holder;                                                                                                 \
    }
// Each use defines one accessor around a function-local static, which C++ initialises once, on the
// first call. The reference stays valid until the program ends, and all callers share the same
// object. The name must match a static function declared in the class, and a new tool needs both
// the declaration and a line here.
QUORLANE_SHARED_HOLDER(line, DrawingToolSubToolbarPreferencesLine)
QUORLANE_SHARED_HOLDER(oval, DrawingToolSubToolbarPreferencesOval)
QUORLANE_SHARED_HOLDER(rect, DrawingToolSubToolbarPreferencesRect)
QUORLANE_SHARED_HOLDER(area, DrawingToolSubToolbarPreferencesArea)
QUORLANE_SHARED_HOLDER(spotlight, DrawingToolSubToolbarPreferencesSpotlight)
QUORLANE_SHARED_HOLDER(spotlightConnector, DrawingToolSubToolbarPreferencesSpotlightConnector)
QUORLANE_SHARED_HOLDER(movePlayer, DrawingToolSubToolbarPreferencesMovePlayer)
QUORLANE_SHARED_HOLDER(calloutPlayer, DrawingToolSubToolbarPreferencesCalloutPlayer)
QUORLANE_SHARED_HOLDER(pointer, DrawingToolSubToolbarPreferencesPointer)
QUORLANE_SHARED_HOLDER(text, DrawingToolSubToolbarPreferencesText)
QUORLANE_SHARED_HOLDER(zoom, DrawingToolSubToolbarPreferencesZoom)
QUORLANE_SHARED_HOLDER(quadrant, DrawingToolSubToolbarPreferencesQuadrant)
#undef QUORLANE_SHARED_HOLDER
