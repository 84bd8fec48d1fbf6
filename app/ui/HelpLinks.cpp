/*
 * Reads the link table lying beside a PDF manual and finds the link under a point on a page. A
 * table that is absent, too large or unreadable as JSON gives an empty set, so at() then finds
 * nothing.
 */
#include "app/ui/HelpLinks.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The table is the build's own and small; anything larger is not it.
constexpr qint64 largestTable = 4 * 1024 * 1024;
} // namespace

HelpLinks HelpLinks::forManual(const QString& pdfPath)
{
    HelpLinks found;
    QString path = pdfPath;
    if (path.endsWith(QLatin1String(".pdf")))
        path.chop(4);
    // For "guide.pdf" this opens "guide.links.json".
    QFile file(path + QStringLiteral(".links.json"));
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestTable)
        return found;
    const QJsonArray links = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("links")).toArray();
    for (const QJsonValue& value : links) {
        const QJsonObject object = value.toObject();
        Link link;
        // Page 0 is valid, so a missing number becomes -1 and the check below drops the link.
        // Missing bounds read as 0, and a rectangle without width or height is dropped too.
        link.page = object.value(QStringLiteral("page")).toInt(-1);
        link.bounds = QRectF(object.value(QStringLiteral("left")).toDouble(), object.value(QStringLiteral("top")).toDouble(),
            object.value(QStringLiteral("width")).toDouble(), object.value(QStringLiteral("height")).toDouble());
        link.targetPage = object.value(QStringLiteral("targetPage")).toInt(-1);
        link.targetTop = object.value(QStringLiteral("targetTop")).toDouble();
        if (link.page >= 0 && link.targetPage >= 0 && link.bounds.isValid())
            found.m_links.push_back(link);
    }
    return found;
}

std::optional<HelpLinks::Link> HelpLinks::at(int page, QPointF point) const
{
    // Where links overlap, the first in the table wins.
    for (const Link& link : m_links) {
        if (link.page == page && link.bounds.contains(point))
            return link;
    }
    return std::nullopt;
}
