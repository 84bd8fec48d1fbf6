#include "platform/PasteboardType.h"
#include "scheme/HighlightButton.h"
#include "scheme/HighlightButtonArchive.h"
#include "tests/common/FuzzInputs.h"

#include <QMimeData>

#include <gtest/gtest.h>

// The button pasteboard fuzzer's seeds and every input it failed on, pasted as a scheme reads a paste: every
// button read is archived and read again under its name.
TEST(HighlightButtonArchiveReplay, EveryFuzzedInputPastesOrIsRefused)
{
    replayFuzzInputs("highlight-button-archive", [](const QByteArray& bytes) {
        QMimeData mime;
        mime.setData(QString::fromLatin1(PasteboardType::highlightButton), bytes);
        bool taken = false;
        for (const QByteArray& item : HighlightButtonArchive::items(mime)) {
            const auto button = HighlightButtonArchive::button(item);
            if (!button)
                continue;
            taken = true;
            const auto again = HighlightButtonArchive::button(HighlightButtonArchive::archivedData(button));
            EXPECT_TRUE(again && again->name() == button->name());
        }
        return taken;
    });
}
