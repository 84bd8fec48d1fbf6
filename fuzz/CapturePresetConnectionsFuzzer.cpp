#include "capture/CapturePresetSources.h"
#include "capture/CapturePreviewDragData.h"
#include "services/MemorySecretStore.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The sources of a capture preset as the local database holds them: a keyed archive of connections, read into
// connections as a fetch does and archived again as a save does; and the input's first bytes as the payload of a
// preview tile dropped on the capture setup.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "capture_preset_connections_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* application = [] {
        QStandardPaths::setTestModeEnabled(true);
        QLoggingCategory::setFilterRules(QStringLiteral("internal.*=false"));
        return new QCoreApplication(argc, argv);
    }();
    (void)application;
    // Passwords of decoded network cameras go to a store that starts empty with every input.
    SecretStore::setShared(std::make_unique<MemorySecretStore>());

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (const auto connections = CapturePresetSources::unarchiveConnections(bytes))
        (void)CapturePresetSources::archiveConnections(*connections);
    (void)CapturePreviewDragData::decode(bytes.left(8), 16);
    return 0;
}
