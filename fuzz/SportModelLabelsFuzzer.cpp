#include "detection/OnnxSportClassifier.h"

#include <cstddef>
#include <cstdint>

// The labels file beside the sport model: any bytes give labels without blanks around them, or an error.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const Expected<QStringList> labels = OnnxSportClassifier::readLabels(bytes);
    if (labels) {
        for (const QString& label : *labels) {
            if (label.isEmpty() || label != label.trimmed())
                __builtin_trap();
        }
    }
    return 0;
}
