#pragma once

#include "timeline/TimelineJsonFields.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QString>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

// What the search across project files looks at in a timeline file, as TimelineJsonFields reads it from the parsed
// document (offset 0): the rows by name in the order their names first appear, each with its highlights in file
// order (times, comment, events), and the markers. `read` takes it straight from the file's text without building a
// JSON document, which costs several times the search itself. It reads only strict JSON as the timeline writer
// makes it; anything a parser could take otherwise (other escapes, raw control characters, a repeated key of the
// fields read, numbers beyond a double, deep nesting) or refuse, and a document beyond one of TimelineJsonFile's
// counts, reads as nothing: the caller then parses the file whole (TimelineJsonFile::parse), which takes it or says
// why not. Any thread.
struct TimelineJsonScan {
    struct Highlight {
        double start = 0;
        double end = 0;
        std::optional<QString> comment;
        // Its events in the row's `events`, as TimelineJsonFields::anyEvent visits them.
        std::size_t firstEvent = 0;
        std::size_t endEvent = 0;

        bool operator==(const Highlight&) const = default;
    };
    struct Row {
        QString name;
        QColor color;
        std::vector<Highlight> highlights;
        std::vector<TimelineJsonFields::EventFields> events;

        bool operator==(const Row&) const = default;
    };

    std::vector<Row> rows;
    std::vector<std::pair<QString, double>> markers;

    bool operator==(const TimelineJsonScan&) const = default;

    // Nothing when the text is not in the plain form read here, or beyond a count.
    static std::optional<TimelineJsonScan> read(const QByteArray& text);
    // The same fields of a parsed document.
    static TimelineJsonScan fromDocument(const QJsonObject& document);
};

// A timeline file in the writer's plain form, read from its text for the model (TimelineJsonModel) without a JSON
// document: the search's fields, and where in the text lie the highlights that hold more than times, comment and
// events (a pinned layout, drawings, still frames), which are parsed one at a time, and the top-level members the
// scan passes over ("info", "file"). Nothing for any other text, as TimelineJsonScan::read. Any thread.
struct TimelineJsonText {
    struct Range {
        qsizetype from = 0;
        qsizetype length = 0;
    };
    struct Annotated {
        // The highlight's place in its row's `highlights`.
        std::size_t highlight = 0;
        Range object;
    };

    TimelineJsonScan fields;
    // Per row of `fields`, in the order of its highlights.
    std::vector<std::vector<Annotated>> annotated;
    // What the text holds beside what `fields` took of it: row objects and highlight entries, whatever their form,
    // and whether "rows" is there but no list.
    std::size_t rowEntries = 0;
    std::size_t rowsTaken = 0;
    std::size_t highlightEntries = 0;
    bool rowsUnreadable = false;
    // Of the highlights taken, the event entries not read (TimelineJsonFields::eventsLeftOut).
    std::size_t eventsLeftOut = 0;
    // The top-level members other than "rows" and "globalMarkers", in file order: each one's key and value.
    std::vector<std::pair<Range, Range>> members;
    QByteArray text;

    // Keeps a reference to the text (shared, not copied).
    static std::optional<TimelineJsonText> read(const QByteArray& text);
    // The bytes of a range of the text.
    QByteArray bytes(Range range) const { return text.mid(range.from, range.length); }
    // The top-level members passed over, parsed as the document would have them.
    QJsonObject otherMembers() const;
};
