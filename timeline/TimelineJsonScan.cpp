/*
 * Reads the text of a timeline document in a single forward pass, without building a JSON document
 * of it. A cursor moves through the bytes while each step checks the grammar, counts entries
 * against the limits of TimelineJsonFile and keeps the fields wanted. A step that answers false
 * ends the whole scan with no result, which says that the text is not in the form read here, not
 * that it is bad JSON. With a TimelineJsonText attached, the pass also notes byte ranges and what
 * was left out. A scan of the same shape can be filled from a parsed document instead.
 */
#include "timeline/TimelineJsonScan.h"

#include "services/ColorExtensions.h"
#include "timeline/JsonStringEscapes.h"
#include "timeline/TimelineJsonFile.h"

#include <QHash>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Names of their own: the unity build shares this file's namespace with the timeline's.
using ScannedEvent = TimelineJsonFields::EventFields;
using ScannedRow = TimelineJsonScan::Row;
using ScannedHighlight = TimelineJsonScan::Highlight;

// Far deeper than a timeline file nests; the parser decides beyond.
constexpr int maximumDepth = 128;
// Distinct event names kept for reuse: a match uses a few dozen, each in thousands of events.
constexpr std::size_t maximumKeptNames = 1024;

// A string as it stands between its quotes, and whether it holds an escape.
struct ScannedText {
    // Points into the scanned bytes, so it holds only as long as that text does; `decoded` makes
    // the string that outlives it.
    std::string_view raw;
    bool escaped = false;
};

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool startsNumber(char c)
{
    return c == '-' || isDigit(c);
}

// Expects text that `string` has accepted: its escapes are known to be whole there, so the null
// that readEscape gives for a bad one is not checked for again here.
QString decoded(const ScannedText& text)
{
    if (!text.escaped)
        return QString::fromUtf8(text.raw.data(), qsizetype(text.raw.size()));
    std::string plain;
    plain.reserve(text.raw.size());
    const char* end = text.raw.data() + text.raw.size();
    for (const char* at = text.raw.data(); at < end;) {
        if (*at == '\\')
            at = jsonstring::readEscape(at + 1, end, &plain);
        else
            plain.push_back(*at++);
    }
    return QString::fromUtf8(plain.data(), qsizetype(plain.size()));
}

// What a highlight's drawings count towards the file's limits.
struct ScannedDrawings {
    qsizetype objects = 0;
    qsizetype keyframes = 0;
};

// One pass over the text: the grammar, the counts, and the fields kept. Every step answers whether the text is still
// in the form read here.
class TimelineScanner {
public:
    // With `model`, also where the annotated highlights and the members passed over lie (TimelineJsonText).
    explicit TimelineScanner(const QByteArray& text, TimelineJsonText* model = nullptr)
        : m_begin(text.constData())
        , m_at(text.constData())
        , m_end(text.constData() + text.size())
        , m_model(model)
    {
    }

