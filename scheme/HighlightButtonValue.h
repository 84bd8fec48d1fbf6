#pragma once

#include "scheme/HighlightButtonOptions.h"
#include "scheme/HighlightButtonSetValueForType.h"
#include "scheme/HighlightButtonType.h"
#include "services/TextContextAlignment.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

class HighlightButton;
class HighlightVariableColor;

// One value of an editable button property (HighlightButtonSetValueForType); monostate stands for an absent value.
using HighlightButtonValue = std::variant<std::monostate, QRectF, QSizeF, double, QString, HighlightButtonType, bool,
    HighlightButtonLiveComment, HighlightEventTriggerActionType, HighlightTriggerOrder, HighlightEventBehaviour,
    HighlightButtonAllowChangeStateType, TextContextAlignment, std::int32_t, QColor, QImage,
    std::shared_ptr<HighlightVariableColor>>;

// The read and write rules of each property for the board's multi-button setters.
//
// Contract:
// - value() answers the committed value where the button keeps one (oldRect, oldName, oldRotation, oldNameSize),
//   else the live one; setValue() stores and then re-commits that snapshot from what the button now holds.
// - An absent value keeps a plain property as it is and clears an optional one (background image, colour
//   variable, custom notification text). A value of the wrong alternative counts as absent.
// - Equality is exact: numbers and geometry without tolerance, strings by their canonical form, colours and images
//   by value, colour variables by identity; absent equals only absent.
namespace HighlightButtonValues {
HighlightButtonValue value(const HighlightButton& button, HighlightButtonSetValueForType key);
void setValue(HighlightButton& button, HighlightButtonSetValueForType key, const HighlightButtonValue& value);
bool equal(const HighlightButtonValue& a, const HighlightButtonValue& b);
// The live value that inspectors show (no committed snapshots).
HighlightButtonValue liveValue(const HighlightButton& button, HighlightButtonSetValueForType key);
// The shared live value of at least two buttons; nothing when fewer are given or one of them differs.
std::optional<HighlightButtonValue> commonValue(
    const std::vector<std::shared_ptr<HighlightButton>>& buttons, HighlightButtonSetValueForType key);
// The shared live value as T; nothing when the buttons differ or the property has another type.
template <typename T>
std::optional<T> commonValueAs(
    const std::vector<std::shared_ptr<HighlightButton>>& buttons, HighlightButtonSetValueForType key)
{
    const auto value = commonValue(buttons, key);
    if (!value)
        return std::nullopt;
    if (const T* held = std::get_if<T>(&*value))
        return *held;
    return std::nullopt;
}
// The localised undo action name of the property.
QString undoActionName(HighlightButtonSetValueForType key);
} // namespace HighlightButtonValues
