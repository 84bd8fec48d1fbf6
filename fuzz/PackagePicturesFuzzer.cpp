/*
 * Stores one input under three paths of a scratch package, then loads it back through four
 * readers. The slide picture serves two of them: the title slide's data and the layout's
 * background both name it by the same digest. The folder and the names are static, so a process
 * reuses the same three files and each input replaces the one before.
 */
#include "playlist/PlaylistTitleSlideData.h"
#include "playlist/PlaylistTitleSlideLayout.h"
#include "playlist/PlaylistTitleSlideStyle.h"
#include "services/PackageFiles.h"
#include "services/StillFrameTimeRange.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUuid>

#include <cstddef>
#include <cstdint>

// The pictures a package names, read as opening one reads them: an image item's file, a title slide's content
// picture and its layout's background, and a still frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "package_pictures_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    static QTemporaryDir folder;
    static const QString package = folder.filePath(QStringLiteral("Fuzz.Qorlproject"));
    // The still's path below spells out this same identifier, and the frame is given it and the
    // package rather than a path, so both must change together.
    static const QUuid identity = QUuid::fromString(QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"));
    static const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef");
    const QString image = package + QStringLiteral("/images/List.Qorlplaylist/6F9619FF-8B86-D011-B42D-00C04FC964FF.png");
    const QString slide = package + QStringLiteral("/titleSlides/") + digest + QStringLiteral(".png");
    const QString still = package + QStringLiteral("/stillFrames/6F9619FF-8B86-D011-B42D-00C04FC964FF");
    for (const QString& path : { image, slide, still }) {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // Truncating drops the tail of a longer earlier input: 10 bytes after 100 leave a file of
        // 10.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            __builtin_trap();
        // The file closes as it goes out of scope at the end of each pass, which flushes the bytes
        // before a reader needs them.
        file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }

    (void)PackageFiles::readPicture(image, package);
    const QString slides = package + QStringLiteral("/titleSlides");
    (void)PlaylistTitleSlideData::fromDictionary({ { QStringLiteral("image"), digest } }, slides);
    if (const auto layout = PlaylistTitleSlideLayout::initFromDictionary(
            { { QStringLiteral("name"), QStringLiteral("Plain") },
                { QStringLiteral("config"), QVariantMap { { QStringLiteral("backgroundImageMD5"), digest } } },
                { QStringLiteral("items"), QVariantList() } },
            slides);
        layout && layout->config())
        (void)PlaylistTitleSlideStyle::backgroundPicture(*layout->config());
    StillFrameTimeRange frame(MediaTime(1, 1), MediaTime(1, 1), identity, package);
    (void)frame.image();
    return 0;
}
