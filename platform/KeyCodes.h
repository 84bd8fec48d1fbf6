#pragma once

#include <QKeyCombination>
#include <Qt>
#include <QtGlobal>

#include <optional>

class QKeyEvent;

// Stored hot keys keep the Mac's virtual key codes and modifier-flag bits, so that scheme files
// and settings stay compatible; this converts them to and from Qt's keys and modifiers.
// Modifiers: Command <-> Ctrl, Option <-> Alt, Control <-> Meta, Shift <-> Shift, numeric pad <-> keypad.
// Unknown keys convert to nothing, never to another key.
class KeyCodes {
public:
    // Virtual key codes: physical positions of the ANSI layout.
    struct Key {
        static constexpr quint16 A = 0x00;
        static constexpr quint16 S = 0x01;
        static constexpr quint16 D = 0x02;
        static constexpr quint16 F = 0x03;
        static constexpr quint16 H = 0x04;
        static constexpr quint16 G = 0x05;
        static constexpr quint16 Z = 0x06;
        static constexpr quint16 X = 0x07;
        static constexpr quint16 C = 0x08;
        static constexpr quint16 V = 0x09;
        static constexpr quint16 B = 0x0B;
        static constexpr quint16 Q = 0x0C;
        static constexpr quint16 W = 0x0D;
        static constexpr quint16 E = 0x0E;
        static constexpr quint16 R = 0x0F;
        static constexpr quint16 Y = 0x10;
        static constexpr quint16 T = 0x11;
        static constexpr quint16 Digit1 = 0x12;
        static constexpr quint16 Digit2 = 0x13;
        static constexpr quint16 Digit3 = 0x14;
        static constexpr quint16 Digit4 = 0x15;
        static constexpr quint16 Digit6 = 0x16;
        static constexpr quint16 Digit5 = 0x17;
        static constexpr quint16 Equal = 0x18;
        static constexpr quint16 Digit9 = 0x19;
        static constexpr quint16 Digit7 = 0x1A;
        static constexpr quint16 Minus = 0x1B;
        static constexpr quint16 Digit8 = 0x1C;
        static constexpr quint16 Digit0 = 0x1D;
        static constexpr quint16 RightBracket = 0x1E;
        static constexpr quint16 O = 0x1F;
        static constexpr quint16 U = 0x20;
        static constexpr quint16 LeftBracket = 0x21;
        static constexpr quint16 I = 0x22;
        static constexpr quint16 P = 0x23;
        static constexpr quint16 Return = 0x24;
        static constexpr quint16 L = 0x25;
        static constexpr quint16 J = 0x26;
        static constexpr quint16 Quote = 0x27;
        static constexpr quint16 K = 0x28;
        static constexpr quint16 Semicolon = 0x29;
        static constexpr quint16 Backslash = 0x2A;
        static constexpr quint16 Comma = 0x2B;
        static constexpr quint16 Slash = 0x2C;
        static constexpr quint16 N = 0x2D;
        static constexpr quint16 M = 0x2E;
        static constexpr quint16 Period = 0x2F;
        static constexpr quint16 Tab = 0x30;
        static constexpr quint16 Space = 0x31;
        static constexpr quint16 Grave = 0x32;
        static constexpr quint16 Delete = 0x33; // backspace
        static constexpr quint16 Escape = 0x35;
        static constexpr quint16 RightCommand = 0x36;
        static constexpr quint16 Command = 0x37;
        static constexpr quint16 Shift = 0x38;
        static constexpr quint16 CapsLock = 0x39;
        static constexpr quint16 Option = 0x3A;
        static constexpr quint16 Control = 0x3B;
        static constexpr quint16 RightShift = 0x3C;
        static constexpr quint16 RightOption = 0x3D;
        static constexpr quint16 RightControl = 0x3E;
        static constexpr quint16 Function = 0x3F;
        static constexpr quint16 F17 = 0x40;
        static constexpr quint16 KeypadDecimal = 0x41;
        static constexpr quint16 KeypadMultiply = 0x43;
        static constexpr quint16 KeypadPlus = 0x45;
        static constexpr quint16 KeypadClear = 0x47;
        static constexpr quint16 VolumeUp = 0x48;
        static constexpr quint16 VolumeDown = 0x49;
        static constexpr quint16 Mute = 0x4A;
        static constexpr quint16 KeypadDivide = 0x4B;
        static constexpr quint16 KeypadEnter = 0x4C;
        static constexpr quint16 KeypadMinus = 0x4E;
        static constexpr quint16 F18 = 0x4F;
        static constexpr quint16 F19 = 0x50;
        static constexpr quint16 KeypadEquals = 0x51;
        static constexpr quint16 Keypad0 = 0x52;
        static constexpr quint16 Keypad1 = 0x53;
        static constexpr quint16 Keypad2 = 0x54;
        static constexpr quint16 Keypad3 = 0x55;
        static constexpr quint16 Keypad4 = 0x56;
        static constexpr quint16 Keypad5 = 0x57;
        static constexpr quint16 Keypad6 = 0x58;
        static constexpr quint16 Keypad7 = 0x59;
        static constexpr quint16 F20 = 0x5A;
        static constexpr quint16 Keypad8 = 0x5B;
        static constexpr quint16 Keypad9 = 0x5C;
        static constexpr quint16 F5 = 0x60;
        static constexpr quint16 F6 = 0x61;
        static constexpr quint16 F7 = 0x62;
        static constexpr quint16 F3 = 0x63;
        static constexpr quint16 F8 = 0x64;
        static constexpr quint16 F9 = 0x65;
        static constexpr quint16 F11 = 0x67;
        static constexpr quint16 F13 = 0x69;
        static constexpr quint16 F16 = 0x6A;
        static constexpr quint16 F14 = 0x6B;
        static constexpr quint16 F10 = 0x6D;
        static constexpr quint16 F12 = 0x6F;
        static constexpr quint16 F15 = 0x71;
        static constexpr quint16 Help = 0x72; // where PC keyboards have Insert
        static constexpr quint16 Home = 0x73;
        static constexpr quint16 PageUp = 0x74;
        static constexpr quint16 ForwardDelete = 0x75;
        static constexpr quint16 F4 = 0x76;
        static constexpr quint16 End = 0x77;
        static constexpr quint16 F2 = 0x78;
        static constexpr quint16 PageDown = 0x79;
        static constexpr quint16 F1 = 0x7A;
        static constexpr quint16 LeftArrow = 0x7B;
        static constexpr quint16 RightArrow = 0x7C;
        static constexpr quint16 DownArrow = 0x7D;
        static constexpr quint16 UpArrow = 0x7E;
    };

