/*
 * Turns a Mac key code into text by asking a few lookups in a fixed order and taking the first
 * that answers; an empty string or a zero means that a lookup has no answer. keyName builds the
 * character a key types, from the US layout, then the function keys, then the control characters.
 * displayText builds the label a person reads: it prefers the special names, falls back to
 * function keys and US characters, and then puts the modifier symbols in front. Nothing is stored
 * between calls.
 */
#include "platform/KeyNames.h"

#include "platform/KeyCodes.h"
#include "platform/Localized.h"

#include <QStringList>

#include <array>

namespace {

using Key = KeyCodes::Key;
using Flag = KeyCodes::Flag;

struct FunctionKey {
    quint16 code;
    int number;
};

// The number is kept beside each code because functionKeyName finds an entry by comparing codes,
// so neither the order of the entries nor the values of the codes matter.
constexpr std::array functionKeys = {
    FunctionKey { Key::F1, 1 },
    FunctionKey { Key::F2, 2 },
    FunctionKey { Key::F3, 3 },
    FunctionKey { Key::F4, 4 },
    FunctionKey { Key::F5, 5 },
    FunctionKey { Key::F6, 6 },
    FunctionKey { Key::F7, 7 },
    FunctionKey { Key::F8, 8 },
    FunctionKey { Key::F9, 9 },
    FunctionKey { Key::F10, 10 },
    FunctionKey { Key::F11, 11 },
    FunctionKey { Key::F12, 12 },
    FunctionKey { Key::F13, 13 },
    FunctionKey { Key::F14, 14 },
    FunctionKey { Key::F15, 15 },
    FunctionKey { Key::F16, 16 },
    FunctionKey { Key::F17, 17 },
    FunctionKey { Key::F18, 18 },
    FunctionKey { Key::F19, 19 },
    FunctionKey { Key::F20, 20 },
};

// Control characters the Mac's layouts type for keys without a printing character.
char16_t controlCharacter(quint16 keyCode)
{
    // Escape and KeypadClear share 0x1B, so the results of keyName cannot tell these two apart;
    // displayText names them differently.
    switch (keyCode) {
    case Key::Return:
        return 0x0D;
    case Key::Tab:
        return 0x09;
    case Key::Delete:
        return 0x08;
    case Key::Escape:
    case Key::KeypadClear:
        return 0x1B;
    case Key::KeypadEnter:
        return 0x03;
    case Key::Help:
        return 0x05;
    case Key::Home:
        return 0x01;
    case Key::End:
        return 0x04;
    case Key::PageUp:
        return 0x0B;
    case Key::PageDown:
        return 0x0C;
    case Key::ForwardDelete:
        return 0x7F;
    case Key::LeftArrow:
        return 0x1C;
    case Key::RightArrow:
        return 0x1D;
    case Key::UpArrow:
        return 0x1E;
    case Key::DownArrow:
        return 0x1F;
    default:
        return 0;
    }
}

// The symbols are UTF-8 literals, hence fromUtf8. The arrow "↵" with the word "return" gives "↵
// (return)".
QString withWord(const char* symbol, const QString& word)
{
    return QString::fromUtf8(symbol) + QStringLiteral(" (") + word + QLatin1Char(')');
}

// The field's own names of special keys; other keys show what they type.
QString specialKeyName(quint16 keyCode)
{
    const char* comment = "The key for a hotkey";
    switch (keyCode) {
    case Key::Return:
        return withWord("↵", localized("return", comment));
    case Key::Tab:
        return withWord("⇥", localized("tab", comment));
    case Key::Space:
        return localized("Spacebar", comment);
    case Key::Escape:
        return QStringLiteral("ESC");
    case Key::KeypadClear:
        return withWord("⌧", localized("clear", comment));
    case Key::KeypadEnter:
        return withWord("⌅", localized("enter", comment));
    case Key::Home:
        return withWord("⇱", localized("home", comment));
    case Key::PageUp:
        return withWord("⇞", localized("page up", comment));
    case Key::End:
        return withWord("⇲", localized("end", comment));
    case Key::PageDown:
        return withWord("⇟", localized("page down", comment));
    case Key::LeftArrow:
        return withWord("←", localized("left", comment));
    case Key::RightArrow:
        return withWord("→", localized("right", comment));
    case Key::DownArrow:
        return withWord("↓", localized("down", comment));
    case Key::UpArrow:
        return withWord("↑", localized("up", comment));
    default:
        return {};
    }
}

} // namespace

QString KeyNames::keyName(quint16 keyCode)
{
    // The lookup runs without Shift and the result is upper-cased afterwards, so letters become
    // capitals while a digit key keeps its digit.
    if (const std::optional<char16_t> character = KeyCodes::usCharacter(keyCode, false))
        return QString(QChar(*character)).toUpper();
    if (!functionKeyName(keyCode).isEmpty())
        return QString(QChar(0x10)); // what the Mac's layouts type for every function key
    // Zero is the table's mark for "no control character", so it falls through to the empty text.
    if (const char16_t control = controlCharacter(keyCode))
        return QString(QChar(control));
    return {};
}

QString KeyNames::functionKeyName(quint16 keyCode)
{
    for (const FunctionKey& key : functionKeys) {
        if (key.code == keyCode)
            return QStringLiteral("F%1").arg(key.number);
    }
    return {};
}

QString KeyNames::displayText(quint16 keyCode, quint64 modifierFlags)
{
    // Special names come first so that a key such as Space shows a word and not the character it
    // types.
    QString name = specialKeyName(keyCode);
    if (name.isEmpty())
        name = functionKeyName(keyCode);
    if (name.isEmpty()) {
        // Shift picks the shifted character here and also adds its own symbol below, so on the US
        // layout Shift with the 1 key reads "⇧ + !".
        if (const std::optional<char16_t> character = KeyCodes::usCharacter(keyCode, modifierFlags & Flag::Shift))
            name = QString(QChar(*character)).toUpper();
    }
    if (name.isEmpty())
        name = localized("Unknown", "unknown value");

    // The order of these tests fixes the order of the symbols, whatever order the keys were
    // pressed in.
    QStringList symbols;
    if (modifierFlags & Flag::Command)
        symbols << QStringLiteral("⌘");
    if (modifierFlags & Flag::Control)
        symbols << QStringLiteral("⌃");
    if (modifierFlags & Flag::Shift)
        symbols << QStringLiteral("⇧");
    if (modifierFlags & Flag::Option)
        symbols << QStringLiteral("⌥");
    if (modifierFlags & Flag::Help)
        symbols << QStringLiteral("?");

    // Command and Shift with F5 give "⌘ + ⇧ + F5"; without modifiers the name stands alone, with
    // no leading plus sign.
    QString text = symbols.isEmpty() ? name : symbols.join(QStringLiteral(" + ")) + QStringLiteral(" + ") + name;
    // The pad is marked by the flag and not by the key code, so KeypadEnter with the flag set
    // reads "⌅ (enter) (keypad)" before translation.
    if (modifierFlags & Flag::NumericPad)
        text += QStringLiteral(" (") + localized("keypad", "The (additional) numeric part of the keyboard")
            + QLatin1Char(')');
    return text;
}
