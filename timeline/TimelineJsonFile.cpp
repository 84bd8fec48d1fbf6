/*
 * Converts a timeline to and from its JSON document and merges a read document into a live
 * timeline. Writing has two stages: snapshot() copies the values out, holding a row's read lock
 * while it goes through the highlights, and exportJSON() builds the document without touching the
 * timeline again. Reading turns bytes into TimelineJsonContents, either a scanned text or a parsed
 * document, which readModel() makes into a TimelineJsonModel and ModelMerge puts into the
 * timeline. importData() reads on the thread pool and merges on the main thread in short turns.
 * The importing flag, loading state and undo registration it changes first are set back by one
 * `end` function, which every later path must reach.
 */
#include "timeline/TimelineJsonFile.h"

#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "platform/ThreadPoolWork.h"
#include "platform/UndoManager.h"
#include "services/ColorExtensions.h"
#include "services/FileVersionHeader.h"
#include "services/Functions.h"
#include "services/Logging.h"
#include "services/StringExtensions.h"
#include "timeline/Event.h"
#include "timeline/GlobalMarker.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/RowRelease.h"
#include "timeline/Timeline.h"
#include "timeline/TimelineHost.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonModel.h"
#include "timeline/TimelineJsonScan.h"
#include "timeline/TimelineLoadingState.h"
#include "timeline/TimelineOrderings.h"
#include "video/AngleLayouts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

using TimelineJsonFields::isArrayOfObjects;
using TimelineJsonFields::timeValue;

// The text is taken as Latin-1, so member names passed here must stay within that character set.
QString key(const char* text)
{
    return QString::fromLatin1(text);
}

