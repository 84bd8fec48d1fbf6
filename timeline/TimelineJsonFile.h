#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QColor>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Highlight;
class Timeline;
struct TimelineJsonModel;
struct TimelineJsonText;

// How a timeline document is merged into a timeline.
// What a reading left out of a document that parsed: rows and highlights of the wrong form, which the reader skips.
// Of the highlights read: their events and drawing objects of the wrong form.
struct TimelineJsonLosses {
    bool rowsUnreadable = false; // "rows" is missing or no list of rows (null, a number, a list of other things)
    std::size_t rows = 0;
    std::size_t highlights = 0;
    std::size_t events = 0;
    std::size_t drawings = 0;
    bool any() const { return rowsUnreadable || rows > 0 || highlights > 0 || events > 0 || drawings > 0; }
    bool operator==(const TimelineJsonLosses&) const = default;
    // "2 rows, 5 highlights and 1 drawing", in words.
    QString description() const;
};

struct TimelineJsonReadOptions {
    // Empty the timeline first.
    bool clean = false;
    // Seconds added to every time read (highlight starts and ends, timed events, markers).
    double offset = 0;
    // True: each highlight goes into its row as it is (no overlap handling, no undo of its own); false: the row
    // folds it in by its overlap rules.
    bool isImport = true;
    // Ask before reading a document written by a newer version of the application.
    bool checkVersion = false;
    // A main-loop turn of the merge into the timeline ends after this many milliseconds, so that merging a large
    // document never stalls the windows; 0 makes every turn as short as it can be.
    double mergeTurnMs = 8;
    // Told on the main thread, once the document is in the timeline, what it left out; not called when it read all.
    std::function<void(const TimelineJsonLosses& losses)> reportLosses;
};

// What the writer needs of a timeline, copied on the main thread so that building the JSON and encoding it can run
// anywhere (autosave). Annotations are kept in their stored form, so that nothing of the live model is shared.
struct TimelineJsonSnapshot {
    struct Event {
        QString name;
        std::optional<double> time;
    };
    struct Highlight {
        double start = 0;
        double end = 0;
        std::vector<Event> events;
        std::optional<QString> comment;
        // Uppercase UUID text of the pinned layout; written only with annotations.
        std::optional<QString> angleLayout;
        // Layout UUID text -> still-frame records / stored drawing; empty when not written.
        std::vector<std::pair<QString, QVariantList>> stillFramesInAngle;
        QVariantList stillFrames;
        std::vector<std::pair<QString, QVariantList>> animatedDrawingInAngle;
        std::optional<QVariantList> animatedDrawing;
    };
    // A row's highlights in file order, in runs: the autosave shares the runs that did not change with the
    // previous snapshot (TimelineSnapshotCache).
    using HighlightRun = std::vector<Highlight>;
    struct Row {
        QString name;
        QString color;
        std::vector<std::shared_ptr<const HighlightRun>> runs;
    };
    struct Marker {
        QString name;
        double time = 0;
    };

    std::vector<Row> rows;
    std::vector<Marker> globalMarkers;
    QJsonObject fileRecord;
};

// A timeline file read for the timeline. Text in the writer's plain form is read straight from the text (`text`,
// see TimelineJsonText), which costs a fraction of a JSON document of it, and `document` holds only its other
// top-level members ("info", "file"); any other text is parsed whole into `document`.
struct TimelineJsonContents {
    QJsonObject document;
    std::shared_ptr<const TimelineJsonText> text;
};

// The timeline JSON document: one file per timeline in a project package, also exported, imported and uploaded.
// Top-level keys "rows", "globalMarkers", "info" (one version record) and "file" (one file record).
//
// Reading is outside input: every entry is type-checked and skipped at the smallest level when it is missing or of
// the wrong type, names are cleaned of line breaks and tabs, files are size-bounded, and nothing of a bad document
// reaches the timeline before it has parsed.
class TimelineJsonFile {
public:
    // Files larger than this are refused unread.
    static constexpr std::int64_t maximumFileSize = 512LL * 1024 * 1024;
    // Seconds either side of zero beyond which a stored time is no time: past 2^53 a double no longer holds every
    // whole second, and no ruler shows it. A highlight with such a time is left out as damaged.
    static constexpr double maximumTime = 9007199254740992.0;
    // Whether a time is one the file keeps: finite and within maximumTime of zero.
    static bool keepsTime(double seconds) { return std::isfinite(seconds) && std::abs(seconds) <= maximumTime; }
    // Counts far above any real match: a file within the size limit could still ask for memory without bound (a
    // highlight of a million drawing objects), so a document beyond one of them is refused whole by `parse`,
    // before anything of it is built. The per-file totals bound what the per-entry limits let multiply.
    static constexpr qsizetype maximumRowCount = 10'000;
    static constexpr qsizetype maximumHighlightsPerRow = 500'000;
    static constexpr qsizetype maximumHighlightCount = 1'000'000;
    static constexpr qsizetype maximumEventsPerHighlight = 1'000;
    static constexpr qsizetype maximumEventCount = 2'000'000;
    static constexpr qsizetype maximumDrawingObjectsPerHighlight = 1'000;
    static constexpr qsizetype maximumDrawingObjectCount = 50'000;
    static constexpr qsizetype maximumKeyframesPerDrawingObject = 10'000;
    static constexpr qsizetype maximumKeyframeCount = 500'000;
    static constexpr qsizetype maximumGlobalMarkerCount = 100'000;

