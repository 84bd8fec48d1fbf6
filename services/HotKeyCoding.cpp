/*
 * Adapts a hot key to the keyed archiver. Both directions are handed to HotKey, so the field names
 * and the decoding rules stay in one place, and registration ties them to the archived class name.
 */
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
    m_hotKey.encodeWithCoder(coder);
}

std::shared_ptr<HotKeyCoding> HotKeyCoding::decode(KeyedUnarchiver& coder)
{
    return std::make_shared<HotKeyCoding>(HotKey::decode(coder));
}
