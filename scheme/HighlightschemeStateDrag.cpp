/*
 * Packs dragged table rows into mime data and reads them back on the drop side. Both kinds of drag
 * put the row archive under the shared plain-text type, so archivedRows can read either one; the
 * second entry marks the table or, for state rows, gives the source button's position. Row numbers
 * are checked in two stages: archivedRows makes sure the data is an index set, and rowsWithin
 * compares it with the table's size. A Source has been through the first stage only, so its
 * receiver still has to apply the second.
 */
#include "scheme/HighlightschemeStateDrag.h"

#include "platform/DragType.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QMimeData>
#include <QtEndian>

namespace {

const QString plainText = QStringLiteral("text/plain");

} // namespace

namespace TableRowDrag {

std::unique_ptr<QMimeData> mimeData(const QString& type, const IndexSet& rows)
{
    auto mime = std::make_unique<QMimeData>();
    // If archiving fails, neither entry is set, so draggedRows misses `type` and refuses the drop.
    if (const auto archive = KeyedArchiver::archivedData(QVariant::fromValue(rows))) {
        mime->setData(plainText, *archive);
        mime->setData(type, *archive);
    }
    return mime;
}

std::optional<IndexSet> archivedRows(const QMimeData& mime)
{
    const QByteArray text = mime.data(plainText);
    if (text.isEmpty())
        return std::nullopt;
    const auto root = KeyedUnarchiver::unarchivedObject(text, { QStringLiteral("NSIndexSet") });
    if (!root || root->metaType() != QMetaType::fromType<IndexSet>())
        return std::nullopt;
    return root->value<IndexSet>();
}

std::optional<std::vector<std::size_t>> rowsWithin(const std::optional<IndexSet>& rows, std::size_t count)
{
    if (!rows)
        return std::nullopt;
    auto found = rows->indexesBelow(count);
    // indexesBelow leaves out rows past the end, so a smaller size reveals one: rows {1, 5} with
    // count 4 give {1}, and 1 against 2 rejects the entire drag.
    if (found.empty() || found.size() != rows->count())
        return std::nullopt;
    return found;
}

std::optional<std::vector<std::size_t>> draggedRows(const QMimeData& mime, const QString& type, std::size_t count)
{
    if (!mime.hasFormat(type))
        return std::nullopt;
    return rowsWithin(archivedRows(mime), count);
}

std::size_t dropDestination(int row, int onto, std::size_t count)
{
    // `onto` wins over `row`: in a table of 5 rows, onto 2 gives 3 and onto 4 gives 5, the end.
    if (onto >= 0)
        return std::min(static_cast<std::size_t>(onto) + 1, count);
    if (row >= 0)
        return std::min(static_cast<std::size_t>(row), count);
    return count;
}

} // namespace TableRowDrag

namespace HighlightschemeStateDrag {

namespace {

QString typeOf(Kind kind)
{
    return QString::fromLatin1(kind == Kind::alternateStates ? DragType::highlightButtonAlternateStateButton
                                                             : DragType::highlightButtonPushStateButton);
}

} // namespace

std::optional<Source> source(const QMimeData& mime)
{
    Kind kind = Kind::alternateStates;
    QByteArray payload = mime.data(typeOf(kind));
    if (payload.isEmpty()) {
        kind = Kind::pushStates;
        payload = mime.data(typeOf(kind));
    }
    // This also ends a drag with neither type, whose payload is empty. The index read below is not
    // range-checked and may be negative.
    if (payload.size() != 8)
        return std::nullopt;
    return Source { kind, qFromLittleEndian<qint64>(payload.constData()), TableRowDrag::archivedRows(mime) };
}

std::unique_ptr<QMimeData> mimeData(Kind kind, std::int64_t sourceIndex, const IndexSet& rows)
{
    auto mime = std::make_unique<QMimeData>();
    QByteArray payload(8, Qt::Uninitialized);
    qToLittleEndian<qint64>(sourceIndex, payload.data());
    mime->setData(typeOf(kind), payload);
    if (const auto archive = KeyedArchiver::archivedData(QVariant::fromValue(rows)))
        mime->setData(plainText, *archive);
    return mime;
}

} // namespace HighlightschemeStateDrag
