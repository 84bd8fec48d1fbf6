#include "services/AngleLayoutFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

// An angle layout exchange file, read as the layout editor's import reads it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto object = AngleLayoutFile::parse(bytes))
        (void)AngleLayoutPreset::fromDictionary(*object);
    return 0;
}
