#include "platform/InstanceSocket.h"

#include <QDir>

#include <cstddef>
#include <cstdint>

// A later start's message to the running instance: any bytes give absolute paths or nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto paths = InstanceSocket::parse(bytes)) {
        for (const QString& path : *paths)
            if (!QDir::isAbsolutePath(path))
                __builtin_trap();
    }
    return 0;
}
