/*
 * Checks how a HotKey compares its key code and modifier flags with a raw code and flags, with a
 * Qt key event, or with another HotKey. The expectations separate modifier bits that count from
 * those that are ignored, and text that matters from text that is only a label. Each test builds
 * its own values, so the tests share no state and need no order.
 */
#include "scheme/HotKey.h"

#include "platform/KeyCodes.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {
using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;

// The event carries only a Qt key and Qt modifiers, no native key code, so a match has to come
// from translating those two.
bool matchesPress(const HotKey& hotKey, Qt::Key key, Qt::KeyboardModifiers modifiers = {})
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return hotKey.matches(event);
}
} // namespace

TEST(HotKey, theEmptyBindingNeverMatches)
{
    const HotKey empty;
    EXPECT_EQ(empty.stringValue(), QString());
    // An absent key code also reads as 0, which is the Mac's code for the A key. matches()
    // therefore cannot rely on keyCode() alone, and the checks with Key::A below would catch it if
    // it did.
    EXPECT_EQ(empty.keyCode(), 0);
    EXPECT_EQ(empty.modifierFlags(), 0u);
    EXPECT_FALSE(empty.matches(Key::A, 0));
    EXPECT_FALSE(matchesPress(empty, Qt::Key_A));
    EXPECT_FALSE(HotKey(std::nullopt, Key::A, 0).matches(Key::A, 0)); // no text
    EXPECT_FALSE(HotKey(QStringLiteral("A"), std::nullopt, 0).matches(Key::A, 0)); // no key
    EXPECT_TRUE(HotKey(QStringLiteral("A"), Key::A, 0).matches(Key::A, 0));
    EXPECT_TRUE(HotKey(QString(), Key::S, 0).matches(Key::S, 0)); // only the empty text with key 0 is empty
}

TEST(HotKey, modifiersMustMatchExactly)
{
    // Command in a binding corresponds to Qt::ControlModifier in an event; Qt::MetaModifier does
    // not match it.
    const HotKey commandS(QStringLiteral("⌘ + S"), Key::S, Flag::Command);
    struct Case {
        Qt::KeyboardModifiers modifiers;
        bool matches;
    };
    const Case cases[] = {
        { Qt::ControlModifier, true },
        { {}, false },
        { Qt::ControlModifier | Qt::ShiftModifier, false },
        { Qt::ControlModifier | Qt::AltModifier, false },
        { Qt::MetaModifier, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(matchesPress(commandS, Qt::Key_S, c.modifiers), c.matches) << c.modifiers.toInt();
    EXPECT_FALSE(matchesPress(commandS, Qt::Key_D, Qt::ControlModifier));
    EXPECT_FALSE(matchesPress(commandS, Qt::Key_Adiaeresis, Qt::ControlModifier));

    // Caps Lock and the device-dependent low bits are ignored; Shift is not.
    EXPECT_TRUE(commandS.matches(Key::S, Flag::Command | Flag::CapsLock | 0x108));
    EXPECT_FALSE(commandS.matches(Key::S, Flag::Command | Flag::CapsLock | Flag::Shift));
}

TEST(HotKey, keyPressesOfArrowsFunctionAndKeypadKeysMatchBindingsRecordedOnTheMac)
{
    // Flags as the Mac's key events carry them.
    EXPECT_TRUE(HotKey(QStringLiteral("↑ (up) (keypad)"), Key::UpArrow, Flag::Function | Flag::NumericPad)
                    .matches(QKeyEvent(QEvent::KeyPress, Qt::Key_Up, {})));
    // The press carries no modifiers while the binding holds the Function flag, so that flag must
    // not take part in the comparison.
    EXPECT_TRUE(
        HotKey(QStringLiteral("F5"), Key::F5, Flag::Function).matches(QKeyEvent(QEvent::KeyPress, Qt::Key_F5, {})));
    const HotKey multiply(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0x200100);
    // Qt reports the same key for both asterisks; only KeypadModifier tells the keypad's from the
    // main block's.
    EXPECT_TRUE(matchesPress(multiply, Qt::Key_Asterisk, Qt::KeypadModifier));
    EXPECT_FALSE(matchesPress(multiply, Qt::Key_Asterisk, Qt::ShiftModifier)); // Shift+8 of the main block
}

TEST(HotKey, aKeypadTextAddsTheNumericPadBitOnlyInTheStoredConstructor)
{
    const HotKey stored(QStringLiteral("* (Keypad)"), Key::KeypadMultiply, 0);
    // The keypad text turns flags of 0 into NumericPad. A plain "*" keeps 0, and recorded() leaves
    // the flags as they were passed, even with a keypad text.
    EXPECT_EQ(stored.modifierFlags(), Flag::NumericPad);
    EXPECT_TRUE(matchesPress(stored, Qt::Key_Asterisk, Qt::KeypadModifier));

    EXPECT_EQ(HotKey(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0x200100).modifierFlags(), 0x200100u);
    EXPECT_EQ(HotKey(QStringLiteral("*"), Key::KeypadMultiply, 0).modifierFlags(), 0u);
    EXPECT_EQ(HotKey::recorded(QStringLiteral("* (keypad)"), Key::KeypadMultiply, 0).modifierFlags(), 0u);
}

TEST(HotKey, sameKeyComparesKeyCodesAndModifiersNotTexts)
{
    const HotKey a(QStringLiteral("A"), Key::A, Flag::Shift);
    EXPECT_TRUE(a.isSameKey(HotKey(QStringLiteral("other text"), Key::A, Flag::Shift | Flag::CapsLock)));
    EXPECT_FALSE(a.isSameKey(HotKey(QStringLiteral("A"), Key::A, 0)));
    EXPECT_FALSE(a.isSameKey(HotKey(QStringLiteral("A"), Key::S, Flag::Shift)));
    // A missing key differs from Key::A, though two bindings that both lack a key are the same,
    // whatever their texts.
    EXPECT_FALSE(a.isSameKey(HotKey(QStringLiteral("A"), std::nullopt, Flag::Shift)));
    EXPECT_TRUE(HotKey(std::nullopt, std::nullopt, 0).isSameKey(HotKey(QStringLiteral("x"), std::nullopt, 0)));
}

TEST(HotKey, displayStringNamesTheKeyWithoutModifiers)
{
    EXPECT_EQ(HotKey(QStringLiteral("⇧ + A"), Key::A, Flag::Shift).displayString(), "A");
    // The name comes from the key code and not from the stored text: "ESC" shows as "Escape", and
    // without a key the result is empty even though the text is "A".
    EXPECT_EQ(HotKey(QStringLiteral("ESC"), Key::Escape, 0).displayString(), "Escape");
    EXPECT_EQ(HotKey(QString(), Key::LeftArrow, 0).displayString(), "LeftArrow");
    EXPECT_EQ(HotKey(QString(), Key::UpArrow, 0).displayString(), "UpArrow");
    EXPECT_EQ(HotKey(QString(), Key::Digit7, Flag::Shift).displayString(), "7");
    EXPECT_EQ(HotKey(QStringLiteral("A"), std::nullopt, 0).displayString(), "");
}
