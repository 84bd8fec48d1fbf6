/*
 * Turns playlist items into a keyed archive and back into plain dictionaries. archive stores the
 * items' dictionaries next to the document's file URL; read checks size, classes and value types
 * in turn, makes the document path canonical and then filters each item through checkedItem. The
 * path has to be settled before the items, because isInsideImages measures each picture against
 * it.
 */
#include "playlist/PlaylistItemsRecord.h"

#include "platform/CanonicalPath.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "playlist/PlaylistHighlight.h"

#include <QDir>
#include <QUrl>
#include <QVariantMap>

namespace {

// Drops every "imagePath" that does not lie in the package's pictures, through the whole tree.
QVariantMap checkedItem(QVariantMap item, const QString& package)
{
    const auto path = item.constFind(QStringLiteral("imagePath"));
    if (path != item.constEnd()
        && (path->typeId() != QMetaType::QString || !PlaylistItemsRecord::isInsideImages(path->toString(), package)))
        item.remove(QStringLiteral("imagePath"));
    // Looked up only after the removal above, since changing the map can invalidate its iterators.
    const auto children = item.constFind(QStringLiteral("children"));
    if (children != item.constEnd() && children->typeId() == QMetaType::QVariantList) {
        QVariantList checked;
        for (const QVariant& child : children->toList()) {
            // A child that is no dictionary is dropped alone, whereas such an entry at the top
            // level makes read refuse the whole record.
            if (child.typeId() == QMetaType::QVariantMap)
                checked.append(checkedItem(child.toMap(), package));
        }
        item.insert(QStringLiteral("children"), checked);
    }
    return item;
}

} // namespace

std::optional<QByteArray> PlaylistItemsRecord::archive(
    const std::vector<std::shared_ptr<PlaylistHighlight>>& items, const QString& documentPath)
{
    if (documentPath.isEmpty())
        return std::nullopt;
    QVariantList dictionaries;
    for (const auto& item : items) {
        if (item)
            dictionaries.append(item->dictionaryWithImages());
    }
    const QVariantMap root { { QStringLiteral("highlights"), dictionaries },
        { QStringLiteral("document"), QUrl::fromLocalFile(documentPath) } };
    auto data = KeyedArchiver::archivedData(QVariant(root));
    if (!data)
        return std::nullopt;
    return *data;
}

std::optional<PlaylistItemsRecord> PlaylistItemsRecord::read(const QByteArray& data)
{
    // The size is tested before decoding, so an oversized archive costs no parsing; exactly
    // `maximumSize` bytes still pass.
    if (data.isEmpty() || data.size() > maximumSize)
        return std::nullopt;
    KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::jsonClasses();
    allowed.unite({ QStringLiteral("NSData"), QStringLiteral("NSDate"), QStringLiteral("NSURL") });
    const auto root = KeyedUnarchiver::unarchivedObject(data, allowed);
    if (!root || root->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = root->toMap();
    const QVariant document = map.value(QStringLiteral("document"));
    const QVariant highlights = map.value(QStringLiteral("highlights"));
    if (document.typeId() != QMetaType::QUrl || !document.toUrl().isLocalFile()
        || highlights.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    PlaylistItemsRecord record;
    record.documentPath = canonicalPath(document.toUrl().toLocalFile());
    // Without a package path there is no pictures folder to compare with, so the record is
    // refused.
    if (record.documentPath.isEmpty())
        return std::nullopt;
    for (const QVariant& item : highlights.toList()) {
        if (item.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        record.highlights.append(checkedItem(item.toMap(), record.documentPath));
    }
    return record;
}

bool PlaylistItemsRecord::isInsideImages(const QString& path, const QString& package)
{
    // The empty check comes first because a QDir of an empty path stands for the current
    // directory, whose "images" folder would then count as the package's.
    return !package.isEmpty() && resolvesInside(path, QDir(package).filePath(QStringLiteral("images")));
}