    // Works once per scanner, since neither the cursor nor the counters are set back.
    std::optional<TimelineJsonScan> document();

private:
    void space()
    {
        while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }
    // Moves the cursor past white space as well as looking, and `string`, `number` and `literal`
    // rely on that: they start at the cursor without skipping anything. At the end of the text it
    // gives '\0', which begins no JSON value, so callers need no end check of their own.
    char peek()
    {
        space();
        return m_at < m_end ? *m_at : '\0';
    }
    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_at;
        return true;
    }
    bool string(ScannedText& text);
    bool number(std::optional<double>* value);
    bool literal();
    bool skip(int depth);
    // `member(key)` reads the member's value.
    template <typename Member> bool object(Member member);
    // `element()` reads one element.
    template <typename Element> bool array(Element element);
    // A text member, once.
    bool textValue(std::optional<ScannedText>& text, bool& seen, int depth);
    bool numberValue(std::optional<double>& value, bool& seen, int depth);
    // An event's or a marker's object.
    bool nameAndTime(std::optional<ScannedText>& name, std::optional<double>& time, int depth);

    bool rows(std::vector<ScannedRow>& named);
    bool row(std::vector<ScannedRow>& named, QHash<QString, std::size_t>& byName);
    // `annotated` only when read for the model.
    using AnnotatedList = std::vector<TimelineJsonText::Annotated>;
    bool highlights(std::vector<ScannedHighlight>& part, std::vector<ScannedEvent>& events, AnnotatedList& annotated,
        bool& allObjects);
    bool highlight(std::vector<ScannedHighlight>& part, std::vector<ScannedEvent>& events, AnnotatedList& annotated);
    bool eventList(std::vector<ScannedEvent>& events);
    bool event(std::vector<ScannedEvent>& events);
    bool drawingMap(ScannedDrawings& drawings);
    bool drawing(ScannedDrawings& drawings);
    bool markers(std::vector<std::pair<QString, double>>& list);
    QString eventName(const ScannedText& text);
    // From a position taken earlier up to the cursor, as an offset into the text, so call it right
    // after the value has been read and before anything moves the cursor on.
    TimelineJsonText::Range rangeFrom(const char* from) const
    {
        return { qsizetype(from - m_begin), qsizetype(m_at - from) };
    }

    const char* m_begin;
    const char* m_at;
    const char* m_end;
    // Null when just the fields are wanted; then nothing is noted of ranges or losses.
    TimelineJsonText* m_model;
    // This and the event, drawing object and keyframe counts below run over the whole file and are
    // not taken back when an entry is dropped, so that dropped entries still count towards the
    // limits.
    qsizetype m_highlights = 0;
    qsizetype m_events = 0;
    // Event entries not read, of the highlights taken so far.
    std::size_t m_eventsLeftOut = 0;
    qsizetype m_drawingObjects = 0;
    qsizetype m_keyframes = 0;
    // Keyed by the raw bytes in the text, which must therefore outlive the scanner.
    std::unordered_map<std::string_view, QString> m_names;
};

// The cursor must stand on the opening quote. On success it stands behind the closing one, and
// `text` holds what lies between, still with its escapes.
bool TimelineScanner::string(ScannedText& text)
{
    const char* start = ++m_at;
    bool escaped = false;
    while (m_at < m_end) {
        const auto c = static_cast<unsigned char>(*m_at);
        if (c == '"') {
            text = { std::string_view(start, std::size_t(m_at - start)), escaped };
            ++m_at;
            return true;
        }
        if (c == '\\') {
            escaped = true;
            // With no output given the escape is just checked and stepped over. This also keeps an
            // escaped quote from being taken for the end of the string.
            const char* next = jsonstring::readEscape(m_at + 1, m_end, nullptr);
            if (!next)
                return false;
            m_at = next;
        } else if (c < 0x20) {
            // JSON allows control characters in a string only as escapes.
            return false;
        } else if (c < 0x80) {
            ++m_at;
        } else {
            const int length = jsonstring::utf8Length(
                reinterpret_cast<const unsigned char*>(m_at), reinterpret_cast<const unsigned char*>(m_end));
            // Malformed UTF-8 ends the scan, so `decoded` never meets it.
            if (length == 0)
                return false;
            m_at += length;
        }
    }
    return false;
}

// Follows the JSON grammar by hand, as from_chars is laxer: it would take "1." or "012". `value`
// is null when the number is merely passed over.
bool TimelineScanner::number(std::optional<double>* value)
{
    const char* start = m_at;
    const auto digits = [this] {
        const char* from = m_at;
        while (m_at < m_end && isDigit(*m_at))
            ++m_at;
        return m_at > from;
    };
    if (m_at < m_end && *m_at == '-')
        ++m_at;
    // Nothing may follow a leading zero but a fraction or an exponent: of "012" just the 0 is
    // taken, and the caller then fails on the 1 where it needs a comma or a closing bracket.
    if (m_at < m_end && *m_at == '0')
        ++m_at;
    else if (!digits())
        return false;
    if (m_at < m_end && *m_at == '.') {
        ++m_at;
        if (!digits())
            return false;
    }
    bool exponent = false;
    if (m_at < m_end && (*m_at == 'e' || *m_at == 'E')) {
        ++m_at;
        if (m_at < m_end && (*m_at == '+' || *m_at == '-'))
            ++m_at;
        if (!digits())
            return false;
        exponent = true;
    }
    // Only an exponent or a long run of digits can leave a double's range, which the parser refuses.
    if (!value && !exponent && m_at - start <= 300)
        return true;
    double read = 0;
    const auto [end, error] = std::from_chars(start, m_at, read);
    // "1e400" fails here as out of range, and "1e-310" as subnormal.
    if (error != std::errc() || end != m_at || std::fpclassify(read) == FP_SUBNORMAL)
        return false;
    // The parser keeps an integral number as an integer, so there is no negative zero. A time beyond what the
    // ruler shows is no time, as in the parsed document's reading.
    if (value && std::abs(read) <= TimelineJsonFile::maximumTime)
        *value = read == 0 ? 0.0 : read;
    return true;
}

