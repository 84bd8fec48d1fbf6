/*
 * Turns the lines of a parsed CSV file into highlights on a timeline's rows. A mapping gives the
 * column of each part, evaluate reads one line under it into optional parts, and importRows adds
 * the lines that validate and sorts the others into lists of line numbers, which the message
 * functions put into words. Comments need a second pass: a later line can still fold highlights
 * made earlier, so the texts are gathered with their spans while lines are added and joined only
 * once the last line is in.
 */
#include "imports/CSVTimelineImport.h"

#include "platform/Localized.h"
#include "services/ColorExtensions.h"
#include "services/EventNameList.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineJsonFile.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace CSVTimelineImport {

namespace {

// None means that the part has no column or the line is too short to reach it; an empty cell still
// gives a text, the empty one.
std::optional<QString> field(const QVariantList& line, const std::optional<qsizetype>& index)
{
    if (!index || *index < 0 || *index >= line.size())
        return std::nullopt;
    return line[*index].toString();
}

// A missing cell and a text that is no time both come out as none, so evaluate need not tell them
// apart.
std::optional<double> timeField(const QVariantList& line, const std::optional<qsizetype>& index)
{
    const auto text = field(line, index);
    return text ? parseTime(*text) : std::nullopt;
}

// A comment with the span of the line or highlight it came with.
struct SpannedComment {
    double start = 0;
    double end = 0;
    QString text;
};

bool hasText(const std::optional<QString>& text)
{
    return text && !text->isEmpty();
}

// The comments of a row's highlights as they stand.
std::vector<SpannedComment> commentsOf(const Row& row)
{
    std::vector<SpannedComment> comments;
    for (const auto& highlight : row.highlights()) {
        if (hasText(highlight->comment()))
            comments.push_back({ highlight->start(), highlight->end(), *highlight->comment() });
    }
    return comments;
}

// The overlap rules keep one comment of the highlights they fold together. In a row where lines folded, every
// highlight gets back each comment whose line or highlight it took in (the row's own first, then the lines' in file
// order), joined by line breaks; a text given twice stands once.
void joinFoldedComments(Row& row, const std::vector<SpannedComment>& comments)
{
    // Each comment goes to the first highlight, in row order, that covers its span, and to no
    // other.
    std::vector<bool> placed(comments.size(), false);
    for (const auto& highlight : row.highlights()) {
        QStringList texts;
        for (std::size_t index = 0; index < comments.size(); ++index) {
            const SpannedComment& comment = comments[index];
            // Both ends are inclusive: a comment from 10 to 20 fits a highlight from 5 to 20, but
            // not one from 12 to 25.
            if (placed[index] || comment.start < highlight->start() || comment.end > highlight->end())
                continue;
            // Marked even when its text is a repeat, so that a later highlight doesn't pick up the
            // copy.
            placed[index] = true;
            if (!texts.contains(comment.text))
                texts << comment.text;
        }
        // With nothing gathered for it, a highlight keeps the comment it has.
        if (texts.isEmpty())
            continue;
        const QString joined = texts.join(QLatin1Char('\n'));
        if (highlight->comment() != joined)
            highlight->storeComment(joined);
    }
}

} // namespace

std::optional<qsizetype> column(const CSV& csv, const QString& title)
{
    const qsizetype index = csv.headers.indexOf(title);
    return index < 0 ? std::nullopt : std::optional<qsizetype>(index);
}

namespace {

// Separators become spaces before simplified() trims and collapses them, so "Start__Time" and "
// start-time " both give "start time".
QString headerWords(const QString& header)
{
    QString words = header.toLower();
    words.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    return words.simplified();
}

// The order of the headers decides, not that of the names: with the headers "Code" and "Name", the
// first column is taken although "name" comes earlier in the list. Names must be given in lower
// case with single spaces, as headerWords produces them.
std::optional<qsizetype> columnNamed(const QStringList& headers, std::initializer_list<const char*> names)
{
    for (qsizetype index = 0; index < headers.size(); ++index) {
        const QString words = headerWords(headers[index]);
        for (const char* name : names)
            if (words == QLatin1String(name))
                return index;
    }
    return std::nullopt;
}

} // namespace

