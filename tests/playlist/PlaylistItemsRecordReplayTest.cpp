#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemsRecord.h"
#include "tests/common/FuzzInputs.h"

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read as a paste reads the clipboard, built and archived again; a
// picture outside the document's package is never named in what is read.
TEST(PlaylistItemsRecordReplay, EveryFuzzedInputReadsOrIsRefused)
{
    replayFuzzInputs("playlist-items-record", [](const QByteArray& bytes) {
        const auto record = PlaylistItemsRecord::read(bytes);
        if (!record)
            return false;
        auto playlist = Playlist::initWithDocument("Replay.Qorlplaylist", "playlist", nullptr);
        Playlist::ItemList items;
        for (const QVariant& entry : record->highlights) {
            const QVariantMap item = entry.toMap();
            if (item.contains("imagePath")) {
                EXPECT_TRUE(PlaylistItemsRecord::isInsideImages(item.value("imagePath").toString(), record->documentPath));
            }
            if (auto built = PlaylistHighlight::importJSON(item, nullptr, nullptr, playlist))
                items.push_back(std::move(built));
        }
        const auto again = PlaylistItemsRecord::archive(items, record->documentPath);
        EXPECT_TRUE(again && PlaylistItemsRecord::read(*again));
        return true;
    });
}
