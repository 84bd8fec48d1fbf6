/*
 * Wraps each input as pasteboard data and takes it through the paste path, item by item.
 * Unreadable items are skipped, and a button that was read must survive being archived again.
 */
#include "platform/PasteboardType.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonArchive.h"

#include <QCoreApplication>
#include <QMimeData>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// A button pasted into a scheme (the pasteboard archive of "com.quorlane.highlight-button"): read as a paste reads
// it, then archived and read again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "highlight_button_archive_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    // A copy, not a view of the raw input, so the mime data does not depend on the caller's
    // buffer.
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMimeData mime;
    mime.setData(QString::fromLatin1(PasteboardType::highlightButton), bytes);
    for (const QByteArray& item : HighlightButtonArchive::items(mime)) {
        const auto button = HighlightButtonArchive::button(item);
        if (!button)
            continue;
        const QByteArray again = HighlightButtonArchive::archivedData(button);
        // An empty archive is accepted as a refusal to write; only a non-empty one that cannot be
        // read back stops the run.
        if (!again.isEmpty() && !HighlightButtonArchive::button(again))
            __builtin_trap();
    }
    return 0;
}