// Map keys and the "angleLayout" member both get their text here. They must stay the same form,
// upper case without braces, or the pinned layout in a written highlight no longer matches its key
// in the maps.
QString upperUuidText(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

// --- writing

QJsonArray jsonArray(const QVariantList& list)
{
    return QJsonArray::fromVariantList(list);
}

// Null frames are skipped, so the result can be shorter than the list, and even empty for a list
// that is not.
QVariantList stillFrameRecords(const StillFrameList& frames)
{
    QVariantList records;
    records.reserve(static_cast<qsizetype>(frames.size()));
    for (const auto& frame : frames) {
        if (frame)
            records.append(frame->dictionary());
    }
    return records;
}

// Fills the annotations by angle first and then repeats those of the pinned layout in the single
// fields `stillFrames` and `animatedDrawing`. With frames for layouts A and B and B pinned, the
// map gets both and `stillFrames` gets B's. Without a pinned layout the single fields stay unset,
// while the maps are still filled.
void snapshotAngleData(const Highlight& highlight, TimelineJsonSnapshot::Highlight& out)
{
    const std::shared_ptr<AngleLayout>& pinned = highlight.pinnedAngleLayout();

    for (const auto& [uuid, list] : highlight.stillFramesInAngle()) {
        if (!list.empty())
            out.stillFramesInAngle.emplace_back(upperUuidText(uuid), stillFrameRecords(list));
    }
    if (!out.stillFramesInAngle.empty() && pinned) {
        // The pinned layout may have no frames of its own although another angle has;
        // `stillFrames` then stays empty.
        const auto found = highlight.stillFramesInAngle().find(pinned->uuid);
        if (found != highlight.stillFramesInAngle().end())
            out.stillFrames = stillFrameRecords(found->second);
    }

    if (const auto& drawings = highlight.animatedDrawingInAngle()) {
        for (const auto& [uuid, drawing] : *drawings) {
            if (!drawing || drawing->objects.empty())
                continue;
            // A drawing that yields no dictionaries is left out of the map, so the map can end up
            // empty although the highlight holds drawings. That is why the check below looks at
            // `out` and not at `drawings`.
            if (auto stored = drawing->dictionaries())
                out.animatedDrawingInAngle.emplace_back(upperUuidText(uuid), std::move(*stored));
        }
        if (!out.animatedDrawingInAngle.empty() && pinned) {
            const auto found = drawings->find(pinned->uuid);
            if (found != drawings->end() && found->second && !found->second->objects.empty())
                out.animatedDrawing = found->second->dictionaries();
        }
    }

    if (pinned)
        out.angleLayout = upperUuidText(pinned->uuid);
}

// Optional members are left out altogether when unset, not written as null. A highlight with
// nothing but a start and an end gives just "start", "end" and an empty "events" array.
QJsonObject highlightObject(const TimelineJsonSnapshot::Highlight& highlight)
{
    QJsonArray events;
    for (const auto& event : highlight.events) {
        QJsonObject record { { key("name"), event.name } };
        // An event without a time gets no "time" member, which keeps it apart from an event at
        // time 0.
        if (event.time)
            record.insert(key("time"), *event.time);
        events.append(record);
    }
    QJsonObject result {
        { key("start"), highlight.start },
        { key("end"), highlight.end },
        { key("events"), events },
    };
    if (!highlight.stillFramesInAngle.empty()) {
        QJsonObject map;
        for (const auto& [uuid, records] : highlight.stillFramesInAngle)
            map.insert(uuid, jsonArray(records));
        result.insert(key("stillFramesInAngle"), map);
        // Written whenever the map is, so it is an empty array when no layout is pinned or the
        // pinned one has no frames. "animatedDrawing" below differs: it is left out in that case.
        result.insert(key("stillFrames"), jsonArray(highlight.stillFrames));
    }
    if (!highlight.animatedDrawingInAngle.empty()) {
        QJsonObject map;
        for (const auto& [uuid, stored] : highlight.animatedDrawingInAngle)
            map.insert(uuid, jsonArray(stored));
        result.insert(key("animatedDrawingInAngle"), map);
        if (highlight.animatedDrawing)
            result.insert(key("animatedDrawing"), jsonArray(*highlight.animatedDrawing));
    }
    if (highlight.angleLayout)
        result.insert(key("angleLayout"), *highlight.angleLayout);
    if (highlight.comment)
        result.insert(key("comment"), *highlight.comment);
    return result;
}

// Carries the outcome from the worker to the main thread. The worker fills it before it posts the
// merge and does not touch it afterwards, so it has no lock.
struct ReadResult {
    TimelineJsonModel model;
    std::optional<QString> failure; // set when the reading stopped on an exception (empty text: no reason)
};

// Gives every field of `from` that the file set to `to`, a highlight of the live row that took the read one in.
void transferContent(const Highlight& from, const std::shared_ptr<Highlight>& to)
{
    if (from.pinnedAngleLayout())
        to->setPinnedAngleLayout(from.pinnedAngleLayout());
    if (const auto& drawings = from.animatedDrawingInAngle()) {
        // Entries are set angle by angle: a drawing under the same uuid is replaced, and those of
        // other angles already in `to` are kept. The still frames below are treated the same way.
        auto& target = to->mutableAnimatedDrawingInAngle();
        if (!target)
            target = AnimatedDrawingInAngle();
        for (const auto& [uuid, drawing] : *drawings)
            (*target)[uuid] = drawing;
    }
    if (from.comment())
        to->storeComment(from.comment());
    for (const auto& [uuid, frames] : from.stillFramesInAngle())
        to->mutableStillFramesInAngle()[uuid] = frames;
    // Events are added to what `to` holds, where the fields above are replaced. Calling this twice
    // for one pair would therefore add the events twice.
    for (const auto& event : from.events()) {
        if (event->time())
            to->addTimedEvent(event->name(), std::nullopt, *event->time());
        else
            to->addEvent(event->name(), std::nullopt);
    }
    // Comes last, once the pinned layout, the drawings and the frames are all in place.
    to->updateAngleLayout();
}

// Main thread, inside a change batch of the timeline: puts what was read into the live timeline, in steps. A step
// ends once `budgetMs` has passed (looked at after each row taken over whole and every 256 highlights moved), so
// that a large merge leaves the main loop turning; without a budget it runs to the end. The timeline's rows are
// read again at each step and stored at its end, so that a row added between two steps is kept.
class ModelMerge {
public:
    // `clean` empties the timeline in the first step. `isImport` chooses how rows are taken: true
    // hands over the read Row and Highlight objects themselves, false builds new ones through the
    // timeline's own addRow() and addHighlight().
    ModelMerge(TimelineJsonModel model, bool clean, bool isImport)
        : m_model(std::move(model))
        , m_clean(clean)
        , m_isImport(isImport)
    {
    }

    // True when everything is in.
    bool step(Timeline& timeline, std::optional<double> budgetMs)
    {
        QElapsedTimer clock;
        clock.start();
        // Without a budget this is false at every call, so a single step then runs through all
        // rows and returns true.
        const auto spent = [&] { return budgetMs && static_cast<double>(clock.nsecsElapsed()) / 1e6 >= *budgetMs; };
        // The clearing belongs to the first step only; repeated in a later one it would remove the
        // rows already merged.
        if (!m_started) {
            m_started = true;
            if (m_clean) {
                // The rows the timeline held are let go meanwhile, mostly on a worker; the merge ends once they are.
                Timeline::RowList held = timeline.storedRows();
                // `held` was filled beforehand, so the rows outlive removeAll(). With a budget
                // they go to RowRelease below; without one they are let go where `held` leaves its
                // scope, and there is nothing to wait for.
                timeline.removeAll();
                if (budgetMs && !held.empty()) {
                    m_release = std::make_shared<ReleaseWait>();
                    RowRelease::start(
                        std::move(held),
                        [wait = m_release] {
                            // `done` is set before `then` runs, and the exchange empties `then`
                            // first, so the waiting function runs once and is not kept afterwards.
                            // If the release finishes before whenReleased() is called, `then` is
                            // still empty and `done` alone tells it.
                            wait->done = true;
                            if (auto then = std::exchange(wait->then, nullptr))
                                then();
                        },
                        std::min(*budgetMs, RowRelease::defaultStepMs));
                }
            }
        }
        // Built anew in each step because rows may have come or gone since the last one. Where
        // several live rows share a name, the first in the list takes the file's highlights.
        QHash<QString, std::shared_ptr<Row>> existing;
        for (const auto& row : timeline.storedRows()) {
            if (!existing.contains(row->name()))
                existing.insert(row->name(), row);
        }
        Timeline::RowList rows = timeline.storedRows();
        bool done = true;
        // Every step takes at least one row or one run of highlights, so that the merge always gets on.
        bool first = true;
        // Goes on from where the last step stopped. m_nextRow moves only when a row is finished or
        // skipped, so a row broken off half-way is looked up by name again and continued at
        // m_nextHighlight.
        while (m_nextRow < m_model.rows.size()) {
            if (!first && spent()) {
                done = false;
                break;
            }
            first = false;
            const auto& read = m_model.rows[m_nextRow];
            std::shared_ptr<Row> live = existing.value(read->name());
            if (!live && m_isImport) {
                // A new row as the file has it: its highlights are already in order.
                read->setTimeline(timeline.weak_from_this());
                rows.push_back(read);
                // Makes the row findable for the rest of the step, so a second row of the same
                // name in the file is merged into this one and not added beside it. In later steps
                // the list stored below brings it back.
                existing.insert(read->name(), read);
                m_touched.push_back(read);
                ++m_nextRow;
                continue;
            }
            if (!live) {
                // The local list is stored before addRow() and read again after it. Kept as it
                // was, the local copy would lack the new row, and the setRows() after the loop
                // would drop it again.
                timeline.setRows(rows);
                live = timeline.addRow(read->name(), read->color(), false);
                rows = timeline.storedRows();
                // When addRow() gives no row, the read row is passed over with all its highlights
                // and the merge goes on with the next.
                if (!live) {
                    ++m_nextRow;
                    continue;
                }
                existing.insert(live->name(), live);
            }
            if (!moveHighlights(*read, live, spent)) {
                done = false;
                break;
            }
            m_touched.push_back(live);
            // Reset only here, after the whole row is in. With a row of 600 highlights broken off
            // after 256, the next step starts at 256; resetting earlier would add the first 256
            // twice.
            m_nextHighlight = 0;
            ++m_nextRow;
        }
        // Also done when the step was broken off: the rows pushed so far exist only in the local
        // list until now, and the next step reads the stored one.
        timeline.setRows(std::move(rows));
        if (!done)
            return false;

        // Markers at a time already taken are left out, as Timeline::addGlobalMarker does, in one pass.
        Timeline::MarkerList markers = timeline.storedGlobalMarkers();
        // Times are compared exactly, and the file's own markers go into the set too. With a live
        // marker at 12.5 and file markers at 12.5, 30 and 30, only the first one at 30 is added.
        QSet<double> taken;
        for (const auto& marker : markers)
            taken.insert(marker->time);
        for (const auto& [name, time] : m_model.markers) {
            if (taken.contains(time))
                continue;
            taken.insert(time);
            markers.push_back(std::make_shared<GlobalMarker>(name, time, timeline.weak_from_this()));
        }
        timeline.setGlobalMarkers(std::move(markers));

        // Reached once, in the last step. Until then the touched rows are only collected, so
        // subscribers are told about complete rows and not about each part of them.
        timeline.setChanged(true);
        for (const auto& row : m_touched)
            timeline.notifySubscriptions(*row);
        return true;
    }

    // Runs `then` once the rows the timeline held before are let go: at once, or on the main thread later.
    void whenReleased(std::function<void()> then)
    {
        // `then` replaces a function set earlier, so there can be one waiter at a time. m_release
        // is null when nothing had to be let go on a worker.
        if (!m_release || m_release->done)
            then();
        else
            m_release->then = std::move(then);
    }

private:
    // Shared with the release callback, which therefore still finds its state if the merge object
    // is destroyed before the rows are gone.
    struct ReleaseWait {
        bool done = false;
        std::function<void()> then;
    };

    // The read row's highlights from m_nextHighlight on into `live`; false when the budget ran out first.
    template <typename Spent> bool moveHighlights(const Row& read, const std::shared_ptr<Row>& live, Spent spent)
    {
        // The clock is looked at between runs of this many highlights. 600 highlights are moved as
        // 0 to 256, 256 to 512 and 512 to 600.
        static constexpr std::size_t checkEvery = 256;
        const auto& highlights = read.highlights();
        bool moved = false;
        while (m_nextHighlight < highlights.size()) {
            // `moved` lets the first run through whatever the clock says, so each call makes
            // progress even with a budget that is already used up.
            if (moved && spent())
                return false;
            moved = true;
            const std::size_t end = std::min(highlights.size(), m_nextHighlight + checkEvery);
            if (m_isImport) {
                // The lock is taken for one run and given back before the next, so a reader such
                // as snapshot() can get in between. The highlights are the read row's own objects:
                // setRow() has to point them at the live row, since the read row goes away with
                // the model.
                live->readWriteLock().write([&] {
                    auto& list = live->mutableHighlights();
                    for (std::size_t index = m_nextHighlight; index < end; ++index) {
                        highlights[index]->setRow(live);
                        list.push_back(highlights[index]);
                    }
                    // Sorted once, when the last of them is in (the timeline is not drawn meanwhile).
                    if (end == highlights.size())
                        sortHighlightsByStart(list);
                });
            } else {
                // Here the live row decides what becomes of a highlight. A bare one with the same
                // start and end is offered, and the content goes to whichever highlight
                // addHighlight() returns, which need not be the one offered. When it returns none,
                // that highlight is passed over.
                for (std::size_t index = m_nextHighlight; index < end; ++index) {
                    const auto& highlight = highlights[index];
                    auto bare = std::make_shared<Highlight>(live, highlight->start(), highlight->end());
                    if (auto held = live->addHighlight(bare, { .quiet = true, .plain = false, .allowOverlap = true }))
                        transferContent(*highlight, held);
                }
            }
            // Moved on only after the run is complete, which makes it the point where the next
            // step resumes.
            m_nextHighlight = end;
        }
        return true;
    }

    TimelineJsonModel m_model;
    bool m_clean = false;
    bool m_isImport = true;
    bool m_started = false;
    // Null unless a clean merge with a budget found rows to let go.
    std::shared_ptr<ReleaseWait> m_release;
    // Together with m_nextHighlight the place where the next step goes on: m_nextHighlight counts
    // within m_model.rows[m_nextRow] and is 0 between rows.
    std::size_t m_nextRow = 0;
    std::size_t m_nextHighlight = 0;
    // The live rows that took something in, told at the end of the last step. A name that occurs
    // twice in the file puts its row here twice.
    std::vector<std::shared_ptr<Row>> m_touched;
};

// One step of the merge per turn of the main loop until it is done or fails.
void mergeInTurns(const std::shared_ptr<Timeline>& timeline, const std::shared_ptr<ModelMerge>& merge, double turnMs,
    const std::function<void(const std::optional<QString>& failure)>& end)
{
    bool done = false;
    try {
        done = merge->step(*timeline, turnMs);
    } catch (const std::exception& exception) {
        end(QString::fromUtf8(exception.what()));
        return;
    } catch (...) {
        end(QString());
        return;
    }
    if (done) {
        // The merge is finished, but the end waits until the rows held before are let go.
        // whenReleased() calls at once if there were none or they are gone already.
        merge->whenReleased([end] { end(std::nullopt); });
        return;
    }
    // The closure holds timeline and merge, so both live until the next turn even if nobody else
    // keeps them.
    runInNextTurn([timeline, merge, turnMs, end] { mergeInTurns(timeline, merge, turnMs, end); });
}

// An empty reason stands for an exception without a text. The log and the alert then each use
// their own wording for an unknown error.
void showImportFailure(const QString& reason)
{
    logInternalParts({ QStringLiteral("Timeline.importData"),
                         reason.isEmpty() ? QStringLiteral("Unknown timeline import error") : reason },
        QStringLiteral("importData(fromJSON:clean:withOffset:isImport:checkVersion:callback:)"));
    const QString text = localized("Timeline import error", "error importing the timeline") + QStringLiteral(": ")
        + (reason.isEmpty() ? localized("Unknown reason", "something went wrong.. but we have no idea why") : reason);
    Functions::runModalAlert(text, { localized("Ok", "default ok button") }, AlertStyle::critical);
}

// Only the first entry of "info" is looked at, the place where exportJSON() puts the version
// header. A document without a usable header counts as not newer, so it is opened without a
// question.
bool isNewerDocument(const QJsonObject& document)
{
    const QJsonValue info = document.value(QLatin1String("info"));
    if (!isArrayOfObjects(info) || info.toArray().isEmpty())
        return false;
    const QJsonObject application = info.toArray().first().toObject().value(QLatin1String("application")).toObject();
    if (!application.value(QLatin1String("name")).isString() || !application.value(QLatin1String("version")).isString())
        return false;
    return isWrittenByNewerVersion(info.toArray().first().toObject());
}

} // namespace

