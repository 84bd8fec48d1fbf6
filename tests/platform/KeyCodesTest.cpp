/*
 * Checks the translation between Qt keys and Mac-style key codes with modifier flags, and the text
 * shown for a stored binding. KeyCodes turns a Qt key or key event into a stroke, a code plus
 * flags, and turns stored codes back into Qt key combinations. KeyNames turns the same codes and
 * flags into text. The directions are not exact mirrors: strokes gain bits that Qt does not
 * report, and the way back drops them again. Most tests are tables, where a new key or flag rule
 * is covered by adding a row.
 */
#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {
using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;
} // namespace

// Each row is checked in both directions, so it must name the one Qt key that its code converts
// back to. Keys that merely share a code, such as Key_Exclam with Key_1, belong in the next test.
TEST(KeyCodes, convertsKeysBothWays)
{
    struct Case {
        Qt::Key qtKey;
        Qt::KeyboardModifiers modifiers;
        quint16 code;
    };
    // The codes follow no numeric order (5 is 0x17 but 6 is 0x16), so they cannot be computed from
    // the Qt key. Key_5 and Key_0 appear twice because the keypad modifier selects a different
    // code.
    const Case cases[] = {
        { Qt::Key_A, {}, 0x00 },
        { Qt::Key_S, {}, 0x01 },
        { Qt::Key_Z, {}, 0x06 },
        { Qt::Key_B, {}, 0x0B },
        { Qt::Key_Q, {}, 0x0C },
        { Qt::Key_Y, {}, 0x10 },
        { Qt::Key_M, {}, 0x2E },
        { Qt::Key_1, {}, 0x12 },
        { Qt::Key_5, {}, 0x17 },
        { Qt::Key_6, {}, 0x16 },
        { Qt::Key_9, {}, 0x19 },
        { Qt::Key_0, {}, 0x1D },
        { Qt::Key_Minus, {}, 0x1B },
        { Qt::Key_QuoteLeft, {}, 0x32 },
        { Qt::Key_Slash, {}, 0x2C },
        { Qt::Key_F1, {}, 0x7A },
        { Qt::Key_F2, {}, 0x78 },
        { Qt::Key_F5, {}, 0x60 },
        { Qt::Key_F12, {}, 0x6F },
        { Qt::Key_F19, {}, 0x50 },
        { Qt::Key_Left, {}, 0x7B },
        { Qt::Key_Right, {}, 0x7C },
        { Qt::Key_Down, {}, 0x7D },
        { Qt::Key_Up, {}, 0x7E },
        { Qt::Key_Space, {}, 0x31 },
        { Qt::Key_Return, {}, 0x24 },
        { Qt::Key_Tab, {}, 0x30 },
        { Qt::Key_Escape, {}, 0x35 },
        { Qt::Key_Backspace, {}, 0x33 },
        { Qt::Key_Delete, {}, 0x75 },
        { Qt::Key_Insert, {}, 0x72 },
        { Qt::Key_Home, {}, 0x73 },
        { Qt::Key_End, {}, 0x77 },
        { Qt::Key_PageUp, {}, 0x74 },
        { Qt::Key_PageDown, {}, 0x79 },
        { Qt::Key_Control, {}, 0x37 },
        { Qt::Key_Meta, {}, 0x3B },
        { Qt::Key_Alt, {}, 0x3A },
        { Qt::Key_Shift, {}, 0x38 },
        { Qt::Key_5, Qt::KeypadModifier, 0x57 },
        { Qt::Key_0, Qt::KeypadModifier, 0x52 },
        { Qt::Key_Asterisk, Qt::KeypadModifier, 0x43 },
        { Qt::Key_Minus, Qt::KeypadModifier, 0x4E },
        { Qt::Key_Enter, Qt::KeypadModifier, 0x4C },
        { Qt::Key_Clear, Qt::KeypadModifier, 0x47 },
    };
    for (const Case& c : cases) {
        const auto name = QKeySequence(QKeyCombination(c.modifiers, c.qtKey)).toString().toStdString();
        // Stops the test at the first wrong code, since the reverse checks below would say little
        // about that row.
        ASSERT_EQ(KeyCodes::keyCode(c.qtKey, c.modifiers), c.code) << name;
        EXPECT_EQ(KeyCodes::qtKey(c.code), c.qtKey) << name;
        // implicitFlags() supplies the bits a code brings by itself. For keypad 5 (0x57) they must
        // restore KeypadModifier, while for an arrow key they must leave no modifier at all.
        EXPECT_EQ(
            KeyCodes::qtKeyCombination(c.code, KeyCodes::implicitFlags(c.code)), QKeyCombination(c.modifiers, c.qtKey))
            << name;
    }
}

