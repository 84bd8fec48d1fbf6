#include "reports/Report.h"
#include "reports/ReportFile.h"

#include <QGuiApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The report file reader: plain JSON and the enciphered read-only form (deciphered with the report key), loaded
// into a report as opening one does, then written back out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "report_file_fuzzer";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings read on the way are a scratch set, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        return new QGuiApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto contents = ReportFile::parse(bytes);
    if (!contents)
        return 0;
    // A newer version would ask; without alerts installed the question ends unanswered, which declines.
    const auto report = Report::create(nullptr);
    report->load(contents->dictionary);
    (void)report->data();
    report->tearDown();
    return 0;
}