// ---------------------------------------------------------------- writing

TimelineJsonSnapshot::Highlight TimelineJsonFile::snapshotHighlight(const Highlight& highlight, bool withoutAngleData)
{
    TimelineJsonSnapshot::Highlight out;
    out.start = highlight.start();
    out.end = highlight.end();
    out.events.reserve(highlight.events().size());
    for (const auto& event : highlight.events())
        out.events.push_back({ event->name(), event->time() });
    // With `withoutAngleData` the still frames, the drawings and the pinned layout are all left
    // out; times, events and comment stay.
    if (highlight.hasAngleAnnotations() && !withoutAngleData)
        snapshotAngleData(highlight, out);
    out.comment = highlight.comment();
    return out;
}

// With `selectedOnly` a selected row gives all its highlights and another row only its selected
// ones. A row that is not selected but has 1 of 3 highlights selected is written with that one.
TimelineJsonSnapshot TimelineJsonFile::snapshot(Timeline& timeline, bool selectedOnly, bool withoutAngleData)
{
    TimelineJsonSnapshot result;
    result.fileRecord = fileRecord(timeline);

    for (const auto& marker : timeline.storedGlobalMarkers()) {
        if (selectedOnly && !marker->selected)
            continue;
        result.globalMarkers.push_back({ marker->name, marker->time });
    }

    result.rows.reserve(timeline.storedRows().size());
    for (const auto& row : timeline.storedRows()) {
        TimelineJsonSnapshot::Row out { row->name(), colorText(row->color()), {} };
        auto run = std::make_shared<TimelineJsonSnapshot::HighlightRun>();
        // The lock covers the row's highlights only and is released before the next row, so the
        // snapshot is consistent within a row but not across rows.
        row->readWriteLock().read([&] {
            run->reserve(row->highlights().size());
            for (const auto& highlight : row->highlights()) {
                if (selectedOnly && !row->selected && !highlight->selected)
                    continue;
                run->push_back(snapshotHighlight(*highlight, withoutAngleData));
            }
        });
        // This also drops a selected row without highlights. In a full snapshot empty rows are
        // kept.
        if (selectedOnly && run->empty())
            continue;
        out.runs.push_back(std::move(run));
        result.rows.push_back(std::move(out));
    }
    return result;
}

