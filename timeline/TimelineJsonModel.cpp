#include "timeline/TimelineJsonModel.h"

#include "platform/ThreadPoolWork.h"
#include "timeline/Event.h"
#include "timeline/Highlight.h"
#include "timeline/Row.h"
#include "timeline/TimelineJsonFields.h"
#include "timeline/TimelineJsonScan.h"
#include "timeline/TimelineOrderings.h"
#include "video/AngleLayouts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <stdexcept>

namespace {

using TimelineJsonFields::isArrayOfObjects;

// The per-layout object of still frames: every value an array of objects, else not readable as a whole.
bool isStillFrameMap(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    return std::all_of(
        object.begin(), object.end(), [](const QJsonValueConstRef& entry) { return isArrayOfObjects(entry); });
}

// The per-layout object of drawings: every value an array.
bool isDrawingMap(const QJsonValue& value)
{
    if (!value.isObject())
        return false;
    const QJsonObject object = value.toObject();
    return std::all_of(object.begin(), object.end(), [](const QJsonValueConstRef& entry) { return entry.isArray(); });
}

std::optional<QUuid> parseUuid(const QString& text)
{
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull())
        return std::nullopt;
    return uuid;
}

StillFrameList readStillFrames(const QJsonArray& records, const QString& packageFolder)
{
    StillFrameList frames;
    frames.reserve(static_cast<std::size_t>(records.size()));
    for (const QJsonValueConstRef record : records) {
        if (auto frame = StillFrameTimeRange::fromJson(record.toObject(), packageFolder))
            frames.push_back(std::move(frame));
    }
    sortStillFrames(frames);
    return frames;
}

// Elements that are arrays and make an object; the others are left out.
std::shared_ptr<AnimatedDrawing> readDrawingObjects(const QJsonArray& stored)
{
    auto drawing = std::make_shared<AnimatedDrawing>();
    for (const QJsonValueConstRef element : stored) {
        if (!element.isArray())
            continue;
        if (auto object = AnimatedDrawingObject::fromDictionaries(element.toArray().toVariantList()))
            drawing->objects.push_back(std::move(object));
    }
    return drawing;
}

// The drawing objects a highlight's stored drawings hold, whatever their form: each element of an angle's list, a
// value that is no list as one.
std::size_t storedDrawingObjects(const QJsonValue& stored)
{
    if (stored.isArray())
        return static_cast<std::size_t>(stored.toArray().size());
    if (!stored.isObject())
        return 1;
    std::size_t objects = 0;
    const QJsonObject map = stored.toObject();
    for (const QJsonValueConstRef entry : map)
        objects += entry.isArray() ? static_cast<std::size_t>(entry.toArray().size()) : 1;
    return objects;
}

std::size_t drawingObjects(const std::optional<AnimatedDrawingInAngle>& drawings)
{
    std::size_t objects = 0;
    if (drawings) {
        for (const auto& [uuid, drawing] : *drawings)
            objects += drawing ? drawing->objects.size() : 0;
    }
    return objects;
}

void addEvents(Highlight& highlight, std::vector<TimelineJsonFields::EventFields> read)
{
    auto& events = highlight.mutableEvents();
    const std::weak_ptr<Highlight> owner(highlight.weak_from_this());
    for (auto& event : read) {
        events.push_back(event.time ? std::make_shared<Event>(std::move(event.name), *event.time, owner)
                                    : std::make_shared<Event>(std::move(event.name), owner));
    }
}

// What a highlight's object held that was not read.
struct ContentLosses {
    std::size_t events = 0;
    std::size_t drawings = 0;
};

