/*
 * Converts a HawkEye JSON export into timeline rows, themselves kept as JSON. Both entry points
 * parse their input and hand it to fromDocument, which refuses a document of the wrong shape as a
 * whole but passes over single entries it can't use. The entries are walked once, in file order,
 * and that order matters: an OUT closes an IN met before it, and times after the first period are
 * placed behind the last first-period entry met so far.
 */
#include "imports/HawkEyeImport.h"

#include "imports/ProviderJson.h"
#include "platform/Localized.h"
#include "timeline/TimelineJsonFile.h"

#include <QHash>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <vector>

QString localizedDescription(HawkEyeImportError error)
{
    switch (error) {
    case HawkEyeImportError::ImportFailed:
        return localized("Import of HawkEye JSON failed.", "HawkEye import error");
    case HawkEyeImportError::InvalidJSON:
        return localized("Invalid JSON file.", "HawkEye import error");
    case HawkEyeImportError::InvalidJSONImport:
        // Shares the text after the switch, which also serves a value outside the enumeration.
        break;
    }
    return localized("Invalid JSON file for HawkEye import.", "HawkEye import error");
}

namespace {

// Milliseconds written as a decimal integer, in seconds; 0 for any other text.
double hawkEyeMatchTime(const QString& text)
{
    // Anchored at both ends, so "1500" gives 1.5 while "1500.5" and an empty text give 0.
    static const QRegularExpression integer(QStringLiteral("^[+-]?[0-9]+$"));
    if (!integer.match(text).hasMatch())
        return 0;
    const double milliseconds = text.toDouble();
    // A run of digits too long for a double becomes infinity and counts as 0 too.
    return std::isfinite(milliseconds) ? milliseconds / 1000.0 : 0;
}

// Rows are gathered in a vector to keep the order in which their names first appear; the hash
// beside it only finds a name's position.
struct HawkEyeRow {
    QString name;
    QJsonArray highlights;
};

} // namespace

Expected<HawkEyeImport> HawkEyeImport::read(const QString& path)
{
    const auto document = ProviderJson::readFile(path);
    if (!document)
        return document.error();
    return fromDocument(*document);
}

Expected<HawkEyeImport> HawkEyeImport::fromBytes(const QByteArray& bytes)
{
    const auto document = ProviderJson::parse(bytes, QStringLiteral("data"));
    if (!document)
        return document.error();
    return fromDocument(*document);
}

