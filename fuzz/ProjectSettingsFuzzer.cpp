#include "project/ExternalProjectLoader.h"
#include "widgets/OffscreenWidgetApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <memory>

// A project package's settings ("project.plist") as the project reads them: written into a package beside an empty
// timeline and opened as a document is for a report (no questions, no windows), until its timeline has loaded.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    startOffscreenWidgetApplication("project_settings_fuzzer");
    static QTemporaryDir folder;
    static const QString package = folder.filePath(QStringLiteral("Fuzz.Qorlproject"));
    static const bool made = [] {
        QDir().mkpath(package + QStringLiteral("/videos"));
        QFile timeline(package + QStringLiteral("/timeline.json"));
        return timeline.open(QIODevice::WriteOnly) && timeline.write("{\"rows\":[]}") > 0;
    }();
    if (!made)
        __builtin_trap();
    QFile settings(package + QStringLiteral("/project.plist"));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    settings.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    settings.close();

    QEventLoop loop;
    bool done = false;
    std::unique_ptr<MultiProjectLoader::Project> project;
    ExternalProjectLoader().load(package, [&](MultiProjectLoader::Outcome, std::unique_ptr<MultiProjectLoader::Project> read) {
        project = std::move(read);
        done = true;
        loop.quit();
    });
    // A load that never ends is a hang: libFuzzer's own time-out reports it.
    if (!done)
        loop.exec();
    project.reset();
    // What the closed document left for later turns runs now, before the next input.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return 0;
}
