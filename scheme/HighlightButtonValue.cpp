/*
 * Reads, writes, compares and names button properties through one key and one variant, so that
 * callers can handle unlike properties alike. Reading takes two routes: value() prefers the
 * committed snapshot of the rect, name, rotation and font size and hands the remaining keys to
 * liveValue(), which asks the button directly. setValue() unpacks the variant, stores it when its
 * type fits, and for those four then renews the snapshot, so the next value() answers what the
 * button now holds. equal() and commonValue() compare such variants.
 */
#include "scheme/HighlightButtonValue.h"

#include "platform/Localized.h"
#include "scheme/HighlightButton.h"

#include <optional>

using ValueKey = HighlightButtonSetValueForType;

namespace {

// The type must match exactly, with no conversion: a variant holding the int32 12 gives nothing
// when asked for a double. Callers therefore treat a value of the wrong type like an absent one.
template <typename T> std::optional<T> valueAs(const HighlightButtonValue& value)
{
    if (const T* held = std::get_if<T>(&value))
        return *held;
    return std::nullopt;
}

// Turns an empty optional into monostate, so that absence is a value that equal() can compare.
template <typename T> HighlightButtonValue fromOptional(const std::optional<T>& value)
{
    if (value)
        return *value;
    return std::monostate();
}

QRectF committedRect(const HighlightButton& button)
{
    return button.oldRect().value_or(button.rect());
}

void recommitRect(HighlightButton& button)
{
    // The cache is cleared before rect() is read, so that the snapshot is not taken from a rect
    // cached before the change.
    button.clearRectCache();
    button.setOldRect(button.rect());
}

// Decides equality for equal(). The overloads for geometry and text win over the template at the
// end, which leaves the other types to their own operator==.
struct ExactEqual {
    bool operator()(const QRectF& a, const QRectF& b) const
    {
        // QRectF's own == compares with a tolerance, which could report a very small move as no
        // change; comparing the numbers one by one does not.
        return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
    }
    bool operator()(const QSizeF& a, const QSizeF& b) const
    {
        return a.width() == b.width() && a.height() == b.height();
    }
    bool operator()(const QString& a, const QString& b) const
    {
        // The plain comparison comes first and spares equal strings the normalising. Otherwise "é"
        // as one code point equals "e" followed by a combining accent, since both have the same
        // composed form.
        return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
    }
    // Shared pointers compare by address here, so two colour variables with equal contents still
    // differ. A NaN double differs even from itself.
    template <typename T> bool operator()(const T& a, const T& b) const { return a == b; }
};

} // namespace

