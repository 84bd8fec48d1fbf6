/*
 * Turns the bytes of a timeline document into rows, instances with labels, and global markers. The
 * constructor does the whole read: readText finds an encoding, cleanXMLText repairs the decoded
 * text, and XMLReading::run feeds start, text and end events to a TimelineXMLRecordReader, whose
 * lists read() then takes. The record reader holds at most one open record of each kind and files
 * it when its end tag comes. parse() reads nothing more; it shows a stored error and hands back
 * the stored records.
 */
#include "imports/TimelineXMLParser.h"

#include "imports/XMLReading.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "services/Functions.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

enum class TimelineXMLState { none, code, R, G, B, start, end, free_text, text, time, group };

// The element text of the open records, by the precedence of which records are open.
class TimelineXMLRecordReader {
public:
    // Opens a record or selects a field; names must come in lower case, as read() passes them. A
    // record tag seen while one of its kind is open starts that record afresh, and the unfinished
    // one is lost. An unknown name changes nothing, so its text still goes to the field selected
    // before.
    void startElement(const QString& name)
    {
        if (name == QLatin1String("row"))
            m_row = XMLRow {};
        else if (name == QLatin1String("instance"))
            m_instance = XMLInstance {};
        else if (name == QLatin1String("label"))
            m_label = XMLLabel {};
        else if (name == QLatin1String("global"))
            m_marker = XMLGlobalMarker {};
        else if (const auto state = stateOf(name)) {
            m_state = *state;
            // Numbers gather across text pieces; without the reset, a field of 10 followed by one
            // of 25 would read as 1025.
            m_number.clear();
        }
    }

    void characters(const QString& text)
    {
        if (m_state == TimelineXMLState::none)
            return;
        // Several records can be open at once and share field names, so the order of the branches
        // decides who gets the text: a row, then a global marker, then the instance if no label is
        // open, else its label. A label outside an instance gets nothing.
        if (m_row) {
            switch (m_state) {
            case TimelineXMLState::code:
                append(m_row->code, text);
                break;
            case TimelineXMLState::R:
                m_row->R = number<float>(text);
                break;
            case TimelineXMLState::G:
                m_row->G = number<float>(text);
                break;
            case TimelineXMLState::B:
                m_row->B = number<float>(text);
                break;
            default:
                break;
            }
        } else if (m_marker) {
            if (m_state == TimelineXMLState::text)
                append(m_marker->text, text);
            else if (m_state == TimelineXMLState::time)
                m_marker->time = number<double>(text);
        } else if (m_instance && !m_label) {
            switch (m_state) {
            case TimelineXMLState::code:
                append(m_instance->code, text);
                break;
            case TimelineXMLState::start:
                m_instance->start = number<double>(text);
                break;
            case TimelineXMLState::end:
                m_instance->end = number<double>(text);
                break;
            case TimelineXMLState::free_text:
                append(m_instance->free_text, text);
                break;
            default:
                break;
            }
        } else if (m_instance && m_label) {
            if (m_state == TimelineXMLState::group)
                append(m_label->group, text);
            else if (m_state == TimelineXMLState::text)
                append(m_label->text, text);
            else if (m_state == TimelineXMLState::time)
                m_label->time = number<double>(text);
        }
    }

    // Files the finished record and closes it. With nested tags of one kind, the inner end tag
    // files the record and the outer one finds none open.
    void endElement(const QString& name)
    {
        if (name == QLatin1String("row") && m_row) {
            m_result.rows->push_back(std::move(*m_row));
            m_row.reset();
        } else if (name == QLatin1String("global") && m_marker) {
            m_result.global->push_back(std::move(*m_marker));
            m_marker.reset();
        } else if (name == QLatin1String("label") && m_label) {
            if (m_instance)
                m_instance->labels.push_back(std::move(*m_label));
            m_label.reset();
        } else if (name == QLatin1String("instance") && m_instance) {
            m_result.highlights->push_back(std::move(*m_instance));
            m_instance.reset();
        }
        // Any end tag leaves the field, even that of an unknown element inside it:
        // "<code>a<i>x</i>c</code>" gives "ax", and "c" is dropped.
        m_state = TimelineXMLState::none;
    }

    // Moves the lists out, so it is called once, when the run is over. Records still open then are
    // not among them.
    XMLTimelineResult take() { return std::move(m_result); }

private:
    static std::optional<TimelineXMLState> stateOf(const QString& name)
    {
        static const std::pair<const char*, TimelineXMLState> names[] = { { "code", TimelineXMLState::code },
            { "r", TimelineXMLState::R }, { "g", TimelineXMLState::G }, { "b", TimelineXMLState::B },
            { "start", TimelineXMLState::start }, { "end", TimelineXMLState::end },
            { "free_text", TimelineXMLState::free_text }, { "text", TimelineXMLState::text },
            { "time", TimelineXMLState::time }, { "group", TimelineXMLState::group } };
        for (const auto& [text, state] : names) {
            if (name == QLatin1String(text))
                return state;
        }
        return std::nullopt;
    }