CSVColumnMapping columnsByHeader(const CSV& csv)
{
    const QStringList& headers = csv.headers;
    CSVColumnMapping mapping;
    mapping.name = columnNamed(headers, { "row name", "row", "name", "code" });
    mapping.start = columnNamed(headers, { "start time", "start", "begin" });
    mapping.end = columnNamed(headers, { "end time", "end", "stop" });
    if (!mapping.end)
        mapping.duration = columnNamed(headers, { "duration", "length" });
    mapping.colour = columnNamed(headers, { "colour of a new row", "colour", "color", "row colour", "row color" });
    mapping.comment = columnNamed(headers, { "comment", "comments", "note", "notes" });
    mapping.events = columnNamed(headers, { "events (comma separated)", "events", "event" });
    return mapping;
}

std::optional<double> parseTime(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$"));
    // Hours as the application's reports write them: past 23 for a long video, with a minus before 0, and as many
    // digits as the longest time a timeline keeps needs.
    static const QRegularExpression clock(QStringLiteral("^(-?)([0-9]{1,13}):([0-9]{2}):([0-9]{2})(\\.([0-9]{3}))?$"));
    if (number.match(text).hasMatch()) {
        const double value = text.toDouble();
        // A text such as "1e999" fits the pattern but overflows to infinity.
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    }
    const auto match = clock.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Thirteen digits would overflow an int, so the hours are read as a double.
    const double hours = match.captured(2).toDouble();
    const int minutes = match.captured(3).toInt();
    const int seconds = match.captured(4).toInt();
    const int milliseconds = match.captured(6).isEmpty() ? 0 : match.captured(6).toInt();
    // The pattern lets two digits run to 99, so the range is checked here.
    if (minutes > 59 || seconds > 59)
        return std::nullopt;
    // Summed in milliseconds and divided once, so that ordinary times are rounded only by the
    // division: "01:02:03.500" gives 3723500 / 1000 = 3723.5.
    const double time = (hours * 3600 * 1000 + minutes * 60.0 * 1000 + seconds * 1000.0 + milliseconds) / 1000;
    // The sign applies to the whole time, which hours of 00 could not carry: "-00:00:01.500" gives
    // -1.5.
    return match.captured(1).isEmpty() ? time : -time;
}

CSVMappedLine evaluate(const QVariantList& line, const CSVColumnMapping& mapping)
{
    CSVMappedLine mapped;
    mapped.name = field(line, mapping.name);
    mapped.start = timeField(line, mapping.start);
    // The mapped column decides, not the cell: with an end column, an unreadable end leaves the
    // line without one and no duration is tried. With a duration column, a start of 12 and a
    // duration of 5 give an end of 17.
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
    // Tests that the parts are present, not their values, so a start of 0 validates.
    mapped.validates = mapped.name && mapped.start && mapped.end;
    return mapped;
}

