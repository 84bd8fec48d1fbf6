/*
 * Turns JSON bytes into playlist items, hands them to a fresh playlist, then serialises and sorts
 * it. Input that is not an object with a string name stops early, before a playlist is made.
 */
#include "playlist/Playlist.h"
#include "playlist/PlaylistHighlight.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <cstddef>
#include <cstdint>

// The playlist record of a project's or an imported playlist file: parsed, its items read as a loader reads them,
// then written back.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "playlist_record_fuzzer";
    static char* argv[] = { name, nullptr };
    static QCoreApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);

    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject() || !document.object().value(QLatin1String("name")).isString())
        return 0;
    auto playlist = Playlist::initWithDocument(QStringLiteral("Fuzz.Qorlplaylist"), QStringLiteral("playlist"), nullptr);
    Playlist::ItemList items;
    for (const QJsonValue& entry : document.object().value(QLatin1String("highlights")).toArray()) {
        // An entry that gives no item is left out, so three entries with one refused make a list
        // of two.
        if (auto item = PlaylistHighlight::importJSON(entry.toObject(), nullptr, nullptr, playlist))
            items.push_back(std::move(item));
    }
    playlist->setHighlights(std::move(items));
    (void)QJsonDocument(playlist->jsonRecord()).toJson(QJsonDocument::Compact);
    // Sorting comes after the record is written, so the writer does not see the order this sort
    // makes.
    playlist->sortItems(QStringLiteral("name"), -1);
    return 0;
}
