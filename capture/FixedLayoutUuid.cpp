#include "capture/FixedLayoutUuid.h"

#include <QString>

std::optional<QUuid> fixedLayoutUUID(long long k, long long i, bool preview)
{
    const QString text = QString::asprintf("%08llX-%04X-0000-0000-%012llX", k, preview ? 2 : 1, i);
    // A group that grew past its width (or a negative number) no longer forms a UUID.
    if (text.size() != 36)
        return std::nullopt;
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}
