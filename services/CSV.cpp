#include "services/CSV.h"

#include "platform/AlertStyle.h"
#include "platform/AtomicFile.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "services/Functions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <charconv>
#include <cmath>
#include <vector>

QString csvErrorDescription(CSVError error)
{
    switch (error) {
    case CSVError::UnableToRead:
        break;
    }
    return localized("The CSV file was unreadable by the system.", "CSV read error");
}

namespace {

const QString csvDoubleQuote = QStringLiteral("\"");

qsizetype csvPieces(QStringView text, const QString& separator)
{
    return separator.isEmpty() ? 0 : text.count(separator) + 1;
}

// How often each candidate occurs in the record from `start` on, outside double-quoted fields (a doubled quote
// inside one leaves it open); none when a quote never closes.
std::optional<std::vector<qsizetype>> csvCountsOutsideQuotes(
    QStringView text, qsizetype start, const QStringList& candidates, const QString& endLine)
{
    std::vector<qsizetype> counts(candidates.size(), 0);
    bool quoted = false;
    for (qsizetype i = start; i < text.size();) {
        const QStringView rest = text.mid(i);
        if (rest.front() == u'"') {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted && rest.startsWith(endLine))
            return counts;
        qsizetype step = 1;
        if (!quoted) {
            for (qsizetype index = 0; index < candidates.size(); ++index) {
                if (!candidates[index].isEmpty() && rest.startsWith(candidates[index])) {
                    ++counts[std::size_t(index)];
                    step = candidates[index].size();
                    break;
                }
            }
        }
        i += step;
    }
    if (quoted)
        return std::nullopt;
    return counts;
}

// A line the reader skips: empty or one space, carriage returns aside.
bool csvIsBlank(QStringView line)
{
    qsizetype kept = 0;
    for (QChar c : line) {
        if (c == u'\r')
            continue;
        if (c != u' ' || ++kept > 1)
            return false;
    }
    return true;
}

QString csvWithoutCarriageReturns(QStringView text)
{
    if (!text.contains(u'\r'))
        return text.toString();
    QString stripped = text.toString();
    stripped.remove(u'\r');
    return stripped;
}

bool csvIsPlainNumber(const QString& text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) && text.trimmed() == text;
}

// Whether a spreadsheet would run the text as a formula: its first character after any apostrophes is "=", "+",
// "-", "@", a tab or a carriage return, and it is no plain number. The apostrophes count, so that a text of its own
// beginning with one is guarded too and the reader can tell the guard from the text.
bool csvNeedsFormulaGuard(const QString& text)
{
    qsizetype first = 0;
    while (first < text.size() && text[first] == u'\'')
        ++first;
    if (first == text.size())
        return false;
    const QChar character = text[first];
    if (character != u'=' && character != u'+' && character != u'-' && character != u'@' && character != u'\t'
        && character != u'\r')
        return false;
    return !csvIsPlainNumber(text);
}

// A field as written before the writer's guard: without the apostrophe it put in front.
void csvRemoveFormulaGuard(QVariant& field)
{
    const QString text = field.toString();
    if (text.startsWith(u'\'') && csvNeedsFormulaGuard(text.mid(1)))
        field = text.mid(1);
}

// The delimiter of the header line (see the class).
QString csvHeaderDelimiter(QStringView text, const QStringList& candidates, const QString& endLine)
{
    const QString fallback = candidates.value(0, QStringLiteral(","));
    // The first line that holds anything: a blank line 0 leaves the file without headers, and its data decides.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = endLine.isEmpty() ? -1 : text.indexOf(endLine, start);
        const QStringView line = text.mid(start, end < 0 ? text.size() - start : end - start);
        if (!csvIsBlank(line))
            break;
        if (end < 0)
            return fallback;
        start = end + endLine.size();
    }
    auto counts = csvCountsOutsideQuotes(text, start, candidates, endLine);
    if (!counts) {
        // A quote that never closes: the line as it stands.
        const qsizetype end = endLine.isEmpty() ? -1 : text.indexOf(endLine, start);
        const QStringView line = text.mid(start, end < 0 ? text.size() - start : end - start);
        counts.emplace();
        for (const QString& candidate : candidates)
            counts->push_back(candidate.isEmpty() ? 0 : line.count(candidate));
    }
    // Strictly more, so the earlier candidate keeps a tie.
    QString chosen = fallback;
    qsizetype most = 0;
    for (qsizetype index = 0; index < candidates.size(); ++index) {
        if ((*counts)[std::size_t(index)] > most) {
            most = (*counts)[std::size_t(index)];
            chosen = candidates[index];
        }
    }
    return chosen;
}