// Looks at no character after the word: "trueish" passes here and fails in the caller, which finds
// an "i" where a comma or a closing bracket must stand.
bool TimelineScanner::literal()
{
    for (const std::string_view word :
        { std::string_view("true"), std::string_view("false"), std::string_view("null") }) {
        if (std::size_t(m_end - m_at) >= word.size() && std::memcmp(m_at, word.data(), word.size()) == 0) {
            m_at += word.size();
            return true;
        }
    }
    return false;
}

// Checks the grammar of a value that is not kept. `depth` is the number of containers around the
// value: 1 for a top-level member's value, 3 for a row's member, 5 for a highlight's. The limit
// bounds the recursion, so deeply nested text cannot exhaust the stack.
bool TimelineScanner::skip(int depth)
{
    switch (peek()) {
    case '{':
        return depth < maximumDepth && object([&](const ScannedText&) { return skip(depth + 1); });
    case '[':
        return depth < maximumDepth && array([&] { return skip(depth + 1); });
    case '"': {
        ScannedText text;
        return string(text);
    }
    case 't':
    case 'f':
    case 'n':
        return literal();
    default:
        // Whatever begins no other value ends up here, the end of the text included, and fails for
        // lack of a digit.
        return number(nullptr);
    }
}

// `member` must consume exactly the value, leaving the cursor behind it. It runs with the key
// already read and the colon taken; its false ends the scan.
template <typename Member> bool TimelineScanner::object(Member member)
{
    if (!take('{'))
        return false;
    if (take('}'))
        return true;
    while (true) {
        ScannedText key;
        // After a comma another key has to come, so a trailing comma as in {"a":1,} fails here on
        // the brace.
        if (peek() != '"' || !string(key) || !take(':') || !member(key))
            return false;
        if (!take(','))
            return take('}');
    }
}

// `element` must consume one whole value. It is not called for an empty list, and after a trailing
// comma it meets the closing bracket, which no value starts with.
template <typename Element> bool TimelineScanner::array(Element element)
{
    if (!take('['))
        return false;
    if (take(']'))
        return true;
    while (true) {
        if (!element())
            return false;
        if (!take(','))
            return take(']');
    }
}

// A repeated member ends the scan, leaving the choice between the two values to the parser. A
// value that is no string is passed over and `text` stays empty, as if the member were missing.
bool TimelineScanner::textValue(std::optional<ScannedText>& text, bool& seen, int depth)
{
    if (std::exchange(seen, true))
        return false;
    if (peek() != '"')
        return skip(depth);
    ScannedText read;
    if (!string(read))
        return false;
    text = read;
    return true;
}

bool TimelineScanner::numberValue(std::optional<double>& value, bool& seen, int depth)
{
    if (std::exchange(seen, true))
        return false;
    return startsNumber(peek()) ? number(&value) : skip(depth);
}

