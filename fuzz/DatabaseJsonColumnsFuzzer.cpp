#include "services/DatabaseJsonColumns.h"

#include <cstddef>
#include <cstdint>

// The JSON columns of the local database (a stored hot key, an angle position preset's frame), read back as
// the database reads them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)DatabaseJsonColumns::rect(bytes);
    (void)DatabaseJsonColumns::hotKey(bytes);
    return 0;
}
