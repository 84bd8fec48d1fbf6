/*
 * Holds a key stroke as an optional text, an optional key code and modifier flags, and compares it
 * with key events or with another hot key. An event is first turned into a stroke by KeyCodes, and
 * both comparisons mask the flags with Flag::Compared, so other modifier bits make no difference.
 */
#include "scheme/HotKey.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"

#include <QKeyEvent>

using Flag = KeyCodes::Flag;

HotKey::HotKey()
    : HotKey(QString(), 0, 0)
{
}

HotKey::HotKey(std::optional<QString> stringValue, std::optional<quint16> keyCode, quint64 modifierFlags)
    : m_stringValue(std::move(stringValue))
    , m_keyCode(keyCode)
    , m_modifierFlags(modifierFlags)
{
    // A text such as "5 (Keypad)" sets the keypad flag even when the caller passed 0.
    if (m_stringValue && m_stringValue->toLower().contains(QLatin1String("(keypad)")))
        m_modifierFlags |= Flag::NumericPad;
}

HotKey HotKey::recorded(std::optional<QString> stringValue, std::optional<quint16> keyCode, quint64 modifierFlags)
{
    // Built with 0 and then overwritten, so that the recorded flags stand exactly as given,
    // without a keypad flag derived from the text.
    HotKey hotKey(std::move(stringValue), keyCode, 0);
    hotKey.m_modifierFlags = modifierFlags;
    return hotKey;
}

QString HotKey::displayString() const
{
    if (!m_keyCode)
        return {};
    switch (*m_keyCode) {
    case KeyCodes::Key::Escape:
        return QStringLiteral("Escape");
    case KeyCodes::Key::LeftArrow:
        return QStringLiteral("LeftArrow");
    case KeyCodes::Key::RightArrow:
        return QStringLiteral("RightArrow");
    case KeyCodes::Key::DownArrow:
        return QStringLiteral("DownArrow");
    case KeyCodes::Key::UpArrow:
        return QStringLiteral("UpArrow");
    default:
        return keyName(*m_keyCode);
    }
}

QString HotKey::keyName(quint16 keyCode)
{
    return KeyNames::keyName(keyCode);
}

bool HotKey::matches(const QKeyEvent& event) const
{
    const std::optional<KeyCodes::Stroke> stroke = KeyCodes::stroke(event);
    return stroke && matches(stroke->keyCode, stroke->modifierFlags);
}

bool HotKey::matches(quint16 keyCode, quint64 modifierFlags) const
{
    if (!m_stringValue)
        return false;
    // This is the default-constructed key; code 0 with a text can still match.
    if (m_stringValue->isEmpty() && m_keyCode == 0)
        return false;
    if (m_keyCode != keyCode)
        return false;
    return (modifierFlags & Flag::Compared) == (m_modifierFlags & Flag::Compared);
}

bool HotKey::isSameKey(const HotKey& other) const
{
    return m_keyCode == other.m_keyCode
        && (m_modifierFlags & Flag::Compared) == (other.m_modifierFlags & Flag::Compared);
}
