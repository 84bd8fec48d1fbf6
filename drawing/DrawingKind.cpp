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

using KindKeys = PreferenceIdentifier::DrawingTool;
using KindType = DrawingObjectType;
using KindEntry = DrawingKind;

// By raw id, from 1 up without gaps: the stored "type" of each kind.
constexpr std::array kindTable {
    KindEntry { KindType::text, "Text", &readKind<DrawingObjectText>, 110, KindKeys::Text::DrawingToolTextColorV2,
        KindKeys::Text::DrawingToolTextAlphaV2, nullptr, 0 },
    KindEntry { KindType::line, "Line", &readKind<DrawingObjectLine>, 60, KindKeys::Line::DrawingToolLineColorV2,
        KindKeys::Line::DrawingToolLineAlphaV2, KindKeys::Line::DrawingToolLineLineWidthV2, 0 },
    KindEntry { KindType::oval, "Oval", &readKind<DrawingObjectOval>, 50,
        KindKeys::Shape::Oval::DrawingToolShapeOvalColorV2, KindKeys::Shape::Oval::DrawingToolShapeOvalAlphaV2,
        KindKeys::Shape::Oval::DrawingToolShapeOvalLineWidthV2, 0 },
    KindEntry { KindType::rect, "Rect", &readKind<DrawingObjectRect>, 50,
        KindKeys::Shape::Rect::DrawingToolShapeRectColorV2, KindKeys::Shape::Rect::DrawingToolShapeRectAlphaV2,
        KindKeys::Shape::Rect::DrawingToolShapeRectLineWidthV2, 0 },
    KindEntry { KindType::area, "Area", &readKind<DrawingObjectArea>, 0, KindKeys::Area::DrawingToolAreaColorV2,
        KindKeys::Area::DrawingToolAreaAlphaV2, KindKeys::Area::DrawingToolAreaLineWidthV2, 0 },
    KindEntry { KindType::freehand, "Freehand", &readKind<DrawingObjectFreehand>, 111,
        KindKeys::Freehand::DrawingToolFreehandColorV2, KindKeys::Freehand::DrawingToolFreehandAlphaV2,
        KindKeys::Freehand::DrawingToolFreehandLineWidthV2, 0 },
    KindEntry { KindType::spotlight, "Spotlight", &readKind<DrawingObjectSpotlight>, 90,
        KindKeys::SpotLight::DrawingToolSpotlightColorV2, KindKeys::SpotLight::DrawingToolSpotlightAlphaV2,
        KindKeys::SpotLight::DrawingToolSpotlightLineWidthV2, KindEntry::spotlight },
    KindEntry { KindType::pointer, "Pointer", &readKind<DrawingObjectPointer>, 20,
        KindKeys::Pointer::DrawingToolPointerColorV2, KindKeys::Pointer::DrawingToolPointerAlphaV2,
        KindKeys::Pointer::DrawingToolPointerLineWidthV2, 0 },
    KindEntry { KindType::spotlightConnector, "SpotlightConnector", &readKind<DrawingObjectSpotlightConnector>, 10,
        KindKeys::SpotLightConnector::DrawingToolSpotLightConnectorColorV2,
        KindKeys::SpotLightConnector::DrawingToolSpotLightConnectorAlphaV2,
        KindKeys::SpotLightConnector::DrawingToolSpotLightConnectorLineWidthV2, KindEntry::connector },
    KindEntry { KindType::movePlayer, "MovePlayer", &readKind<DrawingObjectMovePlayer>, 95,
        KindKeys::MovePlayer::DrawingToolMovePlayerColorV2, KindKeys::MovePlayer::DrawingToolMovePlayerAlphaV2,
        KindKeys::MovePlayer::DrawingToolMovePlayerLineWidthV2, KindEntry::playerEffect },
    KindEntry { KindType::zoom, "Zoom", &readKind<DrawingObjectZoom>, 120, KindKeys::Zoom::DrawingToolZoomColorV2,
        KindKeys::Zoom::DrawingToolZoomAlphaV2, KindKeys::Zoom::DrawingToolZoomWidthV2, KindEntry::lens },
    KindEntry { KindType::calloutPlayer, "CalloutPlayer", &readKind<DrawingObjectCalloutPlayer>, 95,
        KindKeys::CalloutPlayer::DrawingToolCalloutPlayerColorV2,
        KindKeys::CalloutPlayer::DrawingToolCalloutPlayerAlphaV2, nullptr, KindEntry::playerEffect },
    KindEntry { KindType::quadrant, "Quadrant", &readKind<DrawingObjectQuadrant>, 50,
        KindKeys::Quadrant::DrawingToolQuadrantColor, KindKeys::Quadrant::DrawingToolQuadrantAlpha,
        KindKeys::Quadrant::DrawingToolQuadrantLineWidth, 0 },
};

constexpr bool numberedInOrder()
{
    for (size_t i = 0; i < kindTable.size(); ++i) {
        if (static_cast<size_t>(kindTable[i].type) != i + 1)
            return false;
    }
    return true;
}
// The raw id is the index + 1, so that finding a kind is an index and no raw id can be missed.
static_assert(numberedInOrder(), "drawing kinds are listed by raw id, from 1 up without gaps");

} // namespace

std::span<const DrawingKind> DrawingKind::all()
{
    return kindTable;
}

const DrawingKind* DrawingKind::find(DrawingObjectType type)
{
    const auto raw = static_cast<long long>(type);
    return raw >= 1 && raw <= static_cast<long long>(kindTable.size()) ? &kindTable[static_cast<size_t>(raw - 1)]
                                                                       : nullptr;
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
    if (raw < 0 || raw > static_cast<long long>(kindTable.size()))
        return std::nullopt;
    return static_cast<DrawingObjectType>(raw);
}