    // The reader may deliver one element's text in pieces, for instance around a comment. The
    // field stays unset until text arrives, so an empty element leaves no value.
    static void append(std::optional<QString>& field, const QString& text)
    {
        if (field)
            field->append(text);
        else
            field = text;
    }

    // The element's whole text so far, as a strict number.
    template <typename Number> std::optional<Number> number(const QString& text)
    {
        // The pieces "12" and ".5" give 12 and then 12.5, each result replacing the last. A later
        // piece can also undo a value: "12" and "x" end with nothing.
        m_number += text;
        const auto value = XMLReading::strictNumber(m_number);
        if (!value)
            return std::nullopt;
        return static_cast<Number>(*value);
    }

    // All three lists exist from the start, since endElement writes through them without a check.
    XMLTimelineResult m_result { std::vector<XMLRow> {}, std::vector<XMLInstance> {}, std::vector<XMLGlobalMarker> {} };
    std::optional<XMLRow> m_row;
    std::optional<XMLInstance> m_instance;
    std::optional<XMLLabel> m_label;
    std::optional<XMLGlobalMarker> m_marker;
    TimelineXMLState m_state = TimelineXMLState::none;
    QString m_number;
};

constexpr QStringConverter::Encoding timelineXMLEncodings[] = { QStringConverter::Utf8, QStringConverter::Utf16,
    QStringConverter::Utf16LE, QStringConverter::Utf16BE, QStringConverter::Utf32LE, QStringConverter::Utf32BE,
    QStringConverter::Utf32 };

// Whether the digits of a numeric character reference name a character XML allows.
bool allowedCharacter(QStringView digits, bool hex)
{
    // The conversion below would also take a sign or a "0x" prefix; this test refuses both.
    const auto isDigit = [hex](QChar ch) {
        const char16_t code = ch.unicode();
        return (code >= u'0' && code <= u'9')
            || (hex && ((code >= u'a' && code <= u'f') || (code >= u'A' && code <= u'F')));
    };
    // Eight digits cannot overflow 32 bits in either base: the largest are FFFFFFFF and 99999999.
    if (digits.isEmpty() || digits.size() > 8 || !std::all_of(digits.begin(), digits.end(), isDigit))
        return false;
    const uint code = digits.toUInt(nullptr, hex ? 16 : 10);
    // 65 passes as "A"; 0 and the surrogate D800 do not, and a reference to them would stop the
    // XML reader with an error.
    return code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
        || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
}

// Whether `text` at `at` (an ampersand) begins a reference the XML reader decodes without a document type: one of
// the five predefined entities or a numeric reference to an allowed character.
bool startsKnownReference(const QString& text, qsizetype at)
{
    const qsizetype end = text.indexOf(QLatin1Char(';'), at + 1);
    // The longest reference accepted, "&#x" with eight digits and ";", has its semicolon 11 places
    // after the ampersand. One much further on belongs to the ordinary text.
    if (end < 0 || end - at > 12)
        return false;
    const QStringView name = QStringView(text).mid(at + 1, end - at - 1);
    static const char* const predefined[] = { "amp", "lt", "gt", "quot", "apos" };
    for (const char* each : predefined) {
        if (name == QLatin1String(each))
            return true;
    }
    // Tested before the decimal form, which also begins with "#" and would refuse the "x".
    if (name.startsWith(QLatin1String("#x")))
        return allowedCharacter(name.mid(2), true);
    return name.startsWith(u'#') && allowedCharacter(name.mid(1), false);
}

// Every ampersand that begins no reference the reader decodes is escaped, so that it reads as itself; writers use
// numeric references for characters outside their encoding, and those read as the characters.
QString escapingBareAmpersands(const QString& text)
{
    // "A & B" becomes "A &amp; B" and "&nbsp;" becomes "&amp;nbsp;", while "&lt;" stays as it is.
    QString escaped;
    escaped.reserve(text.size());
    qsizetype from = 0;
    for (qsizetype at = text.indexOf(QLatin1Char('&')); at >= 0; at = text.indexOf(QLatin1Char('&'), at + 1)) {
        // Copies up to and including the ampersand, so that a missing "amp;" can follow it. The
        // search runs on the original text, so what is inserted is not scanned again.
        escaped.append(QStringView(text).mid(from, at + 1 - from));
        if (!startsKnownReference(text, at))
            escaped.append(QLatin1String("amp;"));
        from = at + 1;
    }
    escaped.append(QStringView(text).mid(from));
    return escaped;
}

} // namespace

TimelineXMLParser::TimelineXMLParser(const QString& path)
    : m_fileName(QFileInfo(path).fileName())
{
    // Set first because an unopened or oversized file never reaches read(), yet the result must
    // hold three lists.
    m_outcome.result
        = { std::vector<XMLRow> {}, std::vector<XMLInstance> {}, std::vector<XMLGlobalMarker> {} };
    const auto file = XMLReading::readFile(path, maximumFileSize);
    if (file.error)
        m_outcome.error = file.error;
    else if (file.opened)
        m_outcome = read(file.bytes);
}