// The same Qt key can mean different physical keys, and the modifier decides: Key_Asterisk is
// Digit8 with Shift but KeypadMultiply with the keypad modifier. Both comma and period layouts of
// the keypad are served, as a keypad comma gives KeypadDecimal.
TEST(KeyCodes, readsShiftedSymbolsAsTheirKeyAndKeypadOnlyWithTheKeypadModifier)
{
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Exclam, Qt::ShiftModifier), Key::Digit1);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Asterisk, Qt::ShiftModifier), Key::Digit8);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Plus, Qt::ShiftModifier), Key::Equal);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Question, Qt::ShiftModifier), Key::Slash);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Backtab, Qt::ShiftModifier), Key::Tab);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Plus, Qt::KeypadModifier), Key::KeypadPlus);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_Comma, Qt::KeypadModifier), Key::KeypadDecimal);
    EXPECT_EQ(KeyCodes::keyCode(Qt::Key_5), Key::Digit5);
}

// Failure has to be an empty optional and not zero, because code 0x00 is the valid code of the A
// key.
TEST(KeyCodes, unknownKeysConvertToNothing)
{
    for (int qtKey : { int(Qt::Key_unknown), int(Qt::Key_Adiaeresis), int(Qt::Key_Launch0), int(Qt::Key_Print), 0 })
        EXPECT_FALSE(KeyCodes::keyCode(qtKey).has_value()) << qtKey;
    EXPECT_FALSE(KeyCodes::stroke(Qt::Key_Eacute, Qt::ShiftModifier).has_value());
    for (quint16 code : { 0x0A, 0x34, 0x42, 0x80, 0xFFFF }) {
        EXPECT_FALSE(KeyCodes::qtKey(code).has_value()) << code;
        EXPECT_FALSE(KeyCodes::qtKeyCombination(code, 0).has_value()) << code;
        // Names have no optional: an unknown code gives an empty string, as a modifier key such as
        // Command does.
        EXPECT_TRUE(KeyNames::keyName(code).isEmpty()) << code;
    }
}

// Control maps to bit 20, the Command flag, and Meta to bit 18, the Control flag. The combined row
// adds up as 0x100000 + 0x80000 + 0x20000 = 0x1A0000 for Control, Alt and Shift.
TEST(KeyCodes, convertsModifiersBothWays)
{
    struct Case {
        Qt::KeyboardModifiers modifiers;
        quint64 flags;
    };
    const Case cases[] = {
        { Qt::ShiftModifier, 1u << 17 },
        { Qt::MetaModifier, 1u << 18 },
        { Qt::AltModifier, 1u << 19 },
        { Qt::ControlModifier, 1u << 20 },
        { Qt::KeypadModifier, 1u << 21 },
        { Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, 0x1A0000 },
        { {}, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KeyCodes::modifierFlags(c.modifiers), c.flags) << c.flags;
        EXPECT_EQ(KeyCodes::qtModifiers(c.flags), c.modifiers) << c.flags;
    }
    // Bits Qt has no modifier for are dropped.
    EXPECT_EQ(KeyCodes::qtModifiers(Flag::CapsLock | Flag::Function | Flag::Help | 0x100), Qt::KeyboardModifiers());
}

// A stroke holds the translated modifiers plus bits that depend on the key: arrows gain Function
// and NumericPad, F-keys and Home gain Function, and Escape gains nothing. Up with Control and
// Shift therefore yields four flags from two modifiers.
TEST(KeyCodes, keyEventsCarryTheBitsTheMacAdds)
{
    struct Case {
        Qt::Key qtKey;
        Qt::KeyboardModifiers modifiers;
        KeyCodes::Stroke expected;
    };
    const Case cases[] = {
        { Qt::Key_Left, {}, { Key::LeftArrow, Flag::Function | Flag::NumericPad } },
        { Qt::Key_Up, Qt::ControlModifier | Qt::ShiftModifier,
            { Key::UpArrow, Flag::Command | Flag::Shift | Flag::Function | Flag::NumericPad } },
        { Qt::Key_F1, {}, { Key::F1, Flag::Function } },
        { Qt::Key_F13, Qt::AltModifier, { Key::F13, Flag::Option | Flag::Function } },
        { Qt::Key_Home, {}, { Key::Home, Flag::Function } },
        { Qt::Key_PageDown, {}, { Key::PageDown, Flag::Function } },
        { Qt::Key_8, Qt::KeypadModifier, { Key::Keypad8, Flag::NumericPad } },
        { Qt::Key_Asterisk, Qt::KeypadModifier, { Key::KeypadMultiply, Flag::NumericPad } },
        // The keypad's Home with Num Lock off is the Mac's Home, which has no numeric-pad bit.
        { Qt::Key_Home, Qt::KeypadModifier, { Key::Home, Flag::Function } },
        { Qt::Key_A, Qt::MetaModifier, { Key::A, Flag::Control } },
        { Qt::Key_Exclam, Qt::ShiftModifier, { Key::Digit1, Flag::Shift } },
        { Qt::Key_Escape, {}, { Key::Escape, 0 } },
    };
    for (const Case& c : cases) {
        // Built directly and never sent, so the conversion is tested without a window or event
        // delivery.
        const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
        const std::optional<KeyCodes::Stroke> stroke = KeyCodes::stroke(event);
        ASSERT_TRUE(stroke.has_value()) << c.qtKey;
        EXPECT_EQ(stroke->keyCode, c.expected.keyCode) << c.qtKey;
        EXPECT_EQ(stroke->modifierFlags, c.expected.modifierFlags) << std::hex << c.qtKey;
    }
}

