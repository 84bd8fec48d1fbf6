#include "services/SystemInformation.h"

#include <cstddef>
#include <cstdint>

// The public-address endpoint's answer: its body read as the system information reads it, with a success and a
// failure status, exactly one completion each.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const int status : { 200, 404 }) {
        int calls = 0;
        fetchJSONCompletion(bytes, status, false, [&](std::optional<QString>) { ++calls; });
        if (calls != 1)
            __builtin_trap();
    }
    return 0;
}