// The reading of one text: records from line to line, with the header line kept apart.
class CSVReader {
public:
    CSVReader(CSV& csv, QStringView text)
        : m_csv(csv)
        , m_text(text)
    {
    }

    // False when the text holds more fields than a table may.
    bool run()
    {
        qsizetype position = 0;
        qsizetype lineIndex = 0;
        const QString& endLine = m_csv.endLine;
        while (position <= m_text.size()) {
            qsizetype lineEnd = m_text.indexOf(endLine, position);
            if (lineEnd < 0)
                lineEnd = m_text.size();
            const QStringView line = m_text.mid(position, lineEnd - position);
            qsizetype next = lineEnd + endLine.size();
            qsizetype lines = 1;
            QVariantList fields;
            if (csvIsBlank(line)) {
                // Skipped, but its index is used up.
            } else if ((m_csv.encapsulater.isEmpty() || !line.contains(m_csv.encapsulater))
                && !line.contains(csvDoubleQuote)) {
                fields = split(csvWithoutCarriageReturns(line));
            } else if (!readEnclosed(position, fields, next, lines)) {
                // An enclosure that never closes: the line on its own, every encapsulater dropped.
                QString plain = csvWithoutCarriageReturns(line);
                if (!m_csv.encapsulater.isEmpty())
                    plain.remove(m_csv.encapsulater);
                fields = split(plain);
                next = lineEnd + endLine.size();
                lines = 1;
                m_csv.unclosedLines << lineIndex + 1;
            }
            if (!fields.isEmpty()) {
                for (QVariant& field : fields)
                    csvRemoveFormulaGuard(field);
                m_fields += fields.size();
                if (m_fields > CSV::maximumFields)
                    return false;
                if (lineIndex == 0) {
                    for (const QVariant& field : fields)
                        m_csv.headers << field.toString();
                } else {
                    m_csv.data << std::move(fields);
                    m_csv.dataLines << lineIndex + 1;
                }
            }
            lineIndex += lines;
            position = next;
        }
        return true;
    }

private:
    QVariantList split(QStringView line) const
    {
        QVariantList fields;
        const QString& delimiter = m_csv.delimiter;
        if (delimiter.isEmpty()) {
            fields << line.toString();
            return fields;
        }
        qsizetype start = 0;
        while (true) {
            const qsizetype found = line.indexOf(delimiter, start);
            if (found < 0)
                break;
            fields << line.mid(start, found - start).toString();
            start = found + delimiter.size();
        }
        fields << line.mid(start).toString();
        return fields;
    }

    // The enclosing string a field beginning at `rest` opens: the encapsulater, or a double quote whatever the
    // encapsulater (other writers enclose only the fields that need it, too few for the counts); none else.
    const QString* openedEnclosure(QStringView rest) const
    {
        const QString& encapsulater = m_csv.encapsulater;
        if (!encapsulater.isEmpty() && rest.startsWith(encapsulater))
            return &encapsulater;
        if (rest.startsWith(csvDoubleQuote))
            return &csvDoubleQuote;
        return nullptr;
    }

