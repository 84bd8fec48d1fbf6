#include "platform/PackageLock.h"

#include <QDateTime>

#include <cstddef>
#include <cstdint>

// A package's lock file: any bytes give a holder, which is stale or not, and can be described.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const PackageLock::Holder holder = PackageLock::parse(bytes);
    (void)PackageLock::isStale(
        holder, QStringLiteral("/nonexistent/Fuzz.Qorlproject"), QDateTime::currentDateTimeUtc());
    (void)holder.description();
    return 0;
}
