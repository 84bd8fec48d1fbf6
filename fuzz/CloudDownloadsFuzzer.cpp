#include "cloud/HeskDownloadReplies.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The team service's answers of a project download: the same bytes read as the project reply and as a video's
// storage reply.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "cloud_downloads_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* application = [] {
        QStandardPaths::setTestModeEnabled(true);
        return new QCoreApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (auto project = HeskDownloadReplies::readProject(bytes)) {
        for (const QString& file : project->files)
            (void)file.size();
        (void)project->timeline.size();
    }
    (void)HeskDownloadReplies::readFile(bytes);
    return 0;
}
