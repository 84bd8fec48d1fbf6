/*
 * Replays stored fuzz inputs through the playlist record format: each accepted input is built into
 * items, written as a record and built again, and both playlists must have the same number of
 * top-level items.
 */
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "tests/common/FuzzInputs.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

// The fuzzer's seeds and every input it failed on, read as a loader reads a playlist file, written and read again.
TEST(PlaylistRecordReplay, EveryFuzzedInputReadsOrIsRefused)
{
    const auto read = [](const QJsonObject& record) {
        auto playlist = Playlist::initWithDocument("Replay.Qorlplaylist", "playlist", nullptr);
        Playlist::ItemList items;
        // Qt turns a missing or mistyped value into an empty array or object here, so odd input
        // needs no check before `importJSON`, which may refuse an entry.
        for (const QJsonValue& entry : record.value("highlights").toArray()) {
            if (auto item = PlaylistHighlight::importJSON(entry.toObject(), nullptr, nullptr, playlist))
                items.push_back(std::move(item));
        }
        playlist->setHighlights(std::move(items));
        return playlist;
    };
    replayFuzzInputs("playlist-record", [&](const QByteArray& bytes) {
        const QJsonDocument document = QJsonDocument::fromJson(bytes);
        // False reports the input as refused.
        if (!document.isObject() || !document.object().value("name").isString())
            return false;
        const auto playlist = read(document.object());
        const auto again = read(playlist->jsonRecord());
        EXPECT_EQ(again->highlights().size(), playlist->highlights().size());
        return true;
    });
}
