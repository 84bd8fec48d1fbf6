/*
 * Loads an analysis package into a fresh timeline and collects the paths of its videos. read picks
 * one of two readers by extension; each finds the timeline file, gathers the videos, reads the
 * file's bytes under the size limit and hands them to its fill function. A package that cannot be
 * used comes back as a localized message, while a row without a usable name or an instance without
 * usable times is passed over. Both fill functions end in sportsCodeAddHighlight, and differ there
 * in how an empty comment is kept.
 */
#include "imports/SportsCodePackage.h"

#include "platform/Localized.h"
#include "platform/PropertyList.h"
#include "platform/RegularFile.h"
#include "services/ColorExtensions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QVariantList>
#include <QVariantMap>

#include <algorithm>
#include <cmath>

namespace {

QString sportsCodeError(const char* text)
{
    return localized(text, "SportsCode import error");
}

QColor sportsCodeDefaultRowColor()
{
    return QColor::fromRgbF(0.6f, 0.6f, 0.6f, 1.0f);
}

// The visible entries of a folder in name order; none when it cannot be listed.
std::optional<QFileInfoList> sportsCodeListing(const QString& folder)
{
    const QFileInfo info(folder);
    if (!info.isDir())
        return std::nullopt;
    // Without QDir::Hidden dot files stay out on Unix, while QDir::System lets in FIFOs, devices
    // and broken links, so callers must still test the type of each entry. The name order makes a
    // "first match" repeatable.
    return QDir(folder).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

bool sportsCodeRegularFile(const QFileInfo& file)
{
    // isFile follows links, so a link to a video would pass it; the link test is what keeps such
    // entries out.
    return !file.isSymLink() && file.isFile();
}

// Takes the first match in name order, so of "a.TLcodes" and "b.TLcodes" the former is read. The
// extension is compared with case, and a link or folder bearing it is passed over in favour of a
// later regular file.
std::optional<QString> sportsCodeTimelineFile(const QString& package, const QString& extension)
{
    const auto listing = sportsCodeListing(package);
    if (!listing)
        return std::nullopt;
    for (const QFileInfo& entry : *listing) {
        if (entry.suffix() == extension && sportsCodeRegularFile(entry))
            return entry.absoluteFilePath();
    }
    return std::nullopt;
}

// A highlight in `row` at the two times (either order) with its comment and events. With `commentAsRead` the
// comment is set before the highlight joins its row, so that an empty note stays an empty comment; otherwise it is
// edited in, where an empty text is none.
void sportsCodeAddHighlight(const std::shared_ptr<Row>& row, double start, double end,
    const std::optional<QString>& comment, const QStringList& events, bool commentAsRead = false)
{
    auto highlight = std::make_shared<Highlight>(row, start, end);
    if (commentAsRead)
        highlight->storeComment(comment);
    auto stored = row->addHighlight(highlight, { .quiet = true, .plain = true });
    // When addHighlight gives nothing back, the comment and events have nowhere to go. Otherwise
    // they are put on what it returned, not on the object passed in.
    if (!stored)
        return;
    if (comment && !commentAsRead)
        stored->editComment(comment);
    for (const QString& event : events)
        stored->addEvent(event);
}

bool sportsCodeIsNumber(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

std::optional<double> sportsCodeFiniteNumber(const QVariant& value)
{
    if (!sportsCodeIsNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // A Double can hold NaN or infinity, which passes the type test but is no usable time.
    return std::isfinite(number) ? std::optional<double>(number) : std::nullopt;
}

bool sportsCodeIsStringList(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList)
        return false;
    const QVariantList list = value.toList();
    // all_of is true for an empty list, so callers must test for emptiness before they take
    // front().
    return std::all_of(
        list.begin(), list.end(), [](const QVariant& each) { return each.typeId() == QMetaType::QString; });
}

QStringList sportsCodeLabelEvents(const QVariant& labels)
{
    if (labels.typeId() != QMetaType::QVariantList)
        return {};
    const QVariantList list = labels.toList();
    QStringList events;
    // When every label is a list of strings, the first string of each becomes an event and empty
    // labels are passed over: [["Goal", "x"], [], ["Left"]] gives "Goal" and "Left".
    if (std::all_of(list.begin(), list.end(), sportsCodeIsStringList)) {
        for (const QVariant& label : list) {
            if (!label.toList().isEmpty())
                events << label.toList().front().toString();
        }
        return events;
    }
    // In a mixed list only the first label can count, and only if it is itself a list of strings:
    // [["Goal"], 5] gives "Goal", while [5, ["Goal"]] gives nothing.
    if (!list.isEmpty() && sportsCodeIsStringList(list.front()) && !list.front().toList().isEmpty())
        events << list.front().toList().front().toString();
    return events;
}

// The row colour on the 16-bit scale; the default grey without a dictionary of numbers, none (the row is left out)
// for such a dictionary without all three components.
std::optional<QColor> sportsCodeTLcodesColor(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantMap)
        return sportsCodeDefaultRowColor();
    const QVariantMap color = value.toMap();
    // This runs before the search for the three components, so {"red": "x"} gives grey whereas
    // {"red": 1} drops the row. An empty dictionary passes the loop and drops the row too.
    for (const QVariant& component : color) {
        if (!sportsCodeIsNumber(component))
            return sportsCodeDefaultRowColor();
    }
    double components[3] = {};
    int index = 0;
    for (const char* key : { "red", "green", "blue" }) {
        if (!color.contains(QLatin1String(key)))
            return std::nullopt;
        const double raw = color.value(QLatin1String(key)).toDouble();
        // The finite test must come first because std::clamp hands NaN through. 32768 becomes 0.5,
        // 65535 just under 1, and finite values outside the scale end at 0 or 1.
        components[index++] = std::isfinite(raw) ? std::clamp(raw / 65536.0, 0.0, 1.0) : 0.0;
    }
    return QColor::fromRgbF(float(components[0]), float(components[1]), float(components[2]), 1.0f);
}

} // namespace

Expected<SportsCodePackage, QString> SportsCodePackage::read(const QString& package)
{
    if (QFileInfo(package).suffix() == QLatin1String("SCVideo"))
        return readSCTimeline(package);
    return readTLcodes(package);
}

Expected<SportsCodePackage, QString> SportsCodePackage::readSCTimeline(const QString& package)
{
    SportsCodePackage read;
    // cleanPath drops a trailing slash, which would otherwise leave an empty last component.
    // "Final.v2.SCVideo/" gives "Final.v2", as completeBaseName cuts only at the last dot.
    read.name = QFileInfo(QDir::cleanPath(package)).completeBaseName();
    const auto timelineFile = sportsCodeTimelineFile(package, QStringLiteral("SCTimeline"));
    if (!timelineFile)
        return sportsCodeError("The file does not contain a readable SCTimeline timeline file.");
    const QString videoFolder = QDir(package).filePath(QStringLiteral("Video"));
    // A linked "Video" folder is treated like a missing one, so the search is not led out of the
    // package at this point.
    const auto folders = QFileInfo(videoFolder).isSymLink() ? std::nullopt : sportsCodeListing(videoFolder);
    if (!folders)
        return sportsCodeError("Error reading the video files.");
    // Videos are looked for exactly one level down: "Video/A/1.MP4" is taken, "Video/1.mp4" is
    // not. Linked folders are passed over, and so are files with other extensions.
    for (const QFileInfo& folder : *folders) {
        if (folder.isSymLink() || !folder.isDir())
            continue;
        const auto files = sportsCodeListing(folder.absoluteFilePath());
        if (!files)
            return sportsCodeError("Error reading the video files.");
        for (const QFileInfo& file : *files) {
            const QString extension = file.suffix().toLower();
            if ((extension == QLatin1String("mp4") || extension == QLatin1String("mov")
                    || extension == QLatin1String("m4v"))
                && sportsCodeRegularFile(file))
                read.videoFiles << file.absoluteFilePath();
        }
    }
    // This comes before the timeline file's bytes are read, so a package with no videos and a
    // broken timeline reports the videos.
    if (read.videoFiles.isEmpty())
        return sportsCodeError("The file does not contain any video files.");
    const auto bytes = RegularFile::read(*timelineFile, maximumTimelineBytes);
    if (!bytes)
        return sportsCodeError("The timeline file can not be read.");
    QJsonParseError parsed;
    // The parsed document is dropped and only the error kept. The test is needed here because
    // fillFromSCTimeline reports nothing and would turn broken JSON into an empty timeline.
    QJsonDocument::fromJson(*bytes, &parsed);
    if (parsed.error != QJsonParseError::NoError)
        return sportsCodeError("The timeline file can not be read.");
    read.timeline = Timeline::create(nullptr);
    fillFromSCTimeline(*read.timeline, *bytes);
    return read;
}

void SportsCodePackage::fillFromSCTimeline(Timeline& timeline, const QByteArray& json)
{
    // A level that is missing or of another type yields an empty object or array, so the loop has
    // nothing to walk and the timeline stays as it was.
    const QJsonValue rows = QJsonDocument::fromJson(json)
                                .object()
                                .value(QLatin1String("timeline"))
                                .toObject()
                                .value(QLatin1String("rows"));
    for (const QJsonValue& rowValue : rows.toArray()) {
        const QJsonObject row = rowValue.toObject();
        const QJsonValue name = row.value(QLatin1String("name"));
        const QJsonValue colorValue = row.value(QLatin1String("color"));
        // A row needs both values as text. One without a colour is left out with all its
        // instances, whereas a colour that fromHex cannot read only turns into the default grey.
        if (!name.isString() || !colorValue.isString())
            continue;
        // The first character is the "#" of the colour.
        const QString colorText = colorValue.toString();
        const std::optional<QColor> parsed = colorText.isEmpty() ? std::nullopt : fromHex(colorText.mid(1));
        const auto added = timeline.addRow(name.toString(), parsed.value_or(sportsCodeDefaultRowColor()), false);
        if (!added)
            continue;
        for (const QJsonValue& instanceValue : row.value(QLatin1String("instances")).toArray()) {
            const QJsonObject instance = instanceValue.toObject();
            const QJsonValue start = instance.value(QLatin1String("startTime"));
            const QJsonValue end = instance.value(QLatin1String("endTime"));
            if (!start.isDouble() || !end.isDouble())
                continue;
            const QJsonValue notes = instance.value(QLatin1String("notes"));
            // An empty note counts as no comment here, unlike in fillFromTLcodes.
            const std::optional<QString> comment = notes.isString() && !notes.toString().isEmpty()
                ? std::optional<QString>(notes.toString())
                : std::nullopt;
            QStringList events;
            for (const QJsonValue& labelValue : instance.value(QLatin1String("labels")).toArray()) {
                // Some timelines store a label as its name alone.
                if (labelValue.isString()) {
                    if (!labelValue.toString().isEmpty())
                        events << labelValue.toString();
                    continue;
                }
                const QJsonObject label = labelValue.toObject();
                const QJsonValue labelName = label.value(QLatin1String("name"));
                if (!labelName.isString())
                    continue;
                const QJsonValue group = label.value(QLatin1String("group"));
                // A group goes before the name: group "Foot" and name "Left" give the event
                // "Foot/Left". Without a group in text form the name stands alone.
                events << (group.isString() ? group.toString() + QLatin1Char('/') + labelName.toString()
                                            : labelName.toString());
            }
            sportsCodeAddHighlight(added, start.toDouble(), end.toDouble(), comment, events);
        }
    }
}

Expected<SportsCodePackage, QString> SportsCodePackage::readTLcodes(const QString& package)
{
    SportsCodePackage read;
    read.name = QFileInfo(QDir::cleanPath(package)).completeBaseName();
    const auto timelineFile = sportsCodeTimelineFile(package, QStringLiteral("TLcodes"));
    if (!timelineFile)
        return sportsCodeError("The file does not contain a readable TLcodes timeline file.");
    const QString movieFolder = QDir(package).filePath(QStringLiteral("MOVIE DATA folder"));
    const auto parts = QFileInfo(movieFolder).isSymLink() ? std::nullopt : sportsCodeListing(movieFolder);
    if (!parts)
        return sportsCodeError("Error reading the movie data folder.") + QLatin1Char(' ')
            + localized("The folder “MOVIE DATA folder” is missing or cannot be read.", "SportsCode import error");
    // There is no extension test in this form: each regular file directly in the folder is listed
    // as a video, in name order, and subfolders are not entered.
    for (const QFileInfo& part : *parts) {
        if (sportsCodeRegularFile(part))
            read.videoFiles << part.absoluteFilePath();
    }
    const auto bytes = RegularFile::read(*timelineFile, maximumTimelineBytes);
    if (!bytes)
        return sportsCodeError("The TLcodes timeline file can not be read.") + QLatin1Char(' ')
            + RegularFile::describe(bytes.error(), maximumTimelineBytes);
    read.timeline = Timeline::create(nullptr);
    // A value here is the message of a refusal and ends the read; nothing returned means the
    // timeline was filled.
    if (const auto error = fillFromTLcodes(*read.timeline, *bytes))
        return *error;
    return read;
}

// Every refusal happens before the first addRow, so a returned message means the timeline was not
// changed. After that point unusable rows and instances are skipped one at a time and the call
// still counts as a success.
std::optional<QString> SportsCodePackage::fillFromTLcodes(Timeline& timeline, const QByteArray& propertyList)
{
    const auto parsed = PropertyList::fromData(propertyList);
    if (!parsed)
        return sportsCodeError("The TLcodes timeline file can not be read.") + QLatin1Char(' ')
            + parsed.error().localizedDescription();
    if (parsed->typeId() != QMetaType::QVariantMap)
        return sportsCodeError("The TLcodes timeline file can not be read.");
    const QVariant rows = parsed->toMap().value(QStringLiteral("rows"));
    const QVariantList rowList = rows.toList();
    // The type must be tested as well, because toList gives an empty list for a missing "rows" and
    // all_of would accept it. A single entry that is no dictionary refuses the whole file, while
    // an empty array passes and adds no rows.
    if (rows.typeId() != QMetaType::QVariantList
        || !std::all_of(
            rowList.begin(), rowList.end(), [](const QVariant& row) { return row.typeId() == QMetaType::QVariantMap; }))
        return sportsCodeError("The TLcodes timeline does not contain row information.");
    for (const QVariant& rowValue : rowList) {
        const QVariantMap row = rowValue.toMap();
        const QVariant name = row.value(QStringLiteral("row_name"));
        if (name.typeId() != QMetaType::QString)
            continue;
        // The colour is settled before addRow, so a row whose colour dictionary lacks a component
        // never appears, and its instances go with it.
        const auto color = sportsCodeTLcodesColor(row.value(QStringLiteral("color")));
        if (!color)
            continue;
        const auto added = timeline.addRow(name.toString(), *color, false);
        if (!added)
            continue;
        const QVariant instances = row.value(QStringLiteral("instances"));
        // The row has already been added at this point and stays in the timeline, only without
        // highlights.
        if (instances.typeId() != QMetaType::QVariantList)
            continue;
        for (const QVariant& instanceValue : instances.toList()) {
            if (instanceValue.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap instance = instanceValue.toMap();
            const auto start = sportsCodeFiniteNumber(instance.value(QStringLiteral("start_time")));
            const auto end = sportsCodeFiniteNumber(instance.value(QStringLiteral("end_time")));
            if (!start || !end)
                continue;
            const QVariant note = instance.value(QStringLiteral("instance_note"));
            // An empty note stays an empty comment in this form.
            const std::optional<QString> comment
                = note.typeId() == QMetaType::QString ? std::optional<QString>(note.toString()) : std::nullopt;
            sportsCodeAddHighlight(
                added, *start, *end, comment, sportsCodeLabelEvents(instance.value(QStringLiteral("labels"))), true);
        }
    }
    return std::nullopt;
}