Result importRows(Timeline& timeline, const CSV& csv, const CSVColumnMapping& mapping)
{
    Result result;
    // By row, in the order rows are first met: the comments the row held before the import, then the lines'.
    std::vector<std::pair<std::shared_ptr<Row>, std::vector<SpannedComment>>> comments;
    // Holds positions in comments, as references into that vector would break when it grows. The
    // raw row pointers stay valid because comments shares ownership of each row.
    QHash<const Row*, std::size_t> commentsIndex;
    QSet<const Row*> foldedRows;
    for (qsizetype index = 0; index < csv.data.size(); ++index) {
        const CSVMappedLine line = evaluate(csv.data[index], mapping);
        // The line the record begins on: a quoted field may span lines.
        const qsizetype lineNumber = index < csv.dataLines.size() ? csv.dataLines[index] : index + 2;
        // The timeline's reader would leave such a highlight out as damaged at the next opening.
        if (line.validates && !(TimelineJsonFile::keepsTime(*line.start) && TimelineJsonFile::keepsTime(*line.end))) {
            result.distantLines.push_back(lineNumber);
            // Left before the row is looked up, so that a line left out adds no empty row to the
            // timeline.
            continue;
        }
        // Stays null for a line that does not validate, which the check below then reports as
        // skipped.
        std::shared_ptr<Row> row;
        if (line.validates) {
            row = timeline.rowNamed(*line.name);
            if (!row)
                row = timeline.addRow(*line.name, line.colour.value_or(fromRGB(0.6, 0.6, 0.6)), true);
        }
        if (!row) {
            result.skippedLines.push_back(lineNumber);
            continue;
        }
        auto known = commentsIndex.constFind(row.get());
        // The row's own comments must be copied before its first new highlight goes in, since
        // folding could already drop one of them.
        if (known == commentsIndex.constEnd()) {
            // The size before the append is the position the new entry gets, so the insert has to
            // come first.
            known = commentsIndex.insert(row.get(), comments.size());
            comments.emplace_back(row, commentsOf(*row));
        }
        // joinFoldedComments finds a comment's highlight by its span, so it depends on a folded
        // highlight covering the whole of each line it took in.
        RowAddOptions options;
        options.allowOverlap = true;
        options.keepsSpan = true;
        // A plain addition raises the count by one: from 3 highlights to 4. If it stays at 3 or
        // drops, the line was folded.
        const std::size_t countBefore = row->highlights().size();
        const auto added = row->addHighlight(std::make_shared<Highlight>(row, *line.start, *line.end), options);
        // Folded lines count here too, so folded is a part of imported, not an addition to it.
        ++result.imported;
        if (!added)
            continue;
        // Folded into a highlight of the row, or taking others in.
        if (row->highlights().size() <= countBefore) {
            ++result.folded;
            foldedRows.insert(row.get());
        }
        // An empty cell is stored as well but not gathered for joining. In a fold the text may
        // replace one the highlight already had; the second pass brings that back from the
        // gathered list.
        if (line.comment) {
            added->storeComment(*line.comment);
            // The span is put in order, as a line may end before it starts: one from 20 to 15 is
            // gathered as 15 to 20, which the containment test needs.
            if (!line.comment->isEmpty())
                comments[*known].second.push_back(
                    { std::min(*line.start, *line.end), std::max(*line.start, *line.end), *line.comment });
        }
        if (line.events) {
            for (const QString& name : EventNameList::split(*line.events))
                added->addEvent(name);
        }
    }
    // Rows without a fold are passed over, so their comments stay exactly as stored.
    for (const auto& [row, rowComments] : comments) {
        if (foldedRows.contains(row.get()))
            joinFoldedComments(*row, rowComments);
    }
    return result;
}

QString foldedLinesMessage(int lines)
{
    return localized("%@ lines of the CSV file overlapped a highlight of their row and were folded into it; their "
                     "comments and events are kept there.",
        "CSV timeline import folded lines", QString::number(lines));
}

namespace {

// Keeps the order in which importRows met the lines.
QString lineNumbers(const std::vector<qsizetype>& lines)
{
    QStringList numbers;
    for (qsizetype line : lines)
        numbers << QString::number(line);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

QString skippedLinesMessage(const std::vector<qsizetype>& lines)
{
    return localized("These lines of the CSV file were not imported, as each needs a name, a start and an end (or a "
                     "duration): %@.",
        "CSV timeline import skipped lines", lineNumbers(lines));
}

QString distantLinesMessage(const std::vector<qsizetype>& lines)
{
    // The bound is spelled out in the text, while the check uses TimelineJsonFile; a change to one
    // needs the other.
    return localized("These lines of the CSV file were not imported, as their times lie further from 0 than a "
                     "timeline holds (2^53 s): %@.",
        "CSV timeline import lines beyond the timeline's times", lineNumbers(lines));
}

} // namespace CSVTimelineImport