// Fills a highlight from its object; the times are already set. Annotations first, the pinned layout decided last,
// so that a layout pinned in the file survives however its still frames and drawings are spread over layouts.
ContentLosses readHighlightContent(const std::shared_ptr<Highlight>& highlight, const QJsonObject& object,
    const TimelineJsonFile::ReadContext& context)
{
    std::shared_ptr<AngleLayout> pinned;
    bool pinnedRead = false;
    const QJsonValue layoutValue = object.value(QLatin1String("angleLayout"));
    if (layoutValue.isString()) {
        if (const auto uuid = parseUuid(layoutValue.toString())) {
            pinnedRead = true;
            for (const auto& layout : context.layouts) {
                if (layout && layout->uuid == *uuid) {
                    pinned = layout;
                    break;
                }
            }
        }
    }
    if (pinnedRead)
        highlight->setPinnedAngleLayout(pinned);
    const std::shared_ptr<AngleLayout> effective = highlight->pinnedAngleLayout();

    auto& drawings = highlight->mutableAnimatedDrawingInAngle();
    const QJsonValue drawingMap = object.value(QLatin1String("animatedDrawingInAngle"));
    // The map, or without it the older single drawing (which the writer repeats beside the map).
    const QJsonValue legacyDrawing = object.value(QLatin1String("animatedDrawing"));
    const std::size_t storedDrawings = !drawingMap.isUndefined() ? storedDrawingObjects(drawingMap)
        : !legacyDrawing.isUndefined()                           ? storedDrawingObjects(legacyDrawing)
                                                                 : 0;
    if (isDrawingMap(drawingMap)) {
        const QJsonObject map = drawingMap.toObject();
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            const auto uuid = parseUuid(entry.key());
            if (!uuid)
                continue;
            if (!drawings)
                drawings = AnimatedDrawingInAngle();
            auto drawing = readDrawingObjects(entry.value().toArray());
            if (drawing->objects.empty())
                drawings->erase(*uuid);
            else
                (*drawings)[*uuid] = std::move(drawing);
        }
    } else {
        const QJsonValue legacy = object.value(QLatin1String("animatedDrawing"));
        if (legacy.isArray() && effective) {
            drawings = AnimatedDrawingInAngle();
            if (auto drawing = AnimatedDrawing::fromDictionaries(legacy.toArray().toVariantList()))
                (*drawings)[effective->uuid] = std::move(drawing);
        }
    }

    const QJsonValue comment = object.value(QLatin1String("comment"));
    if (comment.isString())
        highlight->storeComment(comment.toString());

    auto& stillFrames = highlight->mutableStillFramesInAngle();
    const QJsonValue stillFrameMap = object.value(QLatin1String("stillFramesInAngle"));
    if (isStillFrameMap(stillFrameMap)) {
        const QJsonObject map = stillFrameMap.toObject();
        for (auto entry = map.begin(); entry != map.end(); ++entry) {
            if (const auto uuid = parseUuid(entry.key()))
                stillFrames[*uuid] = readStillFrames(entry.value().toArray(), context.projectPath);
        }
    } else {
        const QJsonValue legacy = object.value(QLatin1String("stillFrames"));
        if (isArrayOfObjects(legacy) && effective)
            stillFrames[effective->uuid] = readStillFrames(legacy.toArray(), context.projectPath);
    }

    addEvents(*highlight, TimelineJsonFields::events(object, context.offset));
    highlight->updateAngleLayout();
    return { TimelineJsonFields::eventsLeftOut(object),
        storedDrawings - std::min(storedDrawings, drawingObjects(highlight->animatedDrawingInAngle())) };
}

// Runs work(index) for every index below `count`, each once, on this thread and on up to `helpers` threads of the
// global pool that are idle now; returns when every index is done. A pool thread that is not free is not waited
// for, so a busy pool only makes it slower. The first exception is thrown again here.
void shareOut(std::size_t count, std::size_t helpers, const std::function<void(std::size_t index)>& work)
{
    std::atomic<std::size_t> next { 0 };
    std::mutex mutex;
    std::condition_variable finished;
    std::size_t running = 0;
    std::exception_ptr failure;
    const auto drain = [&] {
        for (std::size_t index = next.fetch_add(1); index < count; index = next.fetch_add(1)) {
            try {
                work(index);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure)
                    failure = std::current_exception();
            }
        }
    };
    for (std::size_t started = 0; started < std::min(helpers, count > 0 ? count - 1 : 0); ++started) {
        {
            const std::lock_guard lock(mutex);
            ++running;
        }
        const bool taken = tryStartOnThreadPool([&] {
            drain();
            const std::lock_guard lock(mutex);
            --running;
            finished.notify_all();
        });
        if (!taken) {
            const std::lock_guard lock(mutex);
            --running;
            break;
        }
    }
    drain();
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return running == 0; });
    if (failure)
        std::rethrow_exception(failure);
}

