#include "platform/ThreadPoolWork.h"
#include "scheme/Highlightscheme.h"
#include "scheme/HighlightschemeFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The highlight-scheme reader: plain JSON in both layouts and the enciphered read-only form, loaded into a board
// as opening a scheme does (a worker thread, then the main thread), then written back out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "highlightscheme_fuzzer";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Settings read on the way are a scratch set, never the user's.
        QStandardPaths::setTestModeEnabled(true);
        return new QGuiApplication(argc, argv);
    }();
    (void)application;

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto contents = HighlightschemeFile::parse(bytes);
    if (!contents)
        return 0;
    auto scheme = Highlightscheme::create();
    bool done = false;
    HighlightschemeFile::load(scheme, contents->dictionary, nullptr, [&done](bool) { done = true; });
    QDeadlineTimer deadline(10000);
    while (!done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        waitForThreadPool(1);
    }
    if (!done)
        __builtin_trap();
    try {
        (void)HighlightschemeFile::jsonData(*scheme);
    } catch (const Error&) {
        // A board that cannot be written says so; that is an answer too.
    }
    return 0;
}
