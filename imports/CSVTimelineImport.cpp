#include "imports/CSVTimelineImport.h"

#include "platform/Localized.h"
#include "services/ColorExtensions.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"

#include <QRegularExpression>

#include <cmath>

namespace CSVTimelineImport {

namespace {

std::optional<QString> field(const QVariantList& line, const std::optional<qsizetype>& index)
{
    if (!index || *index < 0 || *index >= line.size())
        return std::nullopt;
    return line[*index].toString();
}

std::optional<double> timeField(const QVariantList& line, const std::optional<qsizetype>& index)
{
    const auto text = field(line, index);
    return text ? parseTime(*text) : std::nullopt;
}

} // namespace

std::optional<qsizetype> column(const CSV& csv, const QString& title)
{
    const qsizetype index = csv.headers.indexOf(title);
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

std::optional<double> parseTime(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    static const QRegularExpression clock(QStringLiteral("^([0-9]{1,2}):([0-9]{2}):([0-9]{2})(\\.([0-9]{3}))?$"));
    if (number.match(text).hasMatch()) {
        const double value = text.toDouble();
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    const auto match = clock.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    const int hours = match.captured(1).toInt();
    const int minutes = match.captured(2).toInt();
    const int seconds = match.captured(3).toInt();
    const int milliseconds = match.captured(5).isEmpty() ? 0 : match.captured(5).toInt();
    if (hours > 23 || minutes > 59 || seconds > 59)
        return std::nullopt;
    return (hours * 3600.0 * 1000 + minutes * 60.0 * 1000 + seconds * 1000.0 + milliseconds) / 1000;
}

CSVMappedLine evaluate(const QVariantList& line, const CSVColumnMapping& mapping)
{
    CSVMappedLine mapped;
    mapped.name = field(line, mapping.name);
    mapped.start = timeField(line, mapping.start);
    if (mapping.end) {
        mapped.end = timeField(line, mapping.end);
        if (mapped.end && mapped.start)
            mapped.duration = *mapped.end - *mapped.start;
    } else if (mapping.duration) {
        mapped.duration = timeField(line, mapping.duration);
        if (mapped.duration && mapped.start)
            mapped.end = *mapped.start + *mapped.duration;
    }
    if (const auto text = field(line, mapping.colour))
        mapped.colour = fromHex(*text);
    mapped.comment = field(line, mapping.comment);
    mapped.events = field(line, mapping.events);
    mapped.validates = mapped.name && mapped.start && mapped.end;
    return mapped;
}

Result importRows(Timeline& timeline, const CSV& csv, const CSVColumnMapping& mapping)
{
    Result result;
    for (qsizetype index = 0; index < csv.data.size(); ++index) {
        const CSVMappedLine line = evaluate(csv.data[index], mapping);
        std::shared_ptr<Row> row;
        if (line.validates) {
            row = timeline.rowNamed(*line.name);
            if (!row)
                row = timeline.addRow(*line.name, line.colour.value_or(fromRGB(0.6, 0.6, 0.6)), true);
        }
        if (!row) {
            result.skippedLines.push_back(index + 2);
            continue;
        }
        RowAddOptions options;
        options.allowOverlap = true;
        const auto added = row->addHighlight(std::make_shared<Highlight>(row, *line.start, *line.end), options);
        ++result.imported;
        if (!added)
            continue;
        if (line.comment)
            added->storeComment(*line.comment);
        if (line.events) {
            for (const QString& name : line.events->split(QLatin1Char(','), Qt::SkipEmptyParts))
                added->addEvent(name);
        }
    }
    return result;
}

QString skippedLinesMessage(const std::vector<qsizetype>& lines)
{
    QStringList numbers;
    for (qsizetype line : lines)
        numbers << QString::number(line);
    return localized("These lines of the CSV file were not imported, as each needs a name, a start and an end (or a "
                     "duration): %@.",
        "CSV timeline import skipped lines", numbers.join(QStringLiteral(", ")));
}

} // namespace CSVTimelineImport
