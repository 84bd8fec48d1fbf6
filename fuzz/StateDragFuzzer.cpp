#include "platform/IndexSet.h"
#include "scheme/HighlightschemeStateDrag.h"

#include <QGuiApplication>
#include <QMimeData>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// A drag of state rows dropped on the scheme canvas. The first byte chooses the state type (bit 0) and the length
// of the source payload (bits 1 to 4); that many bytes follow, and the rest is the plain-text row archive.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "state_drag_fuzzer";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QStandardPaths::setTestModeEnabled(true);
        return new QGuiApplication(argc, argv);
    }();
    (void)application;
    if (size == 0)
        return 0;

    const bool pushStates = data[0] & 1;
    const std::size_t payloadLength = std::min<std::size_t>((data[0] >> 1) & 0x0f, size - 1);
    const char* bytes = reinterpret_cast<const char*>(data);
    QMimeData mime;
    mime.setData(QString::fromLatin1(pushStates ? "com.Quorlane.highlightButtonPushStateButton"
                                                : "com.Quorlane.highlightButtonAlternateStateButton"),
        QByteArray(bytes + 1, static_cast<qsizetype>(payloadLength)));
    mime.setData(QStringLiteral("text/plain"),
        QByteArray(bytes + 1 + payloadLength, static_cast<qsizetype>(size - 1 - payloadLength)));
    if (const auto source = HighlightschemeStateDrag::source(mime)) {
        if (source->rows)
            (void)source->rows->indexesBelow(64);
    }
    return 0;
}
