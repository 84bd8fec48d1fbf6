#pragma once

#include "services/CSV.h"

#include <QColor>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class Timeline;

// The columns of a CSV file that make the parts of a highlight: each the index of a header, or none when no column
// is chosen (or no header has the chosen title). An end column and a duration column exclude each other.
struct CSVColumnMapping {
    std::optional<qsizetype> name;
    std::optional<qsizetype> start;
    std::optional<qsizetype> end;
    std::optional<qsizetype> duration;
    std::optional<qsizetype> colour;
    std::optional<qsizetype> comment;
    std::optional<qsizetype> events;
};

// One CSV line under a mapping. A line validates when it has a name, a start and an end (given, or start plus
// duration); the other parts never change that.
struct CSVMappedLine {
    std::optional<QString> name;
    std::optional<double> start;
    std::optional<double> end;
    std::optional<double> duration;
    std::optional<QColor> colour;
    std::optional<QString> comment;
    std::optional<QString> events;
    bool validates = false;
};

// Turning the lines of a CSV file into highlights of a timeline, by a column mapping. Main thread for the import.
namespace CSVTimelineImport {

// The first column whose header is exactly `title`.
std::optional<qsizetype> column(const CSV& csv, const QString& title);
// For each part, the first column whose header names it, whatever the case, spaces, "_" or "-" ("Row name",
// "row", "name", "code"; "Start time", "start", "begin"; "End time", "end", "stop"; "duration", "length";
// "colour", "color"; "comment", "comments", "note", "notes"; "events", "event"). An end column wins over a
// duration column.
CSVColumnMapping columnsByHeader(const CSV& csv);
// Seconds: a plain number ("." as decimal point, sign and exponent allowed, no spaces), or a time written
// "HH:mm:ss" or "HH:mm:ss.SSS", to the millisecond, with up to 13 digits of hours (past 2^53 s) and a minus before
// it as the application's reports write them; none for anything else.
std::optional<double> parseTime(const QString& text);
CSVMappedLine evaluate(const QVariantList& line, const CSVColumnMapping& mapping);

struct Result {
    int imported = 0;
    // Lines that overlapped a highlight of their row and were folded together with it by the row's overlap rules.
    int folded = 0;
    // File line numbers (the header is line 1) of the data lines left out for lacking a name, a start or an end.
    std::vector<qsizetype> skippedLines;
    // Those of the lines left out for a start or end further from 0 than a timeline's file keeps
    // (TimelineJsonFile::maximumTime).
    std::vector<qsizetype> distantLines;
};
// Every data line that validates, with times a timeline keeps, becomes a highlight (undoable) on the row of its
// name, made with the line's colour or the default row colour when missing; existing rows keep theirs. Comments and
// the events (EventNameList: comma-separated, empty pieces dropped, not trimmed) go with it. Where lines fold together,
// the highlight covers every folded line's span (a line that holds a highlight of its row takes it in, rather than the
// other way round) and keeps every comment, joined by line breaks (the row's rules alone keep one).
Result importRows(Timeline& timeline, const CSV& csv, const CSVColumnMapping& mapping);

// "These lines of the CSV file were not imported, as each needs a name, a start and an end (or a duration): 3, 7."
QString skippedLinesMessage(const std::vector<qsizetype>& lines);
// "These lines of the CSV file were not imported, as their times lie further from 0 than a timeline holds
// (2^53 s): 4."
QString distantLinesMessage(const std::vector<qsizetype>& lines);
// "31 lines of the CSV file overlapped a highlight of their row and were folded into it; …"
QString foldedLinesMessage(int lines);

} // namespace CSVTimelineImport
