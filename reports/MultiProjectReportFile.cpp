/*
 * Turns the bytes of a multi-project report file into `Contents` and back. `readBytes` fetches at
 * most `maximumFileSize` bytes and translates a failure into a message for the user; `parse` then
 * takes over what has the right type and drops the rest without failing, so only oversized data or
 * broken JSON gives an error. Paths pass through `urlText` on the way out and `localPath` on the
 * way in.
 */
#include "reports/MultiProjectReportFile.h"

#include "platform/DocumentError.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "services/Logging.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QJsonValue>
#include <QUrl>

namespace {

// The first `maximumEntries` of a list; the rest is said once in the log and dropped.
QJsonArray multiProjectFileBoundedList(const QJsonValue& value, const char* key)
{
    // A missing key or a value of another type becomes an empty list here, without a log entry.
    QJsonArray list = value.toArray();
    if (list.size() > MultiProjectReportFile::maximumEntries) {
        logInternal(QStringLiteral("MultiProjectReportFile"),
            QStringLiteral("\"%1\" holds %2 entries; the first %3 are read")
                .arg(QLatin1String(key))
                .arg(list.size())
                .arg(MultiProjectReportFile::maximumEntries));
        // Cutting from the end keeps the order of what stays: of 1003 entries the last three go.
        while (list.size() > MultiProjectReportFile::maximumEntries)
            list.removeLast();
    }
    return list;
}

} // namespace

QString MultiProjectReportFile::urlText(const QString& path)
{
    // Full encoding keeps the stored text plain ASCII: a space in a folder name becomes %20, which
    // `localPath` decodes again.
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

std::optional<QString> MultiProjectReportFile::localPath(const QJsonValue& value)
{
    if (!value.isString())
        return std::nullopt;
    // Strict mode refuses malformed URLs instead of repairing them. A bare path such as
    // "/r/a.json" parses but has no file scheme, so the next check turns it down.
    const QUrl url(value.toString(), QUrl::StrictMode);
    if (!url.isValid() || !url.isLocalFile())
        return std::nullopt;
    const QString path = url.toLocalFile();
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return std::nullopt;
    return QDir::cleanPath(path);
}

Expected<QByteArray> MultiProjectReportFile::readBytes(const QString& path)
{
    auto read = RegularFile::read(path, maximumFileSize);
    if (read)
        return std::move(*read);
    if (read.error().kind == RegularFile::Failure::Kind::missing)
        return Error(DocumentFailure(DocumentError::FileDoesNotExists));
    if (read.error().kind == RegularFile::Failure::Kind::tooLarge)
        return Error(localized("The multi-project report is larger than %@ MB and is not read.",
            "multi project report file", QString::number(maximumFileSize / (1024 * 1024))));
    return Error(localized("The multi-project report “%@” could not be read: %@", "multi project report file",
        QFileInfo(path).fileName(), RegularFile::describe(read.error(), maximumFileSize)));
}

Expected<MultiProjectReportFile::Contents> MultiProjectReportFile::parse(const QByteArray& data)
{
    // Checked here as well because the bytes need not have come through `readBytes`.
    if (data.size() > maximumFileSize)
        return Error(localized("The multi-project report is larger than %@ MB and is not read.",
            "multi project report file", QString::number(maximumFileSize / (1024 * 1024))));
    QJsonParseError parseError;
    const QJsonDocument json = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return Error(localized("The multi-project report could not be read: %@ (at byte %@).",
            "multi project report file", parseError.errorString(), QString::number(parseError.offset)));
    Contents contents;
    if (!json.isObject())
        return contents;
    const QJsonObject root = json.object();

    const QJsonValue globals = root.value(QLatin1String("globalVariables"));
    if (globals.isObject()) {
        const QJsonObject object = globals.toObject();
        // The variables are taken whole or not at all: one value that is no text, or more than
        // `maximumEntries` of them, leaves the table empty. The lists below are cut to size
        // instead.
        bool allText = true;
        for (auto it = object.begin(); it != object.end() && allText; ++it)
            allText = it.value().isString();
        if (allText && object.size() <= maximumEntries) {
            for (auto it = object.begin(); it != object.end(); ++it)
                contents.globalVariables.insert(it.key(), it.value().toString());
        }
    }
    // An array with anything but texts is no list of reports.
    const QJsonArray reports = multiProjectFileBoundedList(root.value(QLatin1String("reports")), "reports");
    // Looks only at the bounded list, so an odd entry beyond the first 1000 does not discard the
    // others.
    const bool reportsAreTexts
        = std::all_of(reports.begin(), reports.end(), [](const QJsonValue& entry) { return entry.isString(); });
    if (reportsAreTexts) {
        for (const QJsonValue& entry : reports) {
            // A text that is no local file URL drops out alone; the other reports keep their
            // order.
            if (const std::optional<QString> path = localPath(entry))
                contents.reports.append(*path);
        }
    }
    const QJsonValue last = root.value(QLatin1String("lastLoadedReport"));
    // Needs `reports` filled first: a last report that was dropped above, or was never listed, is
    // not taken over.
    if (const std::optional<QString> path = localPath(last); path && contents.reports.contains(*path))
        contents.lastLoadedReport = *path;
    for (const QJsonValue& entry : multiProjectFileBoundedList(root.value(QLatin1String("projects")), "projects")) {
        if (entry.isObject())
            contents.projects.push_back(entry.toObject());
    }
    return contents;
}

QByteArray MultiProjectReportFile::write(const Contents& contents)
{
    QJsonArray reports;
    for (const QString& path : contents.reports)
        reports.append(urlText(path));
    QJsonArray projects;
    // Each entry goes out as it came in, so keys of a project that this class does not know
    // survive a parse followed by a write.
    for (const QJsonObject& entry : contents.projects)
        projects.append(entry);
    QJsonObject globals;
    for (auto it = contents.globalVariables.begin(); it != contents.globalVariables.end(); ++it)
        globals.insert(it.key(), it.value());
    const QJsonObject root { { QStringLiteral("reports"), reports }, { QStringLiteral("projects"), projects },
        { QStringLiteral("globalVariables"), globals },
        { QStringLiteral("lastLoadedReport"),
            contents.lastLoadedReport ? urlText(*contents.lastLoadedReport) : QString() } };
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
