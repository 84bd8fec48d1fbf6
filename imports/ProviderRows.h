#pragma once

#include "timeline/TimelineJsonFile.h"

#include <QColor>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <vector>

// The rows of a provider's timeline record, in the order the file first names them (so that two imports of one file
// give the same timeline); a row keeps the colour it was first given. A row is found by its name, or, for a
// player's row, by the player: namesakes of two teams keep a row each, named with their team.
class ProviderRows {
public:
    // The row named `name`.
    QJsonArray& highlightsOf(const QString& name, const QColor& color)
    {
        return rowOf(m_named, name, name, color, {}).highlights;
    }
    void add(const QString& name, const QColor& color, QJsonObject highlight)
    {
        highlightsOf(name, color).append(std::move(highlight));
    }
    // The row of `key` (one player), named `name`; when another row has that name too, the row is named
    // "<name> (<distinction>)".
    QJsonArray& highlightsOf(const QString& key, const QString& name, const QColor& color, const QString& distinction)
    {
        return rowOf(m_keyed, key, name, color, distinction).highlights;
    }
    // [{"name", "color", "highlights"}, …], every name distinct (the timeline joins rows of one name).
    QJsonArray json() const
    {
        QHash<QString, int> uses;
        for (const Row& row : m_rows)
            ++uses[row.name];
        std::vector<QString> names;
        names.reserve(m_rows.size());
        QHash<QString, int> taken;
        for (const Row& row : m_rows) {
            QString name = row.name;
            if (uses.value(row.name) > 1 && !row.distinction.isEmpty())
                name += QStringLiteral(" (%1)").arg(row.distinction);
            names.push_back(name);
            ++taken[name];
        }
        // Namesakes of one team are told apart by number, in the order the file names them.
        QHash<QString, int> seen;
        QJsonArray rows;
        for (std::size_t index = 0; index < m_rows.size(); ++index) {
            QString name = names[index];
            if (taken.value(name) > 1) {
                const int occurrence = ++seen[name];
                if (occurrence > 1)
                    name += QStringLiteral(" %1").arg(occurrence);
            }
            rows.append(QJsonObject { { QStringLiteral("name"), name },
                { QStringLiteral("color"), TimelineJsonFile::colorText(m_rows[index].color) },
                { QStringLiteral("highlights"), m_rows[index].highlights } });
        }
        return rows;
    }

private:
    struct Row {
        QString name;
        QColor color;
        QString distinction;
        QJsonArray highlights;
    };
    Row& rowOf(QHash<QString, qsizetype>& index, const QString& key, const QString& name, const QColor& color,
        const QString& distinction)
    {
        auto found = index.constFind(key);
        if (found == index.constEnd()) {
            found = index.insert(key, static_cast<qsizetype>(m_rows.size()));
            m_rows.push_back({ name, color, distinction, {} });
        }
        return m_rows[static_cast<std::size_t>(*found)];
    }

    std::vector<Row> m_rows;
    QHash<QString, qsizetype> m_named;
    QHash<QString, qsizetype> m_keyed;
};