    // --- writing (the snapshot on the main thread; the rest on any thread)

    // With `selectedOnly` only selected markers and the highlights that are selected or whose row is selected
    // (rows left without highlights are left out); with `withoutAngleData` no still frames, drawings or pinned
    // layouts.
    static TimelineJsonSnapshot snapshot(Timeline& timeline, bool selectedOnly, bool withoutAngleData);
    // One highlight's part of a snapshot.
    static TimelineJsonSnapshot::Highlight snapshotHighlight(const Highlight& highlight, bool withoutAngleData);
    static QJsonObject exportJSON(const TimelineJsonSnapshot& snapshot);
    // One highlight's record in "highlights".
    static QJsonObject highlightRecord(const TimelineJsonSnapshot::Highlight& highlight);
    static QJsonObject exportJSON(Timeline& timeline, bool selectedOnly, bool withoutAngleData);
    // {"creationDate": "yyyy-MM-dd HH.mm.ss" (local time), "creationTimeintervalSince1970": seconds}; empty without
    // a document.
    static QJsonObject fileRecord(const Timeline& timeline);
    // Compact UTF-8 JSON text.
    static QByteArray encode(const QJsonObject& document);
    // "RRGGBB" of the colour in sRGB, alpha ignored; "000000" for an invalid colour.
    static QString colorText(const QColor& color);

    // --- reading bytes

    // The top-level object of the text; an error for text that is not JSON, whose top level is no object or that
    // holds more than the counts above allow.
    static Expected<QJsonObject> parse(const QByteArray& text);
    // The error of a document beyond one of the counts above; none when it is within all of them.
    static std::optional<Error> checkCounts(const QJsonObject& document);
    // The bytes of a timeline file; an error when it is missing, unreadable or too large.
    static Expected<QByteArray> readBytes(const QString& path);
    // Reads and parses a timeline file; an error when it is missing, unreadable, too large or malformed.
    static Expected<QJsonObject> readFile(const QString& path);
    // The same for the timeline's reading (importData), without a parsed document when the text is in the writer's
    // plain form; the errors of readFile.
    static Expected<TimelineJsonContents> readContents(const QString& path);
    static Expected<TimelineJsonContents> contents(const QByteArray& bytes);

    // --- merging into a timeline

    // Returns at once. The version question (when asked for) and the undo preparation run here, on the main thread;
    // the document is then read on a background queue into a model of its own, which has no link to any project,
    // and that model is handed to the main thread and merged into `timeline` there, over as many turns of the main
    // loop as `options.mergeTurnMs` asks for; with `options.clean` the rows it held are let go meanwhile (RowRelease),
    // and the reading ends once they are. While it runs the project shows its loading state and
    // `timeline->isImporting()` is true. The undo stack of the project is emptied and
    // registration stays off until the end. `callback` runs later on the main thread, exactly once: true when the
    // reading finished, false when the newer-version question was declined or the reading failed.
    static void importData(const std::shared_ptr<Timeline>& timeline, const QJsonObject& document,
        TimelineJsonReadOptions options, std::function<void(bool finished)> callback);
    static void importData(const std::shared_ptr<Timeline>& timeline, TimelineJsonContents contents,
        TimelineJsonReadOptions options, std::function<void(bool finished)> callback);

    // The reading itself, synchronously and without any project: builds the document's rows and markers into
    // `target`, a timeline of its own (no document), as importData's background step does. Counts the rows read.
    struct ReadContext;
    static void readInto(Timeline& target, const QJsonObject& document, const ReadContext& context);
    static void readInto(Timeline& target, const TimelineJsonContents& contents, const ReadContext& context);

private:
    static void readModel(TimelineJsonModel& model, const TimelineJsonContents& contents, const ReadContext& context);
};

// What the background reading knows of the project, taken on the main thread before it starts.
struct TimelineJsonFile::ReadContext {
    double offset = 0;
    bool isImport = true;
    // Layouts of the project, to resolve "angleLayout".
    std::vector<std::shared_ptr<class AngleLayout>> layouts;
    // The package, for still-frame images; empty when the project has no file.
    QString projectPath;
    // Called with the percentage before each row (any thread).
    std::function<void(double percent)> progress;
};
