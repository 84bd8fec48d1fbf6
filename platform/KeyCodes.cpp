/*
 * Translates between Mac key codes with flag bits and Qt keys with modifiers, by linear search
 * through three constant tables: printing keys, keypad keys and named keys. The first match wins,
 * so the order of the searches and of rows sharing a code decides the result. stroke goes from Qt
 * to the Mac form through keyCode, modifierFlags and implicitFlags; qtKeyCombination goes back
 * through qtKey and qtModifiers. The two must agree on which bits belong to the key itself, or
 * stored bindings stop matching. Nothing here keeps state between calls.
 */
#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <array>

namespace {

using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;

// Printing keys of the main block: the character they type on a US layout, unshifted and shifted.
// Qt's keys for these characters are their upper-case code points.
struct PrintingKey {
    // 0 is a real code (A), so it cannot stand for "no key"; the lookups return an optional
    // instead.
    quint16 code;
    char16_t plain;
    char16_t shifted;
};

// No character appears in two rows, so the order of this table does not matter.
constexpr std::array printingKeys = {
    PrintingKey { Key::A, u'a', u'A' },
    PrintingKey { Key::B, u'b', u'B' },
    PrintingKey { Key::C, u'c', u'C' },
    PrintingKey { Key::D, u'd', u'D' },
    PrintingKey { Key::E, u'e', u'E' },
    PrintingKey { Key::F, u'f', u'F' },
    PrintingKey { Key::G, u'g', u'G' },
    PrintingKey { Key::H, u'h', u'H' },
    PrintingKey { Key::I, u'i', u'I' },
    PrintingKey { Key::J, u'j', u'J' },
    PrintingKey { Key::K, u'k', u'K' },
    PrintingKey { Key::L, u'l', u'L' },
    PrintingKey { Key::M, u'm', u'M' },
    PrintingKey { Key::N, u'n', u'N' },
    PrintingKey { Key::O, u'o', u'O' },
    PrintingKey { Key::P, u'p', u'P' },
    PrintingKey { Key::Q, u'q', u'Q' },
    PrintingKey { Key::R, u'r', u'R' },
    PrintingKey { Key::S, u's', u'S' },
    PrintingKey { Key::T, u't', u'T' },
    PrintingKey { Key::U, u'u', u'U' },
    PrintingKey { Key::V, u'v', u'V' },
    PrintingKey { Key::W, u'w', u'W' },
    PrintingKey { Key::X, u'x', u'X' },
    PrintingKey { Key::Y, u'y', u'Y' },
    PrintingKey { Key::Z, u'z', u'Z' },
    PrintingKey { Key::Digit1, u'1', u'!' },
    PrintingKey { Key::Digit2, u'2', u'@' },
    PrintingKey { Key::Digit3, u'3', u'#' },
    PrintingKey { Key::Digit4, u'4', u'$' },
    PrintingKey { Key::Digit5, u'5', u'%' },
    PrintingKey { Key::Digit6, u'6', u'^' },
    PrintingKey { Key::Digit7, u'7', u'&' },
    PrintingKey { Key::Digit8, u'8', u'*' },
    PrintingKey { Key::Digit9, u'9', u'(' },
    PrintingKey { Key::Digit0, u'0', u')' },
    PrintingKey { Key::Minus, u'-', u'_' },
    PrintingKey { Key::Equal, u'=', u'+' },
    PrintingKey { Key::LeftBracket, u'[', u'{' },
    PrintingKey { Key::RightBracket, u']', u'}' },
    PrintingKey { Key::Backslash, u'\\', u'|' },
    PrintingKey { Key::Semicolon, u';', u':' },
    PrintingKey { Key::Quote, u'\'', u'"' },
    PrintingKey { Key::Comma, u',', u'<' },
    PrintingKey { Key::Period, u'.', u'>' },
    PrintingKey { Key::Slash, u'/', u'?' },
    PrintingKey { Key::Grave, u'`', u'~' },
    PrintingKey { Key::Space, u' ', u' ' },
};

// Keypad keys that type a character (Qt reports them with the keypad modifier).
struct KeypadKey {
    quint16 code;
    char16_t character;
};

// These characters also occur in printingKeys, '*' for instance as the shifted 8, so a Qt key
// alone cannot select a row here; keyCode needs the keypad modifier for it.
constexpr std::array keypadKeys = {
    KeypadKey { Key::Keypad0, u'0' },
    KeypadKey { Key::Keypad1, u'1' },
    KeypadKey { Key::Keypad2, u'2' },
    KeypadKey { Key::Keypad3, u'3' },
    KeypadKey { Key::Keypad4, u'4' },
    KeypadKey { Key::Keypad5, u'5' },
    KeypadKey { Key::Keypad6, u'6' },
    KeypadKey { Key::Keypad7, u'7' },
    KeypadKey { Key::Keypad8, u'8' },
    KeypadKey { Key::Keypad9, u'9' },
    KeypadKey { Key::KeypadDecimal, u'.' },
    KeypadKey { Key::KeypadMultiply, u'*' },
    KeypadKey { Key::KeypadPlus, u'+' },
    KeypadKey { Key::KeypadMinus, u'-' },
    KeypadKey { Key::KeypadDivide, u'/' },
    KeypadKey { Key::KeypadEquals, u'=' },
};

// Keys that type no character. The first entry of a code is its Qt key; later entries of the
// same code are further Qt keys that mean it.
struct NamedKey {
    quint16 code;
    Qt::Key qtKey;
};

// Command pairs with Key_Control and Control with Key_Meta, the same exchange modifierFlags and
// qtModifiers make; change them together. The codes RightCommand, RightShift, RightControl and
// Function have no row and so convert to nothing.
constexpr std::array namedKeys = {
    NamedKey { Key::Return, Qt::Key_Return },
    NamedKey { Key::Tab, Qt::Key_Tab },
    NamedKey { Key::Tab, Qt::Key_Backtab },
    NamedKey { Key::Delete, Qt::Key_Backspace },
    NamedKey { Key::Escape, Qt::Key_Escape },
    NamedKey { Key::ForwardDelete, Qt::Key_Delete },
    // PC keyboards have Insert where the Mac's Help key sits; the Mac reports it as Help.
    NamedKey { Key::Help, Qt::Key_Insert },
    NamedKey { Key::Help, Qt::Key_Help },
    NamedKey { Key::Home, Qt::Key_Home },
    NamedKey { Key::End, Qt::Key_End },
    NamedKey { Key::PageUp, Qt::Key_PageUp },
    NamedKey { Key::PageDown, Qt::Key_PageDown },
    NamedKey { Key::LeftArrow, Qt::Key_Left },
    NamedKey { Key::RightArrow, Qt::Key_Right },
    NamedKey { Key::DownArrow, Qt::Key_Down },
    NamedKey { Key::UpArrow, Qt::Key_Up },
    NamedKey { Key::KeypadEnter, Qt::Key_Enter },
    NamedKey { Key::KeypadClear, Qt::Key_Clear },
    // The Mac reports a PC keyboard's Num Lock as the keypad's Clear key.
    NamedKey { Key::KeypadClear, Qt::Key_NumLock },
    NamedKey { Key::F1, Qt::Key_F1 },
    NamedKey { Key::F2, Qt::Key_F2 },
    NamedKey { Key::F3, Qt::Key_F3 },
    NamedKey { Key::F4, Qt::Key_F4 },
    NamedKey { Key::F5, Qt::Key_F5 },
    NamedKey { Key::F6, Qt::Key_F6 },
    NamedKey { Key::F7, Qt::Key_F7 },
    NamedKey { Key::F8, Qt::Key_F8 },
    NamedKey { Key::F9, Qt::Key_F9 },
    NamedKey { Key::F10, Qt::Key_F10 },
    NamedKey { Key::F11, Qt::Key_F11 },
    NamedKey { Key::F12, Qt::Key_F12 },
    NamedKey { Key::F13, Qt::Key_F13 },
    NamedKey { Key::F14, Qt::Key_F14 },
    NamedKey { Key::F15, Qt::Key_F15 },
    NamedKey { Key::F16, Qt::Key_F16 },
    NamedKey { Key::F17, Qt::Key_F17 },
    NamedKey { Key::F18, Qt::Key_F18 },
    NamedKey { Key::F19, Qt::Key_F19 },
    NamedKey { Key::F20, Qt::Key_F20 },
    NamedKey { Key::Command, Qt::Key_Control },
    NamedKey { Key::Shift, Qt::Key_Shift },
    NamedKey { Key::Option, Qt::Key_Alt },
    NamedKey { Key::RightOption, Qt::Key_AltGr },
    NamedKey { Key::Control, Qt::Key_Meta },
    NamedKey { Key::CapsLock, Qt::Key_CapsLock },
    NamedKey { Key::VolumeUp, Qt::Key_VolumeUp },
    NamedKey { Key::VolumeDown, Qt::Key_VolumeDown },
    NamedKey { Key::Mute, Qt::Key_VolumeMute },
};

// 'a' (97) becomes 65, which is Qt::Key_A; '!' and the digits pass through unchanged.
constexpr int qtKeyOf(char16_t character)
{
    return (character >= u'a' && character <= u'z') ? character - u'a' + u'A' : character;
}

bool isArrow(quint16 code)
{
    // Relies on the four arrow codes being consecutive, 0x7B to 0x7E.
    return code >= Key::LeftArrow && code <= Key::UpArrow;
}

// Decided by the Qt key, because the codes follow no order: F1 is 0x7A, F2 is 0x78 and F17 is
// 0x40. Qt numbers F1 to F35 consecutively, so a range test works there.
bool isFunctionKey(quint16 code)
{
    for (const NamedKey& key : namedKeys) {
        if (key.code == code)
            return key.qtKey >= Qt::Key_F1 && key.qtKey <= Qt::Key_F35;
    }
    return false;
}

} // namespace

