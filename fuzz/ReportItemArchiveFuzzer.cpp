#include "reports/ReportItem.h"
#include "reports/ReportItemArchive.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The report items on the pasteboard: a keyed archive of a list of item archives (or one item archive), decoded as a
// paste does and written back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "report_item_archive_fuzzer";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return new QGuiApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    for (const auto& item : ReportItemArchive::items(bytes))
        (void)ReportItemArchive::archivedData(item);
    return 0;
}
