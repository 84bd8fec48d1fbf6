#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class PlaylistHighlight;

// The items record that carries playlist items between views on the clipboard or in a drag: a keyed archive of
// {"highlights": [item dictionaries with "imagePath"], "document": the owning document's file URL}.
//
// The clipboard is writable by any process, so a record read back is held to what this application writes: the
// allow-list of property-list types, null and URLs, a size bound, a file URL as "document", and every "imagePath" a
// picture inside that document's package ("images"); any other "imagePath" is dropped.
struct PlaylistItemsRecord {
    static constexpr qsizetype maximumSize = 64 * 1024 * 1024;

    QVariantList highlights;
    // The canonical package path of the document the items came from.
    QString documentPath;

    // Nothing without a document path (a project never saved) or when archiving fails.
    static std::optional<QByteArray> archive(
        const std::vector<std::shared_ptr<PlaylistHighlight>>& items, const QString& documentPath);
    // Nothing when the data is no such record.
    static std::optional<PlaylistItemsRecord> read(const QByteArray& data);
    // True when `path` names a file inside `package`'s "images" folder (both made canonical).
    static bool isInsideImages(const QString& path, const QString& package);
};
