/*
 * Stores one audio stream under the keys index, channels and codec and reads it back from them;
 * decode and encodeWithCoder must keep to the same three keys.
 */
#include "capture/IPCaptureAudioCodec.h"

#include "capture/IPCaptureVideoCodec.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

void IPCaptureAudioCodec::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    // The registry is shared, so a second call finds the name and registers nothing.
    if (!registry.isRegistered(className))
        registry.registerClass<IPCaptureAudioCodec>(className);
}

std::shared_ptr<IPCaptureAudioCodec> IPCaptureAudioCodec::decode(KeyedUnarchiver& coder)
{
    const auto index = decodeStreamInteger(coder, QStringLiteral("index"));
    const auto channels = decodeStreamInteger(coder, QStringLiteral("channels"));
    return std::make_shared<IPCaptureAudioCodec>(index, channels, decodeStreamCodec(coder, QStringLiteral("codec")));
}

void IPCaptureAudioCodec::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("index"), index);
    coder.encode(QStringLiteral("channels"), channels);
    // Widened to a signed 64-bit number, which holds every unsigned 32-bit value unchanged.
    coder.encodeObject(QStringLiteral("codec"), QVariant(qint64(codec)));
}