std::optional<quint16> KeyCodes::keyCode(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // Has to come before the main block: Key_5 with the keypad modifier is Keypad5 (0x57), without
    // it Digit5 (0x17). A keypad key that types nothing, such as Home with Num Lock off, matches
    // no row and falls through to the named keys.
    if (modifiers.testFlag(Qt::KeypadModifier)) {
        for (const KeypadKey& key : keypadKeys) {
            if (qtKeyOf(key.character) == qtKey)
                return key.code;
        }
        // Keypads of some layouts type a comma as decimal separator.
        if (qtKey == Qt::Key_Comma)
            return Key::KeypadDecimal;
    }
    // Qt may report Shift+1 as Key_Exclam or as Key_1; matching both characters gives Digit1
    // either way.
    for (const PrintingKey& key : printingKeys) {
        if (qtKeyOf(key.plain) == qtKey || qtKeyOf(key.shifted) == qtKey)
            return key.code;
    }
    // Several Qt keys may share a code: Key_Backtab, which Qt sends for Shift+Tab, gives Tab just
    // as Key_Tab does.
    for (const NamedKey& key : namedKeys) {
        if (key.qtKey == qtKey)
            return key.code;
    }
    return std::nullopt;
}

// Not a full inverse of keyCode: Digit5 and Keypad5 both give Key_5, so a caller that must tell
// them apart adds the keypad modifier, as qtKeyCombination does.
std::optional<Qt::Key> KeyCodes::qtKey(quint16 keyCode)
{
    for (const PrintingKey& key : printingKeys) {
        if (key.code == keyCode)
            return static_cast<Qt::Key>(qtKeyOf(key.plain));
    }
    for (const KeypadKey& key : keypadKeys) {
        if (key.code == keyCode)
            return static_cast<Qt::Key>(qtKeyOf(key.character));
    }
    // With several rows for a code the first is returned: KeypadClear gives Key_Clear, not
    // Key_NumLock.
    for (const NamedKey& key : namedKeys) {
        if (key.code == keyCode)
            return key.qtKey;
    }
    return std::nullopt;
}

