#include "scheme/HighlightschemeStateDrag.h"

#include "platform/DragType.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QMimeData>
#include <QtEndian>

namespace HighlightschemeStateDrag {

namespace {

const QString plainText = QStringLiteral("text/plain");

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
    if (payload.size() != 8)
        return std::nullopt;
    Source found { kind, qFromLittleEndian<qint64>(payload.constData()), std::nullopt };
    const QByteArray text = mime.data(plainText);
    if (text.isEmpty())
        return found;
    const auto root = KeyedUnarchiver::unarchivedObject(text, { QStringLiteral("NSIndexSet") });
    if (root && root->metaType() == QMetaType::fromType<IndexSet>())
        found.rows = root->value<IndexSet>();
    return found;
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
