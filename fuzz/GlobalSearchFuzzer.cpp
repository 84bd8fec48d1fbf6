#include "project/GlobalSearchEngine.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The search of a timeline file found in a folder: the first line is the query, the rest the timeline file, read and
// searched as the search across projects does, field by field without a model.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "global_search_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    // Settings read on the way are a scratch set, never the user's.
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const qsizetype lineEnd = bytes.indexOf('\n');
    if (lineEnd <= 0)
        return 0;
    const QString query = QString::fromUtf8(bytes.left(lineEnd));
    (void)GlobalSearchEngine::searchTimelineText(QStringLiteral("timeline"), bytes.mid(lineEnd + 1), query);
    return 0;
}
