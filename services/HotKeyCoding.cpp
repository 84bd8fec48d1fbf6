#include "services/HotKeyCoding.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

void HotKeyCoding::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<HotKeyCoding>(className);
}

void HotKeyCoding::encodeWithCoder(KeyedArchiver& coder) const
{
    if (m_hotKey.stringValue())
        coder.encode(QStringLiteral("stringValue"), *m_hotKey.stringValue());
    if (m_hotKey.keyCode())
        coder.encode(QStringLiteral("keyCode"), static_cast<qint64>(*m_hotKey.keyCode()));
    coder.encode(QStringLiteral("modifierFlags"), static_cast<qint64>(m_hotKey.modifierFlags()));
}

std::shared_ptr<HotKeyCoding> HotKeyCoding::decode(KeyedUnarchiver& coder)
{
    std::optional<QString> stringValue;
    if (coder.containsValue(QStringLiteral("stringValue"))) {
        const QString text = coder.decodeString(QStringLiteral("stringValue"));
        if (!text.isNull())
            stringValue = text;
    }
    std::optional<quint16> keyCode;
    if (coder.containsValue(QStringLiteral("keyCode"))) {
        const qint64 code = coder.decodeInt(QStringLiteral("keyCode"));
        if (code < 0 || code > 0xFFFF) {
            coder.failWithError(QStringLiteral("hot key code out of range"));
            return nullptr;
        }
        keyCode = static_cast<quint16>(code);
    }
    const auto flags = static_cast<quint64>(coder.decodeInt(QStringLiteral("modifierFlags")));
    // Stored flags are kept as they were recorded.
    return std::make_shared<HotKeyCoding>(HotKey::recorded(stringValue, keyCode, flags));
}
