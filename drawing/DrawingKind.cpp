#include "drawing/DrawingKind.h"

#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectCalloutPlayer.h"
#include "drawing/DrawingObjectFreehand.h"
#include "drawing/DrawingObjectLine.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingObjectOval.h"
#include "drawing/DrawingObjectPointer.h"
#include "drawing/DrawingObjectQuadrant.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingObjectZoom.h"
#include "services/PreferenceIdentifier.h"

#include <algorithm>
#include <array>

namespace {

template <class Kind>
std::shared_ptr<DrawingObject> readKind(const QVariantMap& dictionary, const DrawingObjectCommonValues& common)
{
    return Kind::fromDictionary(dictionary, common);
}

using Keys = PreferenceIdentifier::DrawingTool;
using T = DrawingObjectType;
using K = DrawingKind;

// By raw id, from 1 up without gaps: the stored "type" of each kind.
constexpr std::array kinds {
    K { T::text, "Text", &readKind<DrawingObjectText>, 110, Keys::Text::DrawingToolTextColorV2,
        Keys::Text::DrawingToolTextAlphaV2, nullptr, 0 },
    K { T::line, "Line", &readKind<DrawingObjectLine>, 60, Keys::Line::DrawingToolLineColorV2,
        Keys::Line::DrawingToolLineAlphaV2, Keys::Line::DrawingToolLineLineWidthV2, 0 },
    K { T::oval, "Oval", &readKind<DrawingObjectOval>, 50, Keys::Shape::Oval::DrawingToolShapeOvalColorV2,
        Keys::Shape::Oval::DrawingToolShapeOvalAlphaV2, Keys::Shape::Oval::DrawingToolShapeOvalLineWidthV2, 0 },
    K { T::rect, "Rect", &readKind<DrawingObjectRect>, 50, Keys::Shape::Rect::DrawingToolShapeRectColorV2,
        Keys::Shape::Rect::DrawingToolShapeRectAlphaV2, Keys::Shape::Rect::DrawingToolShapeRectLineWidthV2, 0 },
    K { T::area, "Area", &readKind<DrawingObjectArea>, 0, Keys::Area::DrawingToolAreaColorV2,
        Keys::Area::DrawingToolAreaAlphaV2, Keys::Area::DrawingToolAreaLineWidthV2, 0 },
    K { T::freehand, "Freehand", &readKind<DrawingObjectFreehand>, 111, Keys::Freehand::DrawingToolFreehandColorV2,
        Keys::Freehand::DrawingToolFreehandAlphaV2, Keys::Freehand::DrawingToolFreehandLineWidthV2, 0 },
    K { T::spotlight, "Spotlight", &readKind<DrawingObjectSpotlight>, 90, Keys::SpotLight::DrawingToolSpotlightColorV2,
        Keys::SpotLight::DrawingToolSpotlightAlphaV2, Keys::SpotLight::DrawingToolSpotlightLineWidthV2, K::spotlight },
    K { T::pointer, "Pointer", &readKind<DrawingObjectPointer>, 20, Keys::Pointer::DrawingToolPointerColorV2,
        Keys::Pointer::DrawingToolPointerAlphaV2, Keys::Pointer::DrawingToolPointerLineWidthV2, 0 },
    K { T::spotlightConnector, "SpotlightConnector", &readKind<DrawingObjectSpotlightConnector>, 10,
        Keys::SpotLightConnector::DrawingToolSpotLightConnectorColorV2,
        Keys::SpotLightConnector::DrawingToolSpotLightConnectorAlphaV2,
        Keys::SpotLightConnector::DrawingToolSpotLightConnectorLineWidthV2, K::connector },
    K { T::movePlayer, "MovePlayer", &readKind<DrawingObjectMovePlayer>, 95,
        Keys::MovePlayer::DrawingToolMovePlayerColorV2, Keys::MovePlayer::DrawingToolMovePlayerAlphaV2,
        Keys::MovePlayer::DrawingToolMovePlayerLineWidthV2, K::playerEffect },
    K { T::zoom, "Zoom", &readKind<DrawingObjectZoom>, 120, Keys::Zoom::DrawingToolZoomColorV2,
        Keys::Zoom::DrawingToolZoomAlphaV2, Keys::Zoom::DrawingToolZoomWidthV2, K::lens },
    K { T::calloutPlayer, "CalloutPlayer", &readKind<DrawingObjectCalloutPlayer>, 95,
        Keys::CalloutPlayer::DrawingToolCalloutPlayerColorV2, Keys::CalloutPlayer::DrawingToolCalloutPlayerAlphaV2,
        nullptr, K::playerEffect },
    K { T::quadrant, "Quadrant", &readKind<DrawingObjectQuadrant>, 50, Keys::Quadrant::DrawingToolQuadrantColor,
        Keys::Quadrant::DrawingToolQuadrantAlpha, Keys::Quadrant::DrawingToolQuadrantLineWidth, 0 },
};

constexpr bool numberedInOrder()
{
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (static_cast<size_t>(kinds[i].type) != i + 1)
            return false;
    }
    return true;
}
// The raw id is the index + 1, so that finding a kind is an index and no raw id can be missed.
static_assert(numberedInOrder(), "drawing kinds are listed by raw id, from 1 up without gaps");

} // namespace

std::span<const DrawingKind> DrawingKind::all()
{
    return kinds;
}

const DrawingKind* DrawingKind::find(DrawingObjectType type)
{
    const auto raw = static_cast<long long>(type);
    return raw >= 1 && raw <= static_cast<long long>(kinds.size()) ? &kinds[static_cast<size_t>(raw - 1)] : nullptr;
}

bool DrawingKind::is(DrawingObjectType type, Trait trait)
{
    const DrawingKind* kind = find(type);
    return kind && kind->is(trait);
}

QString DrawingKind::words() const
{
    QString result;
    for (const QChar c : QString::fromLatin1(name)) {
        if (c.isUpper() && !result.isEmpty())
            result.append(QLatin1Char(' '));
        result.append(c.toLower());
    }
    return result;
}

std::optional<DrawingObjectType> drawingObjectTypeFromRaw(long long raw)
{
    if (raw < 0 || raw > static_cast<long long>(kinds.size()))
        return std::nullopt;
    return static_cast<DrawingObjectType>(raw);
}
