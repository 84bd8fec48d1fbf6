#pragma once

#include "timeline/TimelineJsonFile.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// The rows of a provider's timeline record, by name, in the order the file first names them (so that two imports of
// one file give the same timeline); a row keeps the colour it was first given.
class ProviderRows {
public:
    QJsonArray& highlightsOf(const QString& name, const QColor& color)
    {
        auto found = m_index.constFind(name);
        if (found == m_index.constEnd()) {
            found = m_index.insert(name, static_cast<qsizetype>(m_rows.size()));
            m_rows.push_back({ name, color, {} });
        }
        return m_rows[static_cast<std::size_t>(*found)].highlights;
    }
    void add(const QString& name, const QColor& color, QJsonObject highlight)
    {
        highlightsOf(name, color).append(std::move(highlight));
    }
    // [{"name", "color", "highlights"}, …]
    QJsonArray json() const
    {
        QJsonArray rows;
        for (const Row& row : m_rows)
            rows.append(QJsonObject { { QStringLiteral("name"), row.name },
                { QStringLiteral("color"), TimelineJsonFile::colorText(row.color) },
                { QStringLiteral("highlights"), row.highlights } });
        return rows;
    }

private:
    struct Row {
        QString name;
        QColor color;
        QJsonArray highlights;
    };
    std::vector<Row> m_rows;
    QHash<QString, qsizetype> m_index;
};