XMLTimelineResult TimelineXMLParser::parse()
{
    if (m_outcome.error)
        XMLReading::showParseFailure(m_fileName, *m_outcome.error);
    return m_outcome.result;
}

TimelineXMLParser::Outcome TimelineXMLParser::read(const QByteArray& bytes)
{
    Outcome outcome;
    // Checked here too, since read() can be called on bytes that did not come through readFile().
    if (bytes.size() > maximumFileSize) {
        outcome.result = { std::vector<XMLRow> {}, std::vector<XMLInstance> {}, std::vector<XMLGlobalMarker> {} };
        outcome.error = XMLReading::tooLargeMessage(maximumFileSize);
        return outcome;
    }
    // When no encoding yields both markers, the raw bytes go to the XML reader, which works out
    // the encoding itself, and no cleaning takes place.
    const auto text = readText(bytes);
    // Read from the decoded text, the reader keeps to it whatever the new declaration names.
    QXmlStreamReader reader = text ? QXmlStreamReader(cleanXMLText(text->first, text->second)) : QXmlStreamReader(bytes);
    TimelineXMLRecordReader records;
    // The root names the kind: any other document (a provider's feed, say) is no timeline, whatever it parses to.
    std::optional<bool> timelineRoot;
    outcome.error = XMLReading::run(reader, maximumDepth,
        { [&](const QString& name) {
             const QString lowered = name.toLower();
             if (!timelineRoot)
                 timelineRoot = lowered == QLatin1String("file");
             if (*timelineRoot)
                 records.startElement(lowered);
         },
            [&](const QString& text) {
                if (timelineRoot.value_or(false))
                    records.characters(text);
            },
            [&](const QString& name) {
                if (timelineRoot.value_or(false))
                    records.endElement(name.toLower());
            } });
    outcome.result = records.take();
    // An unset root does not equal false, so a document that fails before its first element keeps
    // its error. One with another root loses even a real parse error, because it is not a broken
    // timeline.
    if (timelineRoot == false) {
        outcome.result = { std::vector<XMLRow> {}, std::vector<XMLInstance> {}, std::vector<XMLGlobalMarker> {} };
        outcome.otherKind = true;
        outcome.error.reset();
    }
    return outcome;
}

std::optional<std::pair<QString, QStringConverter::Encoding>> TimelineXMLParser::readText(const QByteArray& bytes)
{
    for (const auto encoding : timelineXMLEncodings) {
        QStringDecoder decoder(encoding);
        QString text = decoder.decode(bytes);
        if (decoder.hasError())
            continue;
        // Decoding without an error proves little: UTF-16 text in plain Latin letters can also be
        // valid UTF-8, with a zero character beside each letter. The markers are then not found
        // and the next encoding is tried.
        if (text.contains(QLatin1String("<file>")) && text.contains(QLatin1String("<ALL_INSTANCES>")))
            return std::make_pair(std::move(text), encoding);
    }
    return std::nullopt;
}

QString TimelineXMLParser::cleanXMLText(const QString& text, std::optional<QStringConverter::Encoding> encoding)
{
    QString cleaned = text;
    // Cuts from the start of the text to the first ">", taking the old declaration and whatever
    // stood before it. The new one has to be prepended after this cut, or it would be removed as
    // well.
    if (cleaned.contains(QLatin1String("<?xml"), Qt::CaseInsensitive)) {
        const qsizetype end = cleaned.indexOf(QLatin1Char('>'));
        cleaned.remove(0, end + 1);
    }
    const std::optional<QString> name = encoding ? encodingName(*encoding) : std::nullopt;
    const QString declaration = name ? QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>").arg(*name)
                                     : QStringLiteral("<?xml version=\"1.0\"?>");
    cleaned.prepend(declaration);
    cleaned.replace(QLatin1String("<flag> "), QLatin1String("<flag>"));
    cleaned.replace(QLatin1String("<flag>"), QLatin1String("<flag></flag>"));
    return escapingBareAmpersands(cleaned);
}

// Covers the encodings in timelineXMLEncodings; another one, such as Latin-1, gives nothing and so
// a declaration without an encoding.
std::optional<QString> TimelineXMLParser::encodingName(QStringConverter::Encoding encoding)
{
    switch (encoding) {
    case QStringConverter::Utf8:
        return QStringLiteral("utf-8");
    case QStringConverter::Utf16:
        return QStringLiteral("utf-16");
    case QStringConverter::Utf16LE:
        return QStringLiteral("utf-16le");
    case QStringConverter::Utf16BE:
        return QStringLiteral("utf-16be");
    case QStringConverter::Utf32LE:
        return QStringLiteral("utf-32le");
    case QStringConverter::Utf32BE:
        return QStringLiteral("utf-32be");
    case QStringConverter::Utf32:
        return QStringLiteral("utf-32");
    default:
        return std::nullopt;
    }
}