namespace HighlightButtonValues {

// With a committed width of 100 and a live width of 140, this answers 100 and liveValue() 140. The
// geometry keys are all cut from one committed rect, so size and coordinates belong to the same
// state.
HighlightButtonValue value(const HighlightButton& button, ValueKey key)
{
    switch (key) {
    case ValueKey::rect:
        return committedRect(button);
    case ValueKey::size:
        return committedRect(button).size();
    case ValueKey::height:
        return committedRect(button).height();
    case ValueKey::width:
        return committedRect(button).width();
    case ValueKey::position:
        return std::monostate();
    case ValueKey::positionX:
        return committedRect(button).x();
    case ValueKey::positionY:
        return committedRect(button).y();
    case ValueKey::name:
        return button.oldName().value_or(button.rawName());
    case ValueKey::rotation:
        return button.oldRotation().value_or(button.rotation());
    case ValueKey::nameSize:
        return button.oldNameSize().value_or(button.nameSize());
    default:
        return liveValue(button, key);
    }
}

// The alternative returned for a key must be the one setValue() asks for under that key, or a
// value read here would be ignored when written back.
HighlightButtonValue liveValue(const HighlightButton& button, ValueKey key)
{
    switch (key) {
    case ValueKey::rect:
        return button.rect();
    case ValueKey::size:
        return button.size();
    case ValueKey::height:
        return button.size().height();
    case ValueKey::width:
        return button.size().width();
    case ValueKey::position:
        return std::monostate();
    case ValueKey::positionX:
        return button.position().x();
    case ValueKey::positionY:
        return button.position().y();
    case ValueKey::name:
        return button.rawName();
    case ValueKey::type:
        return button.type();
    case ValueKey::beforeClickTime:
        return button.beforeClickTime();
    case ValueKey::afterClickTime:
        return button.afterClickTime();
    case ValueKey::overlapHighlight:
        return button.overlapHighlight();
    case ValueKey::enableAfterClickTime:
        return button.enableAfterClickTime();
    case ValueKey::restartAfterTime:
        return button.restartAfterTime();
    case ValueKey::liveComment:
        return button.liveComment();
    case ValueKey::triggerEvent:
        return button.triggerEvent();
    case ValueKey::triggerEventOrder:
        return button.triggerEventOrder();
    case ValueKey::eventLinkBehaviour:
        return button.eventLinkBehaviour();
    case ValueKey::onlyAcceptLinkedEvents:
        return button.onlyAcceptLinkedEvents();
    case ValueKey::displayName:
        return button.displayName();
    case ValueKey::displayStroke:
        return button.displayStroke();
    case ValueKey::displayHotkey:
        return button.displayHotkey();
    case ValueKey::lockPosition:
        return button.lockPosition();
    case ValueKey::rotation:
        return button.rotation();
    case ValueKey::backgroundImage:
        return fromOptional(button.backgroundImage());
    case ValueKey::nameSize:
        return button.nameSize();
    case ValueKey::textDecorationBold:
        return button.bold();
    case ValueKey::textDecorationItalic:
        return button.italic();
    case ValueKey::textDecorationUnderline:
        return button.underline();
    case ValueKey::textDecorationStrikethrough:
        return button.strikethrough();
    case ValueKey::alignment:
        return button.alignment();
    case ValueKey::backgroundColor:
        return button.effectiveColor();
    case ValueKey::backgroundColorVariable:
        // A null pointer would be a present value to the variant, so a missing variable is turned
        // into monostate to count as absent.
        if (button.backgroundColorVariable())
            return button.backgroundColorVariable();
        return std::monostate();
    case ValueKey::strokeColor:
        return button.strokeColor();
    case ValueKey::nameColor:
        return button.nameColor();
    case ValueKey::allowChangeState:
        return button.allowChangeState();
    case ValueKey::sendNotification:
        return button.sendNotification();
    case ValueKey::notificationCustomText:
        return fromOptional(button.notificationCustomText());
    }
    return std::monostate();
}

void setValue(HighlightButton& button, ValueKey key, const HighlightButtonValue& value)
{
    // Numbers and flags are unpacked once up front because many keys use them; each is empty when
    // the variant holds something else, and the case then leaves the property alone.
    const auto number = valueAs<double>(value);
    const auto flag = valueAs<bool>(value);
    switch (key) {
    // Without a rect the live one is kept and becomes the committed one, so an absent value still
    // renews the snapshot.
    case ValueKey::rect:
        if (const QRectF* rect = std::get_if<QRectF>(&value))
            button.commitRect(*rect);
        else
            recommitRect(button);
        return;
    case ValueKey::size:
        if (auto size = valueAs<QSizeF>(value))
            button.setSize(*size);
        // Runs even without a new size: the snapshot is renewed from the button, not from the
        // value passed in, so it holds what the button made of it.
        recommitRect(button);
        return;
    // Only one side changes and the other is taken from the live size, not the committed one:
    // height 60 on a live 120 by 40 button sets 120 by 60.
    case ValueKey::height:
        if (number)
            button.setSize(QSizeF(button.size().width(), *number));
        recommitRect(button);
        return;
    case ValueKey::width:
        if (number)
            button.setSize(QSizeF(*number, button.size().height()));
        recommitRect(button);
        return;
    // Ignored on writing just as it is absent on reading; a move is made through positionX and
    // positionY.
    case ValueKey::position:
        return;
    case ValueKey::positionX:
        if (number)
            button.setPosition(QPointF(*number, button.position().y()));
        recommitRect(button);
        return;
    case ValueKey::positionY:
        if (number)
            button.setPosition(QPointF(button.position().x(), *number));
        recommitRect(button);
        return;
    case ValueKey::name:
        if (auto text = valueAs<QString>(value))
            button.setName(*text);
        // The name is read back after the store, so the snapshot follows the button and a call
        // without text commits the current name.
        button.setOldName(button.rawName());
        return;
    case ValueKey::type:
        if (auto type = valueAs<HighlightButtonType>(value))
            button.setType(*type);
        return;
    case ValueKey::beforeClickTime:
        if (number)
            button.setBeforeClickTime(*number);
        return;
    case ValueKey::afterClickTime:
        if (number)
            button.setAfterClickTime(*number);
        return;
    case ValueKey::overlapHighlight:
        if (flag)
            button.setOverlapHighlight(*flag);
        return;
    case ValueKey::enableAfterClickTime:
        if (flag)
            button.setEnableAfterClickTime(*flag);
        return;
    case ValueKey::restartAfterTime:
        if (flag)
            button.setRestartAfterTime(*flag);
        return;
    case ValueKey::liveComment:
        if (auto when = valueAs<HighlightButtonLiveComment>(value))
            button.setLiveComment(*when);
        return;
    case ValueKey::triggerEvent:
        if (auto when = valueAs<HighlightEventTriggerActionType>(value))
            button.setTriggerEvent(*when);
        return;
    case ValueKey::triggerEventOrder:
        if (auto order = valueAs<HighlightTriggerOrder>(value))
            button.setTriggerEventOrder(*order);
        return;
    case ValueKey::eventLinkBehaviour:
        if (auto behaviour = valueAs<HighlightEventBehaviour>(value))
            button.setEventLinkBehaviour(*behaviour);
        return;
    case ValueKey::onlyAcceptLinkedEvents:
        if (flag)
            button.setOnlyAcceptLinkedEvents(*flag);
        return;
    case ValueKey::displayName:
        if (flag)
            button.setDisplayName(*flag);
        return;
    case ValueKey::displayStroke:
        if (flag)
            button.setDisplayStroke(*flag);
        return;
    case ValueKey::displayHotkey:
        if (flag)
            button.setDisplayHotkey(*flag);
        return;
    case ValueKey::lockPosition:
        if (flag)
            button.setLockPosition(*flag);
        return;
    case ValueKey::rotation:
        if (number) {
            button.setRotation(*number);
            // The cached rect may date from the old angle, so it is dropped once the new one is
            // stored.
            button.clearRectCache();
        }
        button.setOldRotation(button.rotation());
        return;
    case ValueKey::backgroundImage:
        // The optional is passed on as it is: an absent value or one of the wrong type clears the
        // image instead of keeping it.
        button.setBackgroundImage(valueAs<QImage>(value));
        return;
    case ValueKey::nameSize:
        // The font size travels as int32; a double such as 14.0 is not taken, yet the snapshot is
        // still renewed.
        if (auto points = valueAs<std::int32_t>(value))
            button.setNameSize(*points);
        button.setOldNameSize(button.nameSize());
        return;
    case ValueKey::textDecorationBold:
        if (flag)
            button.setBold(*flag);
        return;
    case ValueKey::textDecorationItalic:
        if (flag)
            button.setItalic(*flag);
        return;
    case ValueKey::textDecorationUnderline:
        if (flag)
            button.setUnderline(*flag);
        return;
    case ValueKey::textDecorationStrikethrough:
        if (flag)
            button.setStrikethrough(*flag);
        return;
    case ValueKey::alignment:
        if (auto alignment = valueAs<TextContextAlignment>(value))
            button.setAlignment(*alignment);
        return;
    case ValueKey::backgroundColor: {
        // Read before the variable is dropped, so that the fallback is the colour in effect while
        // the variable was still set.
        const QColor color = valueAs<QColor>(value).value_or(button.effectiveColor());
        // A plain colour replaces the variable. To restore both properties, write the colour first
        // and the variable last, as the other order would lose the variable.
        button.setBackgroundColorVariable(nullptr);
        button.setBackgroundColor(color);
        return;
    }
    case ValueKey::backgroundColorVariable:
        button.setBackgroundColorVariable(valueAs<std::shared_ptr<HighlightVariableColor>>(value).value_or(nullptr));
        return;
    case ValueKey::strokeColor:
        if (auto color = valueAs<QColor>(value))
            button.setStrokeColor(*color);
        return;
    case ValueKey::nameColor:
        if (auto color = valueAs<QColor>(value))
            button.setNameColor(*color);
        return;
    case ValueKey::allowChangeState:
        if (auto when = valueAs<HighlightButtonAllowChangeStateType>(value))
            button.setAllowChangeState(*when);
        return;
    case ValueKey::sendNotification:
        if (flag)
            button.setSendNotification(*flag);
        return;
    case ValueKey::notificationCustomText:
        // An empty string is a present value and is passed on as such; only absence or a wrong
        // type clears the text.
        button.setNotificationCustomText(valueAs<QString>(value));
        return;
    }
}

bool equal(const HighlightButtonValue& a, const HighlightButtonValue& b)
{
    // Differing types are unequal before any value is looked at, so the int32 0 is not the double
    // 0.0. The check also keeps the std::get below from throwing, as both sides then hold the same
    // alternative.
    if (a.index() != b.index())
        return false;
    return std::visit(
        [&b](const auto& held) {
            using T = std::decay_t<decltype(held)>;
            return ExactEqual()(held, std::get<T>(b));
        },
        a);
}

// An empty result means that nothing is shared; a result holding monostate means that the buttons
// agree on having no value, for instance no background image. Callers must tell the two apart. The
// list must hold no null pointers.
std::optional<HighlightButtonValue> commonValue(
    const std::vector<std::shared_ptr<HighlightButton>>& buttons, ValueKey key)
{
    if (buttons.size() < 2)
        return std::nullopt;
    const HighlightButtonValue first = liveValue(*buttons.front(), key);
    for (const auto& button : buttons) {
        // One mismatch settles it: live widths of 80, 80 and 90 give nothing at the third button,
        // whatever their committed widths are.
        if (!equal(liveValue(*button, key), first))
            return std::nullopt;
    }
    return first;
}

QString undoActionName(ValueKey key)
{
    switch (key) {
    case ValueKey::rect:
        return localized("change rect", "Change rect");
    // The three size keys share one text, as the position keys and the text decorations do below.
    case ValueKey::size:
    case ValueKey::height:
    case ValueKey::width:
        return localized("change size", "Change size");
    case ValueKey::position:
    case ValueKey::positionX:
    case ValueKey::positionY:
        return localized("change position", "Change position");
    case ValueKey::name:
        return localized("change name", "Change name");
    case ValueKey::type:
        return localized("change type", "Change type of button");
    case ValueKey::beforeClickTime:
        return localized("before time", "Before time for button");
    case ValueKey::afterClickTime:
        return localized("after time", "after time for button");
    case ValueKey::overlapHighlight:
        return localized("overlap highlight", "Overlap highlight for button");
    case ValueKey::enableAfterClickTime:
        return localized("after time", "After time for button");
    case ValueKey::restartAfterTime:
        return localized("restart after time", "Restart after for button");
    case ValueKey::liveComment:
        return localized("comment during highlighting changed", "comment during highlighting changed");
    case ValueKey::triggerEvent:
        return localized("trigger event", "Change trigger event");
    case ValueKey::triggerEventOrder:
        return localized("trigger event order", "Change trigger event order");
    case ValueKey::eventLinkBehaviour:
        return localized("event link behaviour", "Change event link behaviour for button");
    case ValueKey::onlyAcceptLinkedEvents:
        return localized("only linked events", "Change only linked events for button");
    case ValueKey::displayName:
        return localized("change show/hide of name", "Change if the name should be displayed on the button");
    case ValueKey::displayStroke:
        return localized("change show/hide of button border", "Change if the border should be displayed on the button");
    case ValueKey::displayHotkey:
        return localized("change show/hide of hotkey", "Change if the hotkey should be displayed on the button");
    case ValueKey::lockPosition:
        return localized("change lock position", "Change lock position");
    case ValueKey::rotation:
        return localized("change rotation", "Change rotation of the button");
    case ValueKey::backgroundImage:
        return localized("change background image", "Change background image for button");
    case ValueKey::nameSize:
        return localized("change font size", "Change font size of button");
    case ValueKey::textDecorationBold:
    case ValueKey::textDecorationItalic:
    case ValueKey::textDecorationUnderline:
    case ValueKey::textDecorationStrikethrough:
        return localized("change text decoration", "Change text decoration for button");
    case ValueKey::alignment:
        return localized("change text alignment", "Change text alignment for button");
    case ValueKey::backgroundColor:
        return localized("change background colour", "Change background colour for button");
    case ValueKey::backgroundColorVariable:
        return localized("change background colour variable", "Change background colour variable for button");
    case ValueKey::strokeColor:
        return localized("change border colour", "Change border colour for button");
    case ValueKey::nameColor:
        return localized("change text colour", "Change text colour for button");
    case ValueKey::allowChangeState:
        return localized("allow state change", "Change allow state change");
    case ValueKey::sendNotification:
        return localized("change send notification", "Changed send notification on button");
    case ValueKey::notificationCustomText:
        return localized("change notification custom text", "Changed send notification custom text");
    }
    // Only a key without a case above gets here, and its action name is empty.
    return {};
}

} // namespace HighlightButtonValues