// Ctrl+Shift, for example, gives Command | Shift, 0x120000. The bits a key brings by itself are
// not included; stroke adds them.
quint64 KeyCodes::modifierFlags(Qt::KeyboardModifiers modifiers)
{
    quint64 flags = 0;
    if (modifiers.testFlag(Qt::ShiftModifier))
        flags |= Flag::Shift;
    if (modifiers.testFlag(Qt::ControlModifier))
        flags |= Flag::Command;
    if (modifiers.testFlag(Qt::AltModifier))
        flags |= Flag::Option;
    if (modifiers.testFlag(Qt::MetaModifier))
        flags |= Flag::Control;
    if (modifiers.testFlag(Qt::KeypadModifier))
        flags |= Flag::NumericPad;
    return flags;
}

// Caps Lock, Help and Function have no Qt modifier and are dropped, so flags do not survive a
// round trip unchanged.
Qt::KeyboardModifiers KeyCodes::qtModifiers(quint64 modifierFlags)
{
    Qt::KeyboardModifiers modifiers;
    if (modifierFlags & Flag::Shift)
        modifiers |= Qt::ShiftModifier;
    if (modifierFlags & Flag::Command)
        modifiers |= Qt::ControlModifier;
    if (modifierFlags & Flag::Option)
        modifiers |= Qt::AltModifier;
    if (modifierFlags & Flag::Control)
        modifiers |= Qt::MetaModifier;
    if (modifierFlags & Flag::NumericPad)
        modifiers |= Qt::KeypadModifier;
    return modifiers;
}