// Gives nothing as soon as any step fails; what was noted in the model by then is incomplete and
// must be dropped with it.
std::optional<TimelineJsonScan> TimelineScanner::document()
{
    TimelineJsonScan scan;
    bool rowsSeen = false;
    bool markersSeen = false;
    const bool read = object([&](const ScannedText& key) {
        if (key.escaped)
            return false;
        if (key.raw == "rows") {
            if (std::exchange(rowsSeen, true))
                return false;
            if (peek() == '[')
                return rows(scan.rows);
            if (m_model)
                m_model->rowsUnreadable = true;
            return skip(1);
        }
        if (key.raw == "globalMarkers") {
            if (std::exchange(markersSeen, true))
                return false;
            return peek() == '[' ? markers(scan.markers) : skip(1);
        }
        if (!m_model)
            return skip(1);
        // The key with its quotes.
        const char* keyFrom = key.raw.data() - 1;
        // The raw key lacks both quotes: for "info" it has 4 bytes, and the range starts one byte
        // earlier and spans 6.
        const TimelineJsonText::Range keyRange { qsizetype(keyFrom - m_begin), qsizetype(key.raw.size() + 2) };
        // Passes the white space first, so that the range starts on the value's own first byte.
        peek();
        const char* valueFrom = m_at;
        if (!skip(1))
            return false;
        m_model->members.emplace_back(keyRange, rangeFrom(valueFrom));
        return true;
    });
    if (!read)
        return std::nullopt;
    space();
    // Anything but white space after the top-level object makes the text no single JSON document.
    if (m_at != m_end)
        return std::nullopt;
    // The writer always writes the list: a file without it lost it.
    if (!rowsSeen && m_model)
        m_model->rowsUnreadable = true;
    return scan;
}

bool TimelineScanner::rows(std::vector<ScannedRow>& named)
{
    qsizetype count = 0;
    bool allObjects = true;
    // Maps a cleaned name to its index in `named`; an index stays right when the vector grows and
    // moves its rows.
    QHash<QString, std::size_t> byName;
    const bool read = array([&] {
        if (++count > TimelineJsonFile::maximumRowCount)
            return false;
        // The scan goes on after a wrong entry, as the rest must still be checked and counted.
        if (peek() != '{') {
            allObjects = false;
            return skip(2);
        }
        return row(named, byName);
    });
    // A list with anything but rows in it holds no rows at all, but its rows count all the same.
    if (read && !allObjects) {
        // For a list of one good row and the number 5 this leaves no rows, 2 row entries and 0
        // taken, so both are reported as lost.
        named.clear();
        m_eventsLeftOut = 0;
        if (m_model) {
            m_model->annotated.clear();
            m_model->rowsTaken = 0;
        }
    }
    if (m_model) {
        m_model->rowEntries = static_cast<std::size_t>(count);
        // Counts highlight entries of dropped rows and lists too; the model takes the highlights
        // it built from this number to get those lost.
        m_model->highlightEntries = static_cast<std::size_t>(m_highlights);
        m_model->eventsLeftOut = m_eventsLeftOut;
    }
    return read;
}

// Collects the row in locals first, because its name may come after its highlights and decides
// whether, and into which row, they go. Rows whose cleaned names are equal become one, with the
// colour of the first.
bool TimelineScanner::row(std::vector<ScannedRow>& named, QHash<QString, std::size_t>& byName)
{
    std::optional<ScannedText> name;
    std::optional<ScannedText> color;
    bool nameSeen = false;
    bool colorSeen = false;
    bool highlightsSeen = false;
    bool partRead = false;
    std::vector<ScannedHighlight> part;
    std::vector<ScannedEvent> events;
    AnnotatedList annotated;
    const std::size_t leftOutBefore = m_eventsLeftOut;
    const bool read = object([&](const ScannedText& key) {
        if (key.escaped)
            return false;
        if (key.raw == "name")
            return textValue(name, nameSeen, 3);
        if (key.raw == "color")
            return textValue(color, colorSeen, 3);
        if (key.raw == "highlights") {
            if (std::exchange(highlightsSeen, true))
                return false;
            if (peek() != '[')
                return skip(3);
            partRead = true;
            // The flag goes in as `allObjects`, so a list holding anything but objects turns it
            // false again: the row is then kept, but without highlights from this list.
            return highlights(part, events, annotated, partRead);
        }
        return skip(3);
    });
    if (!read)
        return false;
    // A row not taken loses its highlights, not events of its own.
    if (!name || !color) {
        // The events of this row were counted while its highlights were read, before it was known
        // that the row would be dropped, so the count goes back to where it stood.
        m_eventsLeftOut = leftOutBefore;
        return true;
    }
    const QString cleaned = TimelineJsonFields::cleanedName(decoded(*name));
    if (cleaned.isEmpty()) {
        m_eventsLeftOut = leftOutBefore;
        return true;
    }
    if (m_model)
        ++m_model->rowsTaken;
    auto found = byName.find(cleaned);
    if (found == byName.end()) {
        found = byName.insert(cleaned, named.size());
        // A colour that fromHex cannot read becomes a mid grey rather than costing the row.
        named.push_back({ cleaned, fromHex(decoded(*color)).value_or(fromRGB(0.6, 0.6, 0.6)), {}, {} });
        // Adds a list for each new row, so that `annotated` and `named` keep the same indices; the
        // model looks up both with one row index.
        if (m_model)
            m_model->annotated.emplace_back();
    }
    if (!partRead)
        return true;
    ScannedRow& target = named[*found];
    if (m_model) {
        AnnotatedList& list = m_model->annotated[*found];
        for (TimelineJsonText::Annotated& each : annotated) {
            // Places were counted within this part alone. If the row already holds 3 highlights,
            // place 0 becomes 3. This has to happen before the part is appended below, which
            // changes the size.
            each.highlight += target.highlights.size();
            list.push_back(each);
        }
    }
    if (target.highlights.empty() && target.events.empty()) {
        target.highlights = std::move(part);
        target.events = std::move(events);
        return true;
    }
    // Event ranges move the same way: with 5 events in the row already, a highlight's range 0 to 2
    // becomes 5 to 7.
    const std::size_t offset = target.events.size();
    for (ScannedHighlight& highlight : part) {
        highlight.firstEvent += offset;
        highlight.endEvent += offset;
        target.highlights.push_back(std::move(highlight));
    }
    std::move(events.begin(), events.end(), std::back_inserter(target.events));
    return true;
}

