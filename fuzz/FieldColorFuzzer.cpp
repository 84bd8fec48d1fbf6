/*
 * Passes each input through a real file, because AngleVideoFieldColor::load() takes a path. Input
 * that does not load is a normal result; a file that was saved successfully but cannot be loaded
 * is a failure.
 */
#include "video/AngleVideoFieldColor.h"

#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

// The field-colour file kept beside each video: loaded as an angle video loads it, saved and loaded again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "field_color_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder;
    static const QString path = folder.filePath(QStringLiteral("match.mp4.fieldcolor"));
    static const QString again = folder.filePath(QStringLiteral("again.fieldcolor"));
    QFile file(path);
    // Truncating matters because the path is shared by all runs: a shorter input would otherwise
    // keep the tail of the previous one.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        __builtin_trap();
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    const auto colors = AngleVideoFieldColor::load(path);
    if (colors && colors->save(again) && !AngleVideoFieldColor::load(again))
        __builtin_trap();
    return 0;
}