// Works on the snapshot alone and needs no lock. A row's runs are joined in order into one
// "highlights" array, so how a row is split into runs does not show in the document.
QJsonObject TimelineJsonFile::exportJSON(const TimelineJsonSnapshot& snapshot)
{
    QJsonArray markers;
    for (const auto& marker : snapshot.globalMarkers)
        markers.append(QJsonObject { { key("name"), marker.name }, { key("time"), marker.time } });

    QJsonArray rows;
    for (const auto& row : snapshot.rows) {
        QJsonArray highlights;
        for (const auto& run : row.runs) {
            for (const auto& highlight : *run)
                highlights.append(highlightObject(highlight));
        }
        rows.append(QJsonObject {
            { key("name"), row.name },
            { key("color"), row.color },
            { key("highlights"), highlights },
        });
    }

    return QJsonObject {
        { key("rows"), rows },
        { key("globalMarkers"), markers },
        { key("info"), QJsonArray { fileVersionHeader() } },
        { key("file"), QJsonArray { snapshot.fileRecord } },
    };
}

QJsonObject TimelineJsonFile::highlightRecord(const TimelineJsonSnapshot::Highlight& highlight)
{
    return highlightObject(highlight);
}

QJsonObject TimelineJsonFile::exportJSON(Timeline& timeline, bool selectedOnly, bool withoutAngleData)
{
    return exportJSON(snapshot(timeline, selectedOnly, withoutAngleData));
}

