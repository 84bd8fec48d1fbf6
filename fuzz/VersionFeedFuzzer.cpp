#include "services/AvailableVersion.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The version feed: the bytes read as a feed, and an offered version compared with a running build.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "version_feed_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto version = AvailableVersion::fromFeed(bytes);
    if (version) {
        (void)version->offersUpdate(4100);
        (void)version->offersPackage();
    }
    return 0;
}