bool TimelineScanner::highlights(
    std::vector<ScannedHighlight>& part, std::vector<ScannedEvent>& events, AnnotatedList& annotated, bool& allObjects)
{
    qsizetype count = 0;
    const std::size_t leftOutBefore = m_eventsLeftOut;
    const bool read = array([&] {
        // The first limit is for this list, the second for the whole file. Going beyond either
        // ends the scan.
        if (++count > TimelineJsonFile::maximumHighlightsPerRow
            || ++m_highlights > TimelineJsonFile::maximumHighlightCount)
            return false;
        if (peek() != '{') {
            allObjects = false;
            return skip(4);
        }
        return highlight(part, events, annotated);
    });
    // One entry that is no object voids the whole list. `m_highlights` keeps its count, so these
    // entries are reported as lost highlights and their events are not counted a second time.
    if (read && !allObjects) {
        part.clear();
        events.clear();
        annotated.clear();
        m_eventsLeftOut = leftOutBefore;
    }
    return read;
}

// Reads one highlight object, at whose opening brace the cursor stands. Its events go to the end
// of the row's shared list, and the highlight keeps the range of them, the end not included.
bool TimelineScanner::highlight(
    std::vector<ScannedHighlight>& part, std::vector<ScannedEvent>& events, AnnotatedList& annotated)
{
    const char* objectFrom = m_at;
    const std::size_t first = events.size();
    const std::size_t leftOutBefore = m_eventsLeftOut;
    // A member the model reads beyond times, comment and events: the highlight's object is parsed for it.
    bool annotations = false;
    std::optional<double> start;
    std::optional<double> end;
    std::optional<ScannedText> comment;
    bool startSeen = false;
    bool endSeen = false;
    bool commentSeen = false;
    bool eventsSeen = false;
    bool inAngleSeen = false;
    bool singleSeen = false;
    bool inAngleIsMap = false;
    ScannedDrawings inAngle;
    ScannedDrawings single;
    const bool read = object([&](const ScannedText& key) {
        if (key.escaped)
            return false;
        if (key.raw == "start")
            return numberValue(start, startSeen, 5);
        if (key.raw == "end")
            return numberValue(end, endSeen, 5);
        if (key.raw == "comment")
            return textValue(comment, commentSeen, 5);
        if (key.raw == "events") {
            if (std::exchange(eventsSeen, true))
                return false;
            if (peek() == '[')
                return eventList(events);
            // An "events" member that is no list counts as one lost event.
            ++m_eventsLeftOut;
            return skip(5);
        }
        if (key.raw == "animatedDrawingInAngle") {
            if (std::exchange(inAngleSeen, true))
                return false;
            // Drawings are merely counted here; the model reads them from the object's text. A
            // value that is no map leaves the single drawing to be counted.
            inAngleIsMap = peek() == '{';
            annotations = true;
            return inAngleIsMap ? drawingMap(inAngle) : skip(5);
        }
        if (key.raw == "animatedDrawing") {
            if (std::exchange(singleSeen, true))
                return false;
            annotations = true;
            return peek() == '[' ? drawing(single) : skip(5);
        }
        if (key.raw == "angleLayout" || key.raw == "stillFramesInAngle" || key.raw == "stillFrames")
            annotations = true;
        return skip(5);
    });
    if (!read)
        return false;
    // The older single drawing, which the writer repeats beside the map, counts only without the map.
    const ScannedDrawings& counted = inAngleIsMap ? inAngle : single;
    // Checked before the missing times below, so the drawings of a highlight that is then dropped
    // still use up the file's totals.
    if (counted.objects > TimelineJsonFile::maximumDrawingObjectsPerHighlight
        || (m_drawingObjects += counted.objects) > TimelineJsonFile::maximumDrawingObjectCount
        || (m_keyframes += counted.keyframes) > TimelineJsonFile::maximumKeyframeCount)
        return false;
    if (!start || !end) {
        // Without both times there is no highlight: the events it added at the end are taken off
        // again, and it counts as a lost highlight rather than as lost events.
        events.erase(events.begin() + qsizetype(first), events.end());
        m_eventsLeftOut = leftOutBefore;
        return true;
    }
    // Uses the size before the push below as the highlight's place, so the order of the two
    // matters.
    if (m_model && annotations)
        annotated.push_back({ part.size(), rangeFrom(objectFrom) });
    // Times stored the wrong way round are swapped: start 12 and end 7 give 7 to 12.
    part.push_back({ std::min(*start, *end), std::max(*start, *end),
        comment ? std::optional<QString>(decoded(*comment)) : std::nullopt, first, events.size() });
    return true;
}

