#include "webserver/PublicAddressAnswer.h"

#include <QHostAddress>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

// The public-address look-up's answer: whatever it holds, what comes out is an address that reads back as itself.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto address = publicAddressFromAnswer(bytes)) {
        if (QHostAddress(*address).isNull() || QHostAddress(*address).toString() != *address)
            std::abort();
    }
    return 0;
}
