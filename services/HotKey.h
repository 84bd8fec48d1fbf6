#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

class KeyedArchiver;
class KeyedUnarchiver;
class QKeyEvent;

// The one record of a keyboard binding: the text shown for it and the Mac key code and modifier
// flags it stores (platform/KeyCodes), so that scheme files and settings stay compatible.
// A binding has no equality of its own; bindings name the same key when isSameKey says so.
class HotKey {
public:
    // The empty binding (empty text, key code 0, no flags), which never matches a key.
    HotKey();
    // A stored binding. A text naming a keypad key gets the numeric-pad bit that the key's
    // events carry, so that a binding rebuilt from its text and numbers still matches them.
    HotKey(std::optional<QString> stringValue, std::optional<quint16> keyCode, quint64 modifierFlags);
    // A binding as a capture field records it: the flags are kept exactly as given.
    static HotKey recorded(std::optional<QString> stringValue, std::optional<quint16> keyCode, quint64 modifierFlags);

    const std::optional<QString>& stringValue() const { return m_stringValue; }
    std::optional<quint16> keyCode() const { return m_keyCode; }
    quint64 modifierFlags() const { return m_modifierFlags; }

    // The key's name without modifier symbols, as menus take it for a key equivalent.
    QString displayString() const;
    static QString keyName(quint16 keyCode);

    // Whether a key press is this binding: the same key, and the same Shift, Control, Option,
    // Command, numeric-pad, Help and Function bits; Caps Lock and the device bits do not count.
    bool matches(const QKeyEvent& event) const;
    bool matches(quint16 keyCode, quint64 modifierFlags) const;
    bool isSameKey(const HotKey& other) const;

    // The keyed-archive form, under "stringValue", "keyCode" and "modifierFlags" (numbers as
    // objects, as stored bindings have them); absent fields are not written.
    void encodeWithCoder(KeyedArchiver& coder) const;
    // Reads that form back: a missing or mistyped text gives the empty text, a missing key code or
    // one outside 16 bits gives 0, missing or negative flags give 0. The keypad rule is not applied.
    static HotKey decode(KeyedUnarchiver& coder);

private:
    std::optional<QString> m_stringValue;
    std::optional<quint16> m_keyCode;
    quint64 m_modifierFlags = 0;
};
