#pragma once

#include <QString>
#include <QtGlobal>

// Names of keys for display and for key equivalents, from the Mac key codes that bindings store
// (platform/KeyCodes). Keys are read with their US-layout meaning.
class KeyNames {
public:
    // What the key types with Caps Lock alone (letters in upper case). Keys that type a control
    // character give it, as the Mac's layouts do, so that names written to files stay the same;
    // the empty text for keys that type nothing.
    static QString keyName(quint16 keyCode);

    // "F1" to "F20" for the function keys, else the empty text.
    static QString functionKeyName(quint16 keyCode);

    // The text a hot-key field shows for a key with its modifier flags: the modifier symbols
    // (⌘ ⌃ ⇧ ⌥, then ? for Help) joined by " + ", the key's name, and " (keypad)" for the numeric pad.
    static QString displayText(quint16 keyCode, quint64 modifierFlags);
};
