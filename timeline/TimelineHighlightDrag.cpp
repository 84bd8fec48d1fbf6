/*
 * Decodes dragged bytes in two stages, a stream of counted archives and then each archive into a
 * map, so that one unusable archive costs a single entry while a bad count refuses the whole drag.
 */
#include "timeline/TimelineHighlightDrag.h"

#include "platform/KeyedUnarchiver.h"

#include <QDataStream>
#include <QVariantMap>

std::optional<QVariantList> TimelineHighlightDrag::dictionaries(const QByteArray& data)
{
    QDataStream stream(data);
    quint32 count = 0;
    stream >> count;
    if (stream.status() != QDataStream::Ok || count == 0 || count > maximumHighlights)
        return std::nullopt;
    KeyedUnarchiver::ClassNames allowed = KeyedUnarchiver::jsonClasses();
    allowed.unite({ QStringLiteral("NSData"), QStringLiteral("NSDate"), QStringLiteral("NSURL") });
    QVariantList dictionaries;
    for (quint32 n = 0; n < count && stream.status() == QDataStream::Ok; ++n) {
        QByteArray archive;
        stream >> archive;
        // A stream that ends early keeps what was read: a count of 3 with two whole archives gives
        // at most two dictionaries. The list may thus be empty, which differs from no value.
        if (stream.status() != QDataStream::Ok)
            break;
        const auto root = KeyedUnarchiver::unarchivedObject(archive, allowed);
        if (!root || root->typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap dictionary = root->toMap();
        dictionary.remove(QStringLiteral("imagePath"));
        dictionaries.append(dictionary);
    }
    return dictionaries;
}