bool TimelineScanner::eventList(std::vector<ScannedEvent>& events)
{
    const std::size_t first = events.size();
    qsizetype count = 0;
    bool allObjects = true;
    const bool read = array([&] {
        if (++count > TimelineJsonFile::maximumEventsPerHighlight || ++m_events > TimelineJsonFile::maximumEventCount)
            return false;
        if (peek() != '{') {
            allObjects = false;
            return skip(6);
        }
        return event(events);
    });
    // A list with anything but events in it holds no events at all.
    if (read && !allObjects)
        events.erase(events.begin() + qsizetype(first), events.end());
    // Of 4 entries with one lacking a name, 3 are read and 1 is left out; if one of the 4 is a
    // number, none is read and 4 are left out.
    if (read)
        m_eventsLeftOut += static_cast<std::size_t>(count) - (events.size() - first);
    return read;
}

bool TimelineScanner::nameAndTime(std::optional<ScannedText>& name, std::optional<double>& time, int depth)
{
    bool nameSeen = false;
    bool timeSeen = false;
    return object([&](const ScannedText& key) {
        if (key.escaped)
            return false;
        if (key.raw == "name")
            return textValue(name, nameSeen, depth);
        if (key.raw == "time")
            return numberValue(time, timeSeen, depth);
        return skip(depth);
    });
}

// An event without a text name adds nothing but still answers true, so the scan goes on and
// `eventList` finds it missing from its count.
bool TimelineScanner::event(std::vector<ScannedEvent>& events)
{
    std::optional<ScannedText> name;
    std::optional<double> time;
    if (!nameAndTime(name, time, 7))
        return false;
    // A time that is no number leaves the event untimed.
    if (name)
        events.push_back({ eventName(*name), time });
    return true;
}

// Decodes and cleans a repeated name once and hands out the kept string afterwards, whose
// characters QString shares between copies. Names with escapes skip the store, and once it is full
// new names are decoded each time.
QString TimelineScanner::eventName(const ScannedText& text)
{
    if (text.escaped)
        return TimelineJsonFields::cleanedName(decoded(text));
    const auto found = m_names.find(text.raw);
    if (found != m_names.end())
        return found->second;
    QString name = TimelineJsonFields::cleanedName(decoded(text));
    if (m_names.size() < maximumKeptNames)
        m_names.emplace(text.raw, name);
    return name;
}