    // The record that begins at `position` and holds an encapsulater or a double quote; false when an enclosure
    // runs to the end of the text. `next` becomes the position after the record, `lines` the number of lines it
    // spans.
    bool readEnclosed(qsizetype position, QVariantList& fields, qsizetype& next, qsizetype& lines) const
    {
        const QString& encapsulater = m_csv.encapsulater;
        const QString& delimiter = m_csv.delimiter;
        const QString& endLine = m_csv.endLine;
        QString field;
        bool atFieldStart = true;
        qsizetype i = position;
        lines = 1;
        const qsizetype size = m_text.size();
        while (i < size) {
            const QStringView rest = m_text.mid(i);
            const QString* opened = atFieldStart ? openedEnclosure(rest) : nullptr;
            if (opened) {
                const QString& enclose = *opened;
                i += enclose.size();
                while (true) {
                    const qsizetype close = m_text.indexOf(enclose, i);
                    if (close < 0)
                        return false;
                    const QStringView inside = m_text.mid(i, close - i);
                    lines += inside.count(endLine);
                    field += csvWithoutCarriageReturns(inside);
                    i = close + enclose.size();
                    if (!m_text.mid(i).startsWith(enclose))
                        break;
                    field += enclose;
                    i += enclose.size();
                }
                atFieldStart = false;
            } else if (!delimiter.isEmpty() && rest.startsWith(delimiter)) {
                fields << field;
                field.clear();
                i += delimiter.size();
                atFieldStart = true;
            } else if (rest.startsWith(endLine)) {
                break;
            } else if (!encapsulater.isEmpty() && rest.startsWith(encapsulater)) {
                i += encapsulater.size();
                atFieldStart = false;
            } else {
                if (m_text[i] != u'\r')
                    field += m_text[i];
                ++i;
                atFieldStart = false;
            }
        }
        fields << field;
        next = i + endLine.size();
        return true;
    }

    CSV& m_csv;
    QStringView m_text;
    qsizetype m_fields = 0;
};

} // namespace

CSV::CSV(QStringList headers, QList<QVariantList> data)
    : headers(std::move(headers))
    , data(std::move(data))
{
}

std::optional<QString> CSV::decode(const QByteArray& bytes)
{
    const auto startsWith = [&bytes](std::initializer_list<unsigned char> marks) {
        if (bytes.size() < static_cast<qsizetype>(marks.size()))
            return false;
        qsizetype i = 0;
        for (unsigned char mark : marks) {
            if (static_cast<unsigned char>(bytes[i++]) != mark)
                return false;
        }
        return true;
    };
    std::optional<QStringConverter::Encoding> marked;
    if (startsWith({ 0x00, 0x00, 0xFE, 0xFF }))
        marked = QStringConverter::Utf32BE;
    else if (startsWith({ 0xFF, 0xFE, 0x00, 0x00 }))
        marked = QStringConverter::Utf32LE;
    else if (startsWith({ 0xFE, 0xFF }))
        marked = QStringConverter::Utf16BE;
    else if (startsWith({ 0xFF, 0xFE }))
        marked = QStringConverter::Utf16LE;
    // Stateless: a sequence cut off at the end is an error, not kept for more bytes.
    QStringDecoder decoder(marked.value_or(QStringConverter::Utf8), QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        // Without a mark, text that is not UTF-8 is taken as Latin-1, unless it holds bytes no text file has.
        if (marked || bytes.contains('\0'))
            return std::nullopt;
        text = QString::fromLatin1(bytes);
    }
    // UTF-16 and UTF-32 decoding lets lone surrogates through.
    if (text.contains(QChar(u'\0')) || !QStringView(text).isValidUtf16())
        return std::nullopt;
    return text;
}

CSV CSV::fromText(const QString& text, const Dialect& dialect)
{
    CSV csv;
    if (text.count(csv.endLine) >= maximumLines + 1) {
        csv.error = CSVError::UnableToRead;
        return csv;
    }
    csv.delimiter = csvHeaderDelimiter(text, csv.possibleDelimiters, csv.endLine);
    // The encapsulater is told by how often it splits the whole text beside the delimiter.
    const qsizetype delimiterPieces = csvPieces(text, csv.delimiter);
    qsizetype quotePieces = 0;
    QString encapsulater;
    for (const QString& candidate : csv.possibleEncapsulaters) {
        const qsizetype count = csvPieces(text, candidate);
        if (count > 2 * delimiterPieces && count > quotePieces) {
            quotePieces = count;
            encapsulater = candidate;
        }
    }
    csv.encapsulater = encapsulater;
    if (dialect.delimiter)
        csv.delimiter = *dialect.delimiter;
    if (dialect.encapsulater)
        csv.encapsulater = *dialect.encapsulater;
    if (!CSVReader(csv, text).run()) {
        const CSV empty;
        csv.headers = empty.headers;
        csv.data = empty.data;
        csv.delimiter = empty.delimiter;
        csv.encapsulater = empty.encapsulater;
        csv.dataLines.clear();
        csv.unclosedLines.clear();
        csv.error = CSVError::UnableToRead;
    }
    return csv;
}

