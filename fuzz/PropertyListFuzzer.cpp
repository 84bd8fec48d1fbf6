#include "platform/PropertyList.h"

#include <cstddef>
#include <cstdint>

// The property-list reader of project packages (project.plist, XML or binary).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    (void)PropertyList::fromData(bytes);
    return 0;
}