    // Modifier-flag bits of a key event.
    struct Flag {
        static constexpr quint64 CapsLock = 1ull << 16;
        static constexpr quint64 Shift = 1ull << 17;
        static constexpr quint64 Control = 1ull << 18;
        static constexpr quint64 Option = 1ull << 19;
        static constexpr quint64 Command = 1ull << 20;
        static constexpr quint64 NumericPad = 1ull << 21;
        static constexpr quint64 Help = 1ull << 22;
        static constexpr quint64 Function = 1ull << 23;
        // What a binding compares: Caps Lock and the device-dependent low bits are left out.
        static constexpr quint64 Compared = Shift | Control | Option | Command | NumericPad | Help | Function;
    };

    // A key with its modifier flags, as the Mac reports a key event.
    struct Stroke {
        quint16 keyCode = 0;
        quint64 modifierFlags = 0;
        friend bool operator==(const Stroke&, const Stroke&) = default;
    };

    // The key code of a Qt key; the keypad modifier selects the keypad's keys.
    // The Mac code names a physical position; here it comes from the Qt key read with its US-layout meaning.
    static std::optional<quint16> keyCode(int qtKey, Qt::KeyboardModifiers modifiers = {});
    // The Qt key of a key code (keypad keys give the key they type; Help gives Insert).
    static std::optional<Qt::Key> qtKey(quint16 keyCode);

    static quint64 modifierFlags(Qt::KeyboardModifiers modifiers);
    static Qt::KeyboardModifiers qtModifiers(quint64 modifierFlags);

    // The bits the Mac adds to a key's events on its own: Function for arrows, function keys and
    // the Home/End/Page group, numeric pad for arrows and the keypad.
    static quint64 implicitFlags(quint16 keyCode);
    static bool isKeypadKey(quint16 keyCode);

    // A Qt key press as the Mac would report it, implicit bits included, so that it matches stored bindings.
    static std::optional<Stroke> stroke(int qtKey, Qt::KeyboardModifiers modifiers);
    static std::optional<Stroke> stroke(const QKeyEvent& event);
    // The Qt key combination of a stored binding (for shortcuts): the implicit bits are dropped.
    static std::optional<QKeyCombination> qtKeyCombination(quint16 keyCode, quint64 modifierFlags);

    // The character a printing key types on a US layout, with or without Shift; nothing for other keys.
    static std::optional<char16_t> usCharacter(quint16 keyCode, bool shifted);
};
