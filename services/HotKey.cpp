#include "services/HotKey.h"

#include "platform/KeyCodes.h"
#include "platform/KeyNames.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QKeyEvent>

#include <cmath>

using Flag = KeyCodes::Flag;

namespace {

const QString stringValueKey = QStringLiteral("stringValue");
const QString keyCodeKey = QStringLiteral("keyCode");
const QString modifierFlagsKey = QStringLiteral("modifierFlags");

// A number that fits [0, maximum]; reals count only when they hold a whole number.
std::optional<quint64> unsignedNumber(const QVariant& value, quint64 maximum)
{
    if (value.typeId() == QMetaType::LongLong) {
        const qint64 number = value.toLongLong();
        if (number >= 0 && static_cast<quint64>(number) <= maximum)
            return static_cast<quint64>(number);
    } else if (value.typeId() == QMetaType::Double) {
        const double number = value.toDouble();
        if (number >= 0 && number < 9.2e18 && number <= static_cast<double>(maximum) && std::trunc(number) == number)
            return static_cast<quint64>(number);
    }
    return std::nullopt;
}

} // namespace

HotKey::HotKey()
    : HotKey(QString(), 0, 0)
{
}

HotKey::HotKey(std::optional<QString> stringValue, std::optional<quint16> keyCode, quint64 modifierFlags)
    : m_stringValue(std::move(stringValue))
    , m_keyCode(keyCode)
    , m_modifierFlags(modifierFlags)
{
    if (m_stringValue && m_stringValue->toLower().contains(QLatin1String("(keypad)")))
        m_modifierFlags |= Flag::NumericPad;
}

HotKey HotKey::recorded(std::optional<QString> stringValue, std::optional<quint16> keyCode, quint64 modifierFlags)
{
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

void HotKey::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_stringValue)
        coder.encode(stringValueKey, *m_stringValue);
    if (m_keyCode)
        coder.encodeObject(keyCodeKey, QVariant(static_cast<qint64>(*m_keyCode)));
    coder.encodeObject(modifierFlagsKey, QVariant::fromValue(m_modifierFlags));
}

HotKey HotKey::decode(KeyedUnarchiver& coder)
{
    HotKey hotKey;
    const QVariant text = coder.decodeObject(stringValueKey);
    if (text.typeId() == QMetaType::QString)
        hotKey.m_stringValue = text.toString();
    hotKey.m_keyCode = static_cast<quint16>(unsignedNumber(coder.decodeObject(keyCodeKey), 0xFFFF).value_or(0));
    hotKey.m_modifierFlags = unsignedNumber(coder.decodeObject(modifierFlagsKey), ~quint64(0)).value_or(0);
    return hotKey;
}