// The pool threads that may help build the rows beside the reading thread.
std::size_t rowHelpers()
{
    return static_cast<std::size_t>(std::max(0, std::min(3, QThread::idealThreadCount() - 1)));
}

// Reports the rows' progress as each is built (any thread).
class RowProgress {
public:
    RowProgress(const TimelineJsonFile::ReadContext& context, std::size_t total)
        : m_context(context)
        , m_total(total)
    {
        if (m_context.progress)
            m_context.progress(0);
    }
    void add(std::size_t highlights)
    {
        if (!m_context.progress || m_total == 0)
            return;
        const std::lock_guard lock(m_mutex);
        m_done += highlights;
        m_context.progress(static_cast<double>(m_done) / static_cast<double>(m_total) * 100.0);
    }

private:
    const TimelineJsonFile::ReadContext& m_context;
    std::mutex m_mutex;
    std::size_t m_done = 0;
    std::size_t m_total;
};

// One row of the model per named row (`Named`: a name, a colour), each built by one thread (its row and highlights
// are touched by no other), the rows shared out among this thread and idle ones of the pool. `build(index, row,
// list)` fills the row's list in timeline order; `sizeOf(named)` counts what it reads, for the progress.
template <typename Named, typename SizeOf, typename Build>
void buildRows(std::vector<std::shared_ptr<Row>>& rows, const std::vector<Named>& named,
    const TimelineJsonFile::ReadContext& context, SizeOf sizeOf, Build build)
{
    std::vector<std::shared_ptr<Row>> made;
    std::vector<Row::HighlightList> lists(named.size());
    made.reserve(named.size());
    std::size_t total = 0;
    for (const auto& each : named) {
        made.push_back(Row::create(each.name, each.color));
        total += sizeOf(each);
    }
    RowProgress progress(context, total);
    shareOut(named.size(), rowHelpers(), [&](std::size_t index) {
        build(index, made[index], lists[index]);
        progress.add(sizeOf(named[index]));
    });
    for (std::size_t index = 0; index < made.size(); ++index) {
        made[index]->setHighlights(std::move(lists[index]));
        rows.push_back(std::move(made[index]));
    }
}

// What the document's rows hold beside what was read of them: every row object and every highlight entry counts,
// whatever its form.
TimelineJsonLosses countLosses(
    const QJsonObject& document, const std::vector<TimelineJsonFields::NamedRow>& named, std::size_t built)
{
    TimelineJsonLosses losses;
    const QJsonValue rowsValue = document.value(QLatin1String("rows"));
    // The writer always writes the list: a file without it lost it.
    if (!rowsValue.isArray()) {
        losses.rowsUnreadable = true;
        return losses;
    }
    std::size_t highlights = 0;
    const QJsonArray rows = rowsValue.toArray();
    for (const QJsonValueConstRef row : rows) {
        const QJsonValue list = row.toObject().value(QLatin1String("highlights"));
        if (list.isArray())
            highlights += static_cast<std::size_t>(list.toArray().size());
    }
    std::size_t rowsRead = 0;
    for (const auto& row : named)
        rowsRead += row.entries;
    losses.rows = static_cast<std::size_t>(rows.size()) - std::min(rowsRead, static_cast<std::size_t>(rows.size()));
    losses.highlights = highlights - std::min(built, highlights);
    return losses;
}

} // namespace