bool TimelineScanner::drawingMap(ScannedDrawings& drawings)
{
    // A repeated angle would count twice here but once in the parsed document.
    std::vector<std::string_view> angles;
    return object([&](const ScannedText& key) {
        // The cap on angles keeps the linear search short. A map with more of them is left to the
        // parser, not refused as a document.
        if (key.escaped || angles.size() >= 64 || std::find(angles.begin(), angles.end(), key.raw) != angles.end())
            return false;
        angles.push_back(key.raw);
        return peek() == '[' ? drawing(drawings) : skip(6);
    });
}

// Counts the elements of one list as drawing objects and the elements of each inner list as
// keyframes. `drawings` carries on from angle to angle, so the limit per highlight holds for all
// angles of a map together.
bool TimelineScanner::drawing(ScannedDrawings& drawings)
{
    return array([&] {
        if (++drawings.objects > TimelineJsonFile::maximumDrawingObjectsPerHighlight)
            return false;
        // An element that is no list still counts as an object, with no keyframes.
        if (peek() != '[')
            return skip(7);
        qsizetype frames = 0;
        if (!array([&] {
                ++frames;
                return skip(8);
            }))
            return false;
        drawings.keyframes += frames;
        return frames <= TimelineJsonFile::maximumKeyframesPerDrawingObject;
    });
}

bool TimelineScanner::markers(std::vector<std::pair<QString, double>>& list)
{
    qsizetype count = 0;
    bool allObjects = true;
    QSet<double> taken;
    const bool read = array([&] {
        if (++count > TimelineJsonFile::maximumGlobalMarkerCount)
            return false;
        if (peek() != '{') {
            allObjects = false;
            return skip(2);
        }
        std::optional<ScannedText> name;
        std::optional<double> time;
        const bool marker = nameAndTime(name, time, 3);
        // Of several markers at one time the first.
        if (marker && name && time && !taken.contains(*time)) {
            taken.insert(*time);
            list.emplace_back(decoded(*name), *time);
        }
        return marker;
    });
    if (read && !allObjects)
        list.clear();
    return read;
}

} // namespace

// The result holds decoded strings and numbers, no views, so it does not depend on `text`
// afterwards.
std::optional<TimelineJsonScan> TimelineJsonScan::read(const QByteArray& text)
{
    return TimelineScanner(text).document();
}

std::optional<TimelineJsonText> TimelineJsonText::read(const QByteArray& text)
{
    TimelineJsonText read;
    auto fields = TimelineScanner(text, &read).document();
    if (!fields)
        return std::nullopt;
    read.fields = std::move(*fields);
    // The ranges noted during the scan are offsets into this text, so the two have to stay
    // together.
    read.text = text;
    return read;
}

// Puts the noted members together as a small object of their own, so that the parser sees neither
// the rows nor the markers.
QJsonObject TimelineJsonText::otherMembers() const
{
    if (members.empty())
        return {};
    QByteArray object("{");
    for (const auto& [key, value] : members) {
        // Longer than the opening brace alone means that a member is already in it.
        if (object.size() > 1)
            object += ',';
        object += QByteArrayView(text.constData() + key.from, key.length);
        object += ':';
        object += QByteArrayView(text.constData() + value.from, value.length);
    }
    object += '}';
    // Text the scan took in whole: it parses.
    return QJsonDocument::fromJson(object).object();
}

// Fills the same structure from a parsed document, with times unshifted: each row's events in one
// list, and each highlight with its range in it.
TimelineJsonScan TimelineJsonScan::fromDocument(const QJsonObject& document)
{
    TimelineJsonScan scan;
    scan.markers = TimelineJsonFields::markers(document, 0);
    for (const auto& named : TimelineJsonFields::namedRows(document)) {
        ScannedRow row { named.name, named.color, {}, {} };
        TimelineJsonFields::forEachHighlight(named, 0, [&](TimelineJsonFields::HighlightFields&& fields) {
            const std::size_t first = row.events.size();
            TimelineJsonFields::anyEvent(fields.object, 0, [&](ScannedEvent&& event) {
                row.events.push_back(std::move(event));
                return false;
            });
            row.highlights.push_back(
                { fields.start, fields.end, TimelineJsonFields::comment(fields.object), first, row.events.size() });
        });
        scan.rows.push_back(std::move(row));
    }
    return scan;
}