bool KeyCodes::isKeypadKey(quint16 keyCode)
{
    // These two type no character, so they stand in namedKeys and the search below would miss
    // them.
    if (keyCode == Key::KeypadEnter || keyCode == Key::KeypadClear)
        return true;
    for (const KeypadKey& key : keypadKeys) {
        if (key.code == keyCode)
            return true;
    }
    return false;
}

quint64 KeyCodes::implicitFlags(quint16 keyCode)
{
    if (isArrow(keyCode))
        return Flag::Function | Flag::NumericPad;
    // Must precede the isKeypadKey test, which is also true for Clear and would lose the Function
    // bit.
    if (keyCode == Key::KeypadClear)
        return Flag::Function | Flag::NumericPad;
    if (isKeypadKey(keyCode))
        return Flag::NumericPad;
    // Insert is covered by Help, the code it converts to.
    switch (keyCode) {
    case Key::Home:
    case Key::End:
    case Key::PageUp:
    case Key::PageDown:
    case Key::ForwardDelete:
    case Key::Help:
        return Flag::Function;
    default:
        return isFunctionKey(keyCode) ? Flag::Function : 0;
    }
}

std::optional<KeyCodes::Stroke> KeyCodes::stroke(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // keyCode gets the modifiers with the keypad bit still in them, since that bit selects the
    // keypad's codes; it is replaced only afterwards.
    const std::optional<quint16> code = keyCode(qtKey, modifiers);
    if (!code)
        return std::nullopt;
    // The numeric-pad bit follows the key, not Qt's keypad modifier: the keypad's Home or arrows
    // (Num Lock off) then match bindings of the main keys, as the Mac has no separate codes for them.
    const quint64 flags = (modifierFlags(modifiers) & ~Flag::NumericPad) | implicitFlags(*code);
    // Ctrl+Left gives code 0x7B with Command | Function | NumericPad, 0xB00000. Keypad Home gives
    // Home with Function alone, the same stroke as the main Home key.
    return Stroke { *code, flags };
}

// A modifier pressed alone also yields a stroke, as the modifier keys have rows in namedKeys. An
// event whose key is 0 or Qt::Key_unknown yields nothing.
std::optional<KeyCodes::Stroke> KeyCodes::stroke(const QKeyEvent& event)
{
    return stroke(event.key(), event.modifiers());
}

std::optional<QKeyCombination> KeyCodes::qtKeyCombination(quint16 keyCode, quint64 modifierFlags)
{
    const std::optional<Qt::Key> key = qtKey(keyCode);
    if (!key)
        return std::nullopt;
    // Arrows carry the numeric-pad bit without being keypad keys; kept, it would turn a stored
    // Left into the keypad's Left. The code decides instead.
    Qt::KeyboardModifiers modifiers = qtModifiers(modifierFlags & ~Flag::NumericPad);
    if (isKeypadKey(keyCode))
        modifiers |= Qt::KeypadModifier;
    // The key is the unshifted one: a stored Shift+1 becomes Shift with Key_1, not Key_Exclam.
    return QKeyCombination(modifiers, *key);
}

std::optional<char16_t> KeyCodes::usCharacter(quint16 keyCode, bool shifted)
{
    for (const PrintingKey& key : printingKeys) {
        if (key.code == keyCode)
            return shifted ? key.shifted : key.plain;
    }
    // Keypad keys answer too, and ignore `shifted`: Keypad8 gives '8' either way, while Digit8
    // shifted gives '*'.
    for (const KeypadKey& key : keypadKeys) {
        if (key.code == keyCode)
            return key.character;
    }
    return std::nullopt;
}