CSV CSV::fromBytes(const QByteArray& bytes, const Dialect& dialect)
{
    if (bytes.size() > maximumFileSize) {
        CSV csv;
        csv.error = CSVError::UnableToRead;
        return csv;
    }
    const auto text = decode(bytes);
    if (!text) {
        CSV csv;
        csv.error = CSVError::UnableToRead;
        return csv;
    }
    return fromText(*text, dialect);
}

CSV CSV::read(const QString& path)
{
    const auto bytes = RegularFile::read(path, maximumFileSize);
    if (!bytes) {
        CSV csv;
        csv.error = CSVError::UnableToRead;
        return csv;
    }
    return fromBytes(*bytes);
}

QString CSV::valueText(const QVariant& value)
{
    const auto shortest = [](auto number) {
        char buffer[64];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
        QString text = QString::fromLatin1(buffer, result.ptr - buffer);
        if (std::isfinite(number) && !text.contains(u'.') && !text.contains(u'e'))
            text += QStringLiteral(".0");
        return text;
    };
    switch (value.typeId()) {
    case QMetaType::Double:
        return shortest(value.toDouble());
    case QMetaType::Float:
        return shortest(value.toFloat());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QString CSV::text()
{
    if (headers.isEmpty()) {
        data.clear();
        return {};
    }
    const qsizetype width = headers.size();
    data.removeIf([width](const QVariantList& row) { return row.size() != width; });

    // A field that holds the delimiter, a quote or a line break is enclosed even without an encapsulater, and the
    // enclosing character is doubled inside, so that the columns stay where they are.
    const QString quote = encapsulater.isEmpty() ? QStringLiteral("\"") : encapsulater;
    const QString doubled = quote + quote;
    QString out;
    const auto append = [&](QString field, bool isText) {
        if (isText && guardsFormulas && csvNeedsFormulaGuard(field))
            field.prepend(u'\'');
        const bool enclose = !encapsulater.isEmpty() || (!delimiter.isEmpty() && field.contains(delimiter))
            || field.contains(quote) || field.contains(u'\n') || field.contains(u'\r')
            || (!endLine.isEmpty() && field.contains(endLine));
        if (!enclose) {
            out += field;
            return;
        }
        field.replace(quote, doubled);
        out += quote;
        out += field;
        out += quote;
    };
    const auto appendLine = [&](const auto& values, auto toField) {
        bool first = true;
        for (const auto& value : values) {
            if (!first)
                out += delimiter;
            first = false;
            toField(value);
        }
    };
    appendLine(headers, [&](const QString& header) { append(header, true); });
    for (const QVariantList& row : std::as_const(data)) {
        out += endLine;
        appendLine(row, [&](const QVariant& value) { append(valueText(value), value.typeId() == QMetaType::QString); });
    }
    return out;
}

bool CSV::write(const QString& path)
{
    if (headers.isEmpty()) {
        data.clear();
        return false;
    }
    const QByteArray bytes = text().toUtf8();
    const std::optional<QString> failure = AtomicFile::write(path, bytes);
    if (!failure)
        return true;
    // Which file and why, so that the analyst can choose another place.
    const QString reason = *failure;
    Functions::runModalAlert(localized("Error creating the CSV file.", "CSV write error") + QStringLiteral("\n\n")
            + QDir::toNativeSeparators(path) + QStringLiteral("\n") + reason,
        { localized("Ok", "default ok button") }, AlertStyle::critical);
    return false;
}