// Whether NumericPad becomes KeypadModifier depends on the key: it is dropped for the up arrow but
// kept for KeypadMultiply. In 0x200100 the keypad bit is 0x200000, and the remaining 0x100 is
// ignored.
TEST(KeyCodes, storedBindingsGiveQtShortcutsWithoutTheAddedBits)
{
    EXPECT_EQ(KeyCodes::qtKeyCombination(Key::UpArrow, Flag::Shift | Flag::Function | Flag::NumericPad),
        QKeyCombination(Qt::ShiftModifier, Qt::Key_Up));
    EXPECT_EQ(KeyCodes::qtKeyCombination(Key::KeypadMultiply, 0x200100),
        QKeyCombination(Qt::KeypadModifier, Qt::Key_Asterisk));
    EXPECT_EQ(KeyCodes::qtKeyCombination(Key::S, Flag::Command | Flag::Option),
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier, Qt::Key_S));
}

// Modifier symbols come in a fixed order, whatever order the flags are written in: ⌘, ⌃, ⇧, ⌥.
// CapsLock and Function add no text, and NumericPad adds the "(keypad)" suffix, which is why
// arrows carry it too. Shift turns the digit 1 into "!" but still shows its own symbol, and a key
// without a name reads "Unknown" after its modifiers.
TEST(KeyNames, namesBindingsAsTheHotKeyFieldShowsThem)
{
    struct Case {
        quint16 code;
        quint64 flags;
        const char* text;
    };
    const Case cases[] = {
        { Key::A, 0, "A" },
        { Key::A, Flag::Shift | Flag::CapsLock, "⇧ + A" },
        { Key::Digit1, Flag::Shift, "⇧ + !" },
        { Key::Slash, 0, "/" },
        { Key::UpArrow, Flag::Shift | Flag::Command | Flag::Function | Flag::NumericPad, "⌘ + ⇧ + ↑ (up) (keypad)" },
        { Key::LeftArrow, Flag::Function | Flag::NumericPad, "← (left) (keypad)" },
        { Key::Space, Flag::Option | Flag::Control | Flag::Command | Flag::Shift, "⌘ + ⌃ + ⇧ + ⌥ + Spacebar" },
        { Key::Return, Flag::Help, "? + ↵ (return)" },
        { Key::Return, Flag::Command | Flag::Help, "⌘ + ? + ↵ (return)" },
        { Key::Tab, 0, "⇥ (tab)" },
        { Key::Escape, 0, "ESC" },
        { Key::F5, Flag::Function, "F5" },
        { Key::F17, Flag::Function | Flag::Control, "⌃ + F17" },
        { Key::Home, Flag::Function, "⇱ (home)" },
        { Key::PageDown, Flag::Function, "⇟ (page down)" },
        { Key::KeypadMultiply, 0x200100, "* (keypad)" },
        { Key::Keypad1, Flag::NumericPad, "1 (keypad)" },
        { Key::KeypadEnter, Flag::NumericPad, "⌅ (enter) (keypad)" },
        { Key::KeypadClear, Flag::NumericPad | Flag::Function, "⌧ (clear) (keypad)" },
        { Key::Shift, Flag::Shift, "⇧ + Unknown" },
        { 0x0A, 0, "Unknown" },
    };
    // The expected texts hold non-ASCII symbols, so the comparison is between UTF-8 bytes.
    for (const Case& c : cases)
        EXPECT_EQ(KeyNames::displayText(c.code, c.flags).toStdString(), c.text) << c.code << " " << c.flags;
}

// keyName() returns the typed character, not a label: Return gives a carriage return and F1 the
// control character 0x10. displayText() has to substitute readable labels for such keys, as in "↵
// (return)". Caps Lock affects letters only, so A is upper case while Digit1 stays "1".
TEST(KeyNames, keyNamesAreWhatTheKeyTypesWithCapsLock)
{
    EXPECT_EQ(KeyNames::keyName(Key::A), "A");
    EXPECT_EQ(KeyNames::keyName(Key::Digit1), "1");
    EXPECT_EQ(KeyNames::keyName(Key::Quote), "'");
    EXPECT_EQ(KeyNames::keyName(Key::KeypadMultiply), "*");
    EXPECT_EQ(KeyNames::keyName(Key::Space), " ");
    EXPECT_EQ(KeyNames::keyName(Key::Return), "\r");
    EXPECT_EQ(KeyNames::keyName(Key::F1), QString(QChar(0x10)));
    EXPECT_EQ(KeyNames::keyName(Key::Command), "");
}
