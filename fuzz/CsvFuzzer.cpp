#include "services/CSV.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The CSV reader: the bytes through the encoding and delimiter detection and the splitter, then the table through
// the writer and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "csv_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CSV table = CSV::fromBytes(bytes);
    CSV written(table.headers, table.data);
    written.delimiter = table.delimiter;
    written.encapsulater = table.encapsulater;
    (void)CSV::fromText(written.text());
    return 0;
}
