#include "services/CSV.h"
#include "services/EventNameList.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The CSV reader: the bytes through the encoding and delimiter detection and the splitter, then the table through
// the writer and read back; every field as a list of event names, which reads back the same once written.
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
    for (const QVariantList& row : std::as_const(table.data)) {
        for (const QVariant& field : row) {
            const QStringList names = EventNameList::split(field.toString());
            if (EventNameList::split(EventNameList::join(names)) != names)
                __builtin_trap();
        }
    }
    return 0;
}
