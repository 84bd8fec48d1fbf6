#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"
#include "playlist/PlaylistItemsRecord.h"

#include <QCoreApplication>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The items record of the clipboard and of drags between playlists: read with its checks, its items built as a
// paste builds them, then archived again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "playlist_items_record_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto record = PlaylistItemsRecord::read(bytes);
    if (!record)
        return 0;
    auto playlist = Playlist::initWithDocument(QStringLiteral("Fuzz.Qorlplaylist"), QStringLiteral("playlist"), nullptr);
    Playlist::ItemList items;
    for (const QVariant& entry : record->highlights) {
        if (auto item = PlaylistHighlight::importJSON(entry.toMap(), nullptr, nullptr, playlist))
            items.push_back(std::move(item));
    }
    PlaylistItemsRecord::archive(items, record->documentPath);
    return 0;
}
