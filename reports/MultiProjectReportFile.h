#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The multi-project report file: one compact JSON object of the report files ("reports", file URLs), the projects
// ("projects": {"url", "variables", "isEnabled"}), the values chosen in the reports' selectors ("globalVariables")
// and the report shown last ("lastLoadedReport", a file URL or ""). It comes from outside: it is read only up to
// `maximumFileSize`, each list up to `maximumEntries`, and only local file URLs name reports. JSON that is no
// object opens empty; parts missing or of the wrong type stay empty.
class MultiProjectReportFile {
public:
    static constexpr qint64 maximumFileSize = 16LL * 1024 * 1024;
    static constexpr int maximumEntries = 1000;

    struct Contents {
        // Absolute paths of the report files, in tab order.
        QStringList reports;
        // The entries of "projects" that are objects, as stored (MultiProject::fromEntry reads them).
        std::vector<QJsonObject> projects;
        QHash<QString, QString> globalVariables;
        // Only when it is one of `reports`.
        std::optional<QString> lastLoadedReport;
    };

    // The file's bytes; an error that says why (missing, too large, unreadable).
    static Expected<QByteArray> readBytes(const QString& path);
    // The parser's message for bytes that are not JSON; too large bytes are refused.
    static Expected<Contents> parse(const QByteArray& data);
    // The compact JSON of `contents` (the projects' entries as given).
    static QByteArray write(const Contents& contents);

    // The stored form of a local path, and back (none unless a local absolute file URL).
    static QString urlText(const QString& path);
    static std::optional<QString> localPath(const QJsonValue& value);
};
