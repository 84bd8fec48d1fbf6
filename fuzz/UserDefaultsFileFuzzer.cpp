#include "platform/UserDefaultsFile.h"

#include <cstddef>
#include <cstdint>

// The defaults file reader: any bytes give values or an error, and values read can be written and read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto values = UserDefaultsFile::read(bytes);
    if (values && !UserDefaultsFile::read(UserDefaultsFile::toBytes(*values)))
        __builtin_trap();
    return 0;
}
