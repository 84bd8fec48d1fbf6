#include "reports/MultiProject.h"
#include "reports/MultiProjectReportFile.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The multi-project report file as the document reads it: its lists, each project entry made a source (not
// loaded), then written and read back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "multi_project_report_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* application = [] {
        QStandardPaths::setTestModeEnabled(true);
        return new QCoreApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto contents = MultiProjectReportFile::parse(bytes);
    if (!contents)
        return 0;
    for (const QJsonObject& entry : contents->projects)
        (void)MultiProject::fromEntry(entry, QStringLiteral("/tmp/report.QorlmultiProjectReport"));
    (void)MultiProjectReportFile::parse(MultiProjectReportFile::write(*contents));
    return 0;
}