void TimelineJsonModel::read(const QJsonObject& document, const TimelineJsonFile::ReadContext& context)
{
    const auto named = TimelineJsonFields::namedRows(document);
    const auto sizeOf = [](const TimelineJsonFields::NamedRow& row) { return row.size; };
    std::atomic<std::size_t> built = 0;
    std::atomic<std::size_t> events = 0;
    std::atomic<std::size_t> drawings = 0;
    // Building the model takes about as long as the parse.
    buildRows(rows, named, context, sizeOf,
        [&](std::size_t index, const std::shared_ptr<Row>& row, Row::HighlightList& list) {
            const auto fields = TimelineJsonFields::highlights(named[index], context.offset);
            list.reserve(fields.size());
            // The fields come in timeline order already.
            for (const auto& each : fields) {
                auto highlight = std::make_shared<Highlight>(row, each.start, each.end);
                highlight->remoteDispatchEnabled = false;
                const ContentLosses lost = readHighlightContent(highlight, each.object, context);
                events += lost.events;
                drawings += lost.drawings;
                highlight->remoteDispatchEnabled = true;
                list.push_back(std::move(highlight));
            }
            built += list.size();
        });
    markers = TimelineJsonFields::markers(document, context.offset);
    losses = countLosses(document, named, built);
    losses.events = events;
    losses.drawings = drawings;
}

void TimelineJsonModel::read(const TimelineJsonText& text, const TimelineJsonFile::ReadContext& context)
{
    // The text's times are read as they stand: a moved time could leave a double's range, which the parsed
    // document's reading decides.
    if (context.offset != 0)
        throw std::invalid_argument("a timeline text read with an offset");
    const auto& named = text.fields.rows;
    const auto sizeOf = [](const TimelineJsonScan::Row& row) { return row.highlights.size(); };
    std::atomic<std::size_t> built = 0;
    std::atomic<std::size_t> drawings = 0;
    buildRows(rows, named, context, sizeOf,
        [&](std::size_t index, const std::shared_ptr<Row>& made, Row::HighlightList& list) {
            const TimelineJsonScan::Row& row = named[index];
            // In timeline order: by start, equal starts in file order, as the parsed document's reading sorts them.
            std::vector<std::size_t> order(row.highlights.size());
            std::iota(order.begin(), order.end(), std::size_t(0));
            std::stable_sort(order.begin(), order.end(),
                [&](std::size_t a, std::size_t b) { return row.highlights[a].start < row.highlights[b].start; });
            // The object's text of each annotated highlight, by its place in the row.
            std::vector<const TimelineJsonText::Range*> objects(row.highlights.size(), nullptr);
            for (const auto& each : text.annotated[index])
                objects[each.highlight] = &each.object;

            list.reserve(order.size());
            for (const std::size_t at : order) {
                const TimelineJsonScan::Highlight& fields = row.highlights[at];
                auto highlight = std::make_shared<Highlight>(made, fields.start, fields.end);
                highlight->remoteDispatchEnabled = false;
                if (const TimelineJsonText::Range* object = objects[at]) {
                    // Drawings, still frames and a pinned layout are few: their highlight is parsed on its own. Its
                    // events the scan has counted already.
                    drawings += readHighlightContent(
                        highlight, QJsonDocument::fromJson(text.bytes(*object)).object(), context)
                                    .drawings;
                } else {
                    if (fields.comment)
                        highlight->storeComment(*fields.comment);
                    TimelineJsonFields::DistinctEvents distinct;
                    for (std::size_t event = fields.firstEvent; event < fields.endEvent; ++event)
                        distinct.add(TimelineJsonFields::EventFields(row.events[event]));
                    addEvents(*highlight, distinct.take());
                    highlight->updateAngleLayout();
                }
                highlight->remoteDispatchEnabled = true;
                list.push_back(std::move(highlight));
            }
            built += list.size();
        });
    markers = text.fields.markers;
    losses.rowsUnreadable = text.rowsUnreadable;
    losses.rows = text.rowEntries - std::min(text.rowsTaken, text.rowEntries);
    losses.highlights = text.highlightEntries - std::min(std::size_t(built), text.highlightEntries);
    losses.events = text.eventsLeftOut;
    losses.drawings = drawings;
}