// Anything but an object is InvalidJSON; an object without the expected fields, the empty one
// included, is InvalidJSONImport.
Expected<HawkEyeImport> HawkEyeImport::fromDocument(const QJsonDocument& document)
{
    if (!document.isObject())
        return CodedError<HawkEyeImportError>(HawkEyeImportError::InvalidJSON);
    const QJsonObject top = document.object();
    // A missing or mistyped value gives an empty object, so the tags can be read here before their
    // type is checked below.
    const QJsonObject tags = top.value(QStringLiteral("tags")).toObject();
    const auto version = ProviderJson::string(top.value(QStringLiteral("exportVersion")));
    const auto first = ProviderJson::string(tags.value(QStringLiteral("bookmark_group_match_time_1")));
    const auto second = ProviderJson::string(tags.value(QStringLiteral("bookmark_group_match_time_2")));
    // The two match times only have to be present; one that is no whole number passes and counts
    // as 0.
    if (top.isEmpty() || !version || !top.value(QStringLiteral("name")).isString()
        || !top.value(QStringLiteral("childEvents")).isArray() || !top.value(QStringLiteral("tags")).isObject()
        || !first || !second)
        return CodedError<HawkEyeImportError>(HawkEyeImportError::InvalidJSONImport);

    HawkEyeImport result;
    result.importVersion = *version;
    const double firstStart = hawkEyeMatchTime(*first);
    const double secondStart = hawkEyeMatchTime(*second);
    const QString firstMarker = localized("1st Period", "HawkEye import period");
    const QString laterMarker = localized("end Period", "HawkEye import period");
    std::vector<HawkEyeRow> rows;
    QHash<QString, qsizetype> index;
    // Holds one open start per name: a second IN before the OUT replaces the first.
    QHash<QString, double> pendingStarts;
    // The time of the latest first-period entry in file order, not the greatest; stays 0 when none
    // comes before a later period.
    double lastFirstHalf = 0;
    for (const QJsonValue& entry : top.value(QStringLiteral("childEvents")).toArray()) {
        const QJsonObject child = entry.toObject();
        const QJsonValue event = child.value(QStringLiteral("event"));
        const QJsonValue childTags = child.value(QStringLiteral("tags"));
        const auto type = ProviderJson::string(childTags.toObject().value(QStringLiteral("type")));
        const auto timestamp = ProviderJson::number(event.toObject().value(QStringLiteral("timestamp")));
        const QJsonValue deleted = event.toObject().value(QStringLiteral("deleted"));
        const auto period = ProviderJson::integer(childTags.toObject().value(QStringLiteral("bookmark_period")));
        // The deleted flag must be there and be false; an entry without it is passed over,
        // uncounted like the others here.
        if (!event.isObject() || !childTags.isObject() || !type || !timestamp || !deleted.isBool() || deleted.toBool()
            || !period)
            continue;
        const double seconds = *timestamp / 1000.0;
        double time = 0;
        if (*period == 1) {
            time = seconds - firstStart;
            lastFirstHalf = time;
        } else {
            // Puts the later period ten seconds behind the last first-period entry. If that entry
            // lies at 2700 s and the second start is 3700 s, a stamp of 3705 s gives 3705 + (2700
            // - 3700 + 10) = 2715. Every period other than 1 takes this path, with the same second
            // start.
            time = seconds + (lastFirstHalf - secondStart + 10);
        }
        // Checked before the pairing, so an IN beyond the bound never becomes a pending start.
        if (!TimelineJsonFile::keepsTime(time)) {
            ++result.timesLeftOut;
            continue;
        }
        QString name;
        double start = 0;
        double end = 0;
        // The suffix counts with its space and in capitals. Cutting 3 characters here and 4 for "
        // OUT" leaves the same key: "Attack IN" and "Attack OUT" both give "Attack".
        if (type->endsWith(QLatin1String(" IN"))) {
            pendingStarts.insert(type->chopped(3), time);
            continue;
        }
        if (type->endsWith(QLatin1String(" OUT"))) {
            name = type->chopped(4);
            const auto pending = pendingStarts.constFind(name);
            // An OUT with no open IN has no start, so it makes no highlight and isn't counted.
            if (pending == pendingStarts.constEnd())
                continue;
            // The start is copied out before the erase, which invalidates the iterator. Erasing
            // lets the next IN and OUT of this name form a new pair.
            start = *pending;
            pendingStarts.erase(pending);
            end = time;
        } else {
            name = *type;
            // An entry without IN or OUT is a single moment, widened both ways: at 4 s it runs
            // from -6 to 14 and is written as 0 to 14.
            start = time - 10;
            end = time + 10;
        }
        // Ten seconds either side, or a start taken back to 0, can still pass the bound.
        if (!TimelineJsonFile::keepsTime(std::max(0.0, start)) || !TimelineJsonFile::keepsTime(end)) {
            ++result.timesLeftOut;
            continue;
        }
        // A row is made only once an entry has passed the checks, so no row comes out empty.
        auto found = index.constFind(name);
        if (found == index.constEnd()) {
            // The size before the push_back is the new row's position, so the order of these two
            // lines matters.
            found = index.insert(name, static_cast<qsizetype>(rows.size()));
            rows.push_back({ name, {} });
        }
        const QJsonArray markers { QJsonObject {
            { QStringLiteral("name"), *period == 1 ? firstMarker : laterMarker } } };
        rows[static_cast<size_t>(*found)].highlights.append(
            QJsonObject { { QStringLiteral("start"), std::max(0.0, start) }, { QStringLiteral("end"), end },
                { QStringLiteral("events"), markers } });
    }
    // Written after the walk, when each row has all its highlights; every row gets the same
    // colour.
    for (const HawkEyeRow& row : rows)
        result.jsonRows.append(QJsonObject { { QStringLiteral("name"), row.name },
            { QStringLiteral("color"), QStringLiteral("FFFFFF") }, { QStringLiteral("highlights"), row.highlights } });
    return result;
}
