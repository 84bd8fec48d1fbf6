#include "capture/IPCaptureVideoCodec.h"

#include "platform/KeyedArchiver.h"
#include "platform/KeyedClassRegistry.h"
#include "platform/KeyedUnarchiver.h"

#include <limits>

std::int64_t decodeStreamInteger(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    return value.typeId() == QMetaType::LongLong ? value.toLongLong() : 0;
}

std::uint32_t decodeStreamCodec(KeyedUnarchiver& coder, const QString& key)
{
    const QVariant value = coder.decodeObject(key);
    if (value.typeId() != QMetaType::LongLong)
        return 0;
    const qint64 number = value.toLongLong();
    return number >= 0 && number <= qint64(std::numeric_limits<std::uint32_t>::max()) ? std::uint32_t(number) : 0;
}

void IPCaptureVideoCodec::registerKeyedClass()
{
    auto& registry = KeyedClassRegistry::shared();
    const QString className = QString::fromLatin1(archivedClassName);
    if (!registry.isRegistered(className))
        registry.registerClass<IPCaptureVideoCodec>(className);
}

std::shared_ptr<IPCaptureVideoCodec> IPCaptureVideoCodec::decode(KeyedUnarchiver& coder)
{
    const auto index = decodeStreamInteger(coder, QStringLiteral("index"));
    const auto width = decodeStreamInteger(coder, QStringLiteral("width"));
    const auto height = decodeStreamInteger(coder, QStringLiteral("height"));
    return std::make_shared<IPCaptureVideoCodec>(index, width, height, decodeStreamCodec(coder, QStringLiteral("codec")));
}

void IPCaptureVideoCodec::encodeWithCoder(KeyedArchiver& coder) const
{
    coder.encode(QStringLiteral("index"), index);
    coder.encode(QStringLiteral("width"), width);
    coder.encode(QStringLiteral("height"), height);
    coder.encodeObject(QStringLiteral("codec"), QVariant(qint64(codec)));
}