// A timeline without a host gives an empty object, so "file" is then an array holding one empty
// object. Otherwise the creation time is written twice: as local time for reading, and as seconds
// with their fraction, where 1500 ms become 1.5.
QJsonObject TimelineJsonFile::fileRecord(const Timeline& timeline)
{
    TimelineHost* project = timeline.document();
    if (!project)
        return {};
    const QDateTime created = project->creationDate();
    return QJsonObject {
        { key("creationDate"), QLocale().toString(created.toLocalTime(), QStringLiteral("yyyy-MM-dd HH.mm.ss")) },
        { key("creationTimeintervalSince1970"), static_cast<double>(created.toMSecsSinceEpoch()) / 1000.0 },
    };
}

QByteArray TimelineJsonFile::encode(const QJsonObject& document)
{
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

QString TimelineJsonFile::colorText(const QColor& color)
{
    return hexString(color, false);
}

// ---------------------------------------------------------------- reading bytes

Expected<QJsonObject> TimelineJsonFile::parse(const QByteArray& text)
{
    QJsonParseError error {};
    const QJsonDocument parsed = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        return Error(localized("The timeline file is no valid JSON: %@ at byte %@.", "timeline file error",
            error.errorString(), QString::number(error.offset)));
    if (!parsed.isObject())
        return Error(localized("The timeline file holds no timeline.", "timeline file error"));
    QJsonObject document = parsed.object();
    if (auto error = checkCounts(document))
        return *error;
    return document;
}

// Walks the document and stops at the first count beyond its limit; a count equal to the limit
// still passes. Both totals over the file and sizes of single rows, highlights and drawing objects
// are limited, so neither many small parts nor one huge one gets through.
std::optional<Error> TimelineJsonFile::checkCounts(const QJsonObject& document)
{
    const auto beyond = [](const char* what, qsizetype limit) {
        return Error(localized("The timeline file is not read: it holds more than %@ %@.", "timeline file error",
            QLocale().toString(static_cast<qlonglong>(limit)), localized(what, "counted in a timeline file")));
    };
    // A missing member and one of another type both count as an empty array, so malformed parts
    // add nothing here and do not end the check.
    const auto arrayValue = [](const QJsonObject& object, const char* name) {
        const QJsonValue value = object.value(QLatin1String(name));
        return value.isArray() ? value.toArray() : QJsonArray();
    };
    qsizetype highlights = 0;
    qsizetype events = 0;
    qsizetype drawingObjects = 0;
    qsizetype keyframes = 0;
    const QJsonArray rows = arrayValue(document, "rows");
    if (rows.size() > maximumRowCount)
        return beyond("rows", maximumRowCount);
    if (arrayValue(document, "globalMarkers").size() > maximumGlobalMarkerCount)
        return beyond("global markers", maximumGlobalMarkerCount);
    // One drawing's objects, each an array of keyframes; what the reader skips is counted all the same.
    const auto countDrawing = [&](const QJsonValue& drawing, qsizetype& objectsOfHighlight) -> std::optional<Error> {
        if (!drawing.isArray())
            return std::nullopt;
        const QJsonArray objects = drawing.toArray();
        for (const QJsonValueConstRef object : objects) {
            ++objectsOfHighlight;
            if (++drawingObjects > maximumDrawingObjectCount)
                return beyond("drawing objects", maximumDrawingObjectCount);
            if (objectsOfHighlight > maximumDrawingObjectsPerHighlight)
                return beyond("drawing objects in a highlight", maximumDrawingObjectsPerHighlight);
            const qsizetype frames = object.isArray() ? object.toArray().size() : 0;
            if (frames > maximumKeyframesPerDrawingObject)
                return beyond("keyframes in a drawing object", maximumKeyframesPerDrawingObject);
            if ((keyframes += frames) > maximumKeyframeCount)
                return beyond("keyframes", maximumKeyframeCount);
        }
        return std::nullopt;
    };
    for (const QJsonValueConstRef row : rows) {
        const QJsonArray list = row.isObject() ? arrayValue(row.toObject(), "highlights") : QJsonArray();
        if (list.size() > maximumHighlightsPerRow)
            return beyond("highlights in a row", maximumHighlightsPerRow);
        if ((highlights += list.size()) > maximumHighlightCount)
            return beyond("highlights", maximumHighlightCount);
        for (const QJsonValueConstRef value : list) {
            if (!value.isObject())
                continue;
            const QJsonObject highlight = value.toObject();
            const qsizetype eventCount = arrayValue(highlight, "events").size();
            if (eventCount > maximumEventsPerHighlight)
                return beyond("events in a highlight", maximumEventsPerHighlight);
            if ((events += eventCount) > maximumEventCount)
                return beyond("events", maximumEventCount);
            qsizetype objectsOfHighlight = 0;
            const QJsonValue drawings = highlight.value(QLatin1String("animatedDrawingInAngle"));
            // The map decides by being an object, even an empty one. The two are not added
            // together, or a highlight written with both would count its pinned drawing twice.
            if (drawings.isObject()) {
                const QJsonObject map = drawings.toObject();
                for (auto entry = map.begin(); entry != map.end(); ++entry) {
                    if (auto error = countDrawing(entry.value(), objectsOfHighlight))
                        return error;
                }
            } else if (auto error
                = countDrawing(highlight.value(QLatin1String("animatedDrawing")), objectsOfHighlight)) {
                // The older single drawing, which the writer repeats beside the map, counts only without the map.
                return error;
            }
        }
    }
    return std::nullopt;
}

Expected<QJsonObject> TimelineJsonFile::readFile(const QString& path)
{
    const auto bytes = readBytes(path);
    if (!bytes)
        return bytes.error();
    return parse(*bytes);
}

// Reads at most maximumFileSize and turns each kind of failure into a message with the file's
// name, without its folder. A path that is no regular file is reported like a missing one.
Expected<QByteArray> TimelineJsonFile::readBytes(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    auto bytes = RegularFile::read(path, maximumFileSize);
    if (bytes)
        return std::move(bytes).value();
    switch (bytes.error().kind) {
    case RegularFile::Failure::Kind::missing:
    case RegularFile::Failure::Kind::notRegular:
        return Error(localized("The timeline file %@ does not exist.", "timeline file error", name));
    case RegularFile::Failure::Kind::tooLarge:
        return Error(localized("The timeline file %@ is too large.", "timeline file error", name));
    case RegularFile::Failure::Kind::unreadable:
        break;
    }
    return Error(localized("The timeline file %@ cannot be read.", "timeline file error", name));
}

// ---------------------------------------------------------------- merging

Expected<TimelineJsonContents> TimelineJsonFile::readContents(const QString& path)
{
    auto bytes = readBytes(path);
    if (!bytes)
        return bytes.error();
    return contents(*bytes);
}

// Tries the text scan first and falls back to parsing the whole document when the scan gives
// nothing. In the first case `document` holds only the members outside the scan, in the second
// everything. A null `text` is what tells readModel() which of the two it has.
Expected<TimelineJsonContents> TimelineJsonFile::contents(const QByteArray& bytes)
{
    if (auto text = TimelineJsonText::read(bytes)) {
        auto read = std::make_shared<const TimelineJsonText>(std::move(*text));
        return TimelineJsonContents { read->otherMembers(), read };
    }
    auto document = parse(bytes);
    if (!document)
        return document.error();
    return TimelineJsonContents { std::move(document).value(), nullptr };
}

void TimelineJsonFile::readInto(Timeline& target, const QJsonObject& document, const ReadContext& context)
{
    readInto(target, TimelineJsonContents { document, nullptr }, context);
}

// The direct way in: it reads and merges in one go on the calling thread and adds to what the
// target holds. An exception while reading reaches the caller before the merge has begun, so the
// target is then unchanged.
void TimelineJsonFile::readInto(Timeline& target, const TimelineJsonContents& contents, const ReadContext& context)
{
    TimelineJsonModel model;
    readModel(model, contents, context);
    ModelMerge(std::move(model), false, true).step(target, std::nullopt);
}

// Chooses between reading the scanned text directly and reading a parsed document. Failures leave
// as exceptions, also the Error from parse(), which is why callers need only one way of handling
// them.
void TimelineJsonFile::readModel(
    TimelineJsonModel& model, const TimelineJsonContents& contents, const ReadContext& context)
{
    if (!contents.text) {
        model.read(contents.document, context);
        return;
    }
    // The short way is only for times taken as they stand. With any other offset the text is
    // parsed after all, which also puts it through checkCounts().
    if (context.offset == 0) {
        model.read(*contents.text, context);
        return;
    }
    // Moved times are the parsed document's reading's to judge.
    const auto document = parse(contents.text->text);
    if (!document)
        throw std::runtime_error(document.error().localizedDescription().toStdString());
    model.read(*document, context);
}

void TimelineJsonFile::importData(const std::shared_ptr<Timeline>& timeline, const QJsonObject& document,
    TimelineJsonReadOptions options, std::function<void(bool finished)> callback)
{
    importData(timeline, TimelineJsonContents { document, nullptr }, options, std::move(callback));
}

// Builds one phrase from the losses, leaving out kinds with none. 3 rows, 1 highlight and 2 events
// give "3 rows, 1 highlight and 2 events" in English; no loss at all gives an empty text.
QString TimelineJsonLosses::description() const
{
    QStringList parts;
    if (rowsUnreadable)
        parts << localized("the list of rows", "what a damaged timeline file lost");
    if (rows == 1)
        parts << localized("1 row", "what a damaged timeline file lost");
    else if (rows > 1)
        parts << localized("%@ rows", "what a damaged timeline file lost", QLocale().toString(qulonglong(rows)));
    // One and many have separate texts so that each can be translated as a whole; zero adds
    // nothing.
    const auto count = [&](std::size_t number, const char* one, const char* many) {
        if (number == 1)
            parts << localized(one, "what a damaged timeline file lost");
        else if (number > 1)
            parts << localized(many, "what a damaged timeline file lost", QLocale().toString(qulonglong(number)));
    };
    count(highlights, "1 highlight", "%@ highlights");
    count(events, "1 event", "%@ events");
    count(drawings, "1 drawing", "%@ drawings");
    if (parts.size() < 2)
        return parts.join(QString());
    // The last part is taken off first so that " and " stands before it and commas only between
    // the others.
    const QString last = parts.takeLast();
    return parts.join(QStringLiteral(", ")) + localized(" and ", "joins what a damaged timeline file lost") + last;
}

// Returns before the import is done; the callback tells the outcome on the main thread, also for a
// null timeline or a refused question. It asks and sets up here, reads on a worker and merges on
// the main thread, and each of the closures holds the timeline.
void TimelineJsonFile::importData(const std::shared_ptr<Timeline>& timeline, TimelineJsonContents contents,
    TimelineJsonReadOptions options, std::function<void(bool finished)> callback)
{
    auto finish = [callback = std::move(callback)](bool finished) {
        runOnMain([callback, finished] {
            if (callback)
                callback(finished);
        });
    };
    if (!timeline) {
        finish(false);
        return;
    }

    // The question is asked before anything changes, so "No" leaves timeline, undo stack and loading state alone.
    if (options.checkVersion && isNewerDocument(contents.document)) {
        const bool openAnyway = Functions::confirm(localized("This timeline was build in a newer version of Qorl. "
                                                             "Please update your Qorl to make sure that the timeline "
                                                             "will work as expected. Do you want to open it anyway?",
            "import JSON timeline"));
        if (!openAnyway) {
            finish(false);
            return;
        }
    }

    // The host is held weakly and looked at again before each later use, because it may be gone by
    // the time the reading or the merge ends.
    WeakHost<TimelineHost> project = timeline->document();
    if (project) {
        UndoManager* undoManager = project->undoManager();
        // The stack is emptied only if registration was on. The disabling below is matched by one
        // enableUndoRegistration() in `end`; the two must stay paired.
        if (undoManager->isUndoRegistrationEnabled())
            undoManager->removeAllActions();
        undoManager->disableUndoRegistration();
        project->timelineLoadingState().setTimelineIsLoading();
    }
    timeline->setImporting(true);

    ReadContext context;
    context.offset = options.offset;
    context.isImport = options.isImport;
    QPointer<TimelineLoadingState> loadingState;
    if (project) {
        context.layouts = project->angleLayouts()->items;
        context.projectPath = project->fileUrl();
        loadingState = &project->timelineLoadingState();
        // One report per whole percent: a file with very many rows does not flood the main queue.
        context.progress = [loadingState, shown = -1](double percent) mutable {
            const int whole = static_cast<int>(percent);
            if (whole == shown)
                return;
            shown = whole;
            runOnMain([loadingState, percent] {
                if (loadingState)
                    loadingState->setTimelineLoadingProgress(percent);
            });
        };
    }

    auto result = std::make_shared<ReadResult>();
    startOnThreadPool([timeline, contents = std::move(contents), options, context, project, result,
                          finish = std::move(finish)]() mutable {
        // No exception may leave the worker: it is kept as text in `result`, and the main thread
        // decides what to do with it.
        try {
            readModel(result->model, contents, context);
            // The text or document goes here, on the worker, not on the main thread with the closure.
            contents = {};
        } catch (const std::exception& exception) {
            result->failure = QString::fromUtf8(exception.what());
        } catch (...) {
            // An empty text inside a set optional: a failure without a known reason, not the
            // absence of one.
            result->failure = QString();
        }
        runOnMain([timeline, options, project, result, finish] {
            // A read that failed part-way leaves the timeline as it was: with a clean load, the part read would
            // otherwise be saved later under the name of the timeline it replaced. The merge is one batch over
            // as many turns of the main loop as it needs: undo registration is off, the timeline is importing
            // (neither drawn nor saved), and the observers hear one summary at the end instead of every edit;
            // it is no edit of the analyst's.
            timeline->beginChangeBatch();
            // The single way out for success and failure. It undoes the set-up: importing off,
            // batch closed, loading state finished, undo registration on again, and then the
            // callback.
            std::function<void(const std::optional<QString>&)> end = [timeline, project, finish](
                                                                         const std::optional<QString>& failure) {
                if (failure)
                    showImportFailure(*failure);
                timeline->setImporting(false);
                timeline->endChangeBatch(true);
                if (project) {
                    project->timelineLoadingState().timelineLoadingFinished();
                    project->undoManager()->enableUndoRegistration();
                }
                finish(!failure);
            };
            // Looked at before the merge object is made, so after a failed read not even a clean
            // import removes the rows held so far.
            if (result->failure) {
                end(result->failure);
                return;
            }
            if (result->model.losses.any() && options.reportLosses) {
                // Told once the timeline is complete, so that the alert does not stand before a half-merged one.
                end = [ended = end, losses = result->model.losses, report = options.reportLosses](
                          const std::optional<QString>& failure) {
                    ended(failure);
                    if (!failure)
                        report(losses);
                };
            }
            auto merge = std::make_shared<ModelMerge>(std::move(result->model), options.clean, options.isImport);
            // The first turn runs right here; further ones are queued only if it does not finish
            // within options.mergeTurnMs.
            mergeInTurns(timeline, merge, options.mergeTurnMs, end);
        });
    });
}
