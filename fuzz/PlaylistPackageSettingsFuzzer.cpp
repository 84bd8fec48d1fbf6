#include "playlist/PlaylistPackageSettings.h"

#include "platform/PropertyList.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The settings of a stand-alone playlist package ("playlist.plist") with its stored angle layouts: read, prepared
// for a save, written and read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "playlist_package_settings_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto read = PlaylistPackageSettings::fromData(bytes);
    if (!read)
        return 0;
    const QVariantMap saved = PlaylistPackageSettings::forSave(read->settings, read->storedAngleLayouts);
    if (const auto written = PropertyList::toData(saved, PropertyList::Format::Xml))
        (void)PlaylistPackageSettings::fromData(*written);
    return 0;
}
