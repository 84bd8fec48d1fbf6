/*
 * Drives a stream reader through a document and passes its elements and text to callbacks, with
 * limits on depth and entities, and offers the number, file and alert helpers used around such a
 * run. Failures come back as text or as empty optionals, so callers choose whether to show them.
 */
#include "imports/XMLReading.h"

#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/RegularFile.h"
#include "services/Functions.h"

#include <QFile>
#include <QLocale>
#include <QXmlStreamReader>

#include <cmath>

std::optional<QString> XMLReading::run(QXmlStreamReader& reader, int maximumDepth, const Callbacks& callbacks)
{
    // With namespaces processed, a prefix the document never declares would be an error.
    reader.setNamespaceProcessing(false);
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            // With a maximum of 256, the 257th nested element fails. Raising the error ends the
            // loop through atEnd(), and the element's callback is not called.
            if (++depth > maximumDepth) {
                reader.raiseError(QStringLiteral("elements nested deeper than %1").arg(maximumDepth));
                break;
            }
            callbacks.startElement(reader.name().toString());
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            callbacks.endElement(reader.name().toString());
            break;
        case QXmlStreamReader::Characters:
            if (!reader.isCDATA())
                callbacks.characters(reader.text().toString());
            break;
        case QXmlStreamReader::DTD:
            // Entities the file declares itself are never expanded.
            if (!reader.entityDeclarations().isEmpty())
                reader.raiseError(QStringLiteral("entity declarations are not read"));
            break;
        default:
            break;
        }
    }
    if (!reader.hasError())
        return std::nullopt;
    return QStringLiteral("line %1, column %2: %3")
        .arg(reader.lineNumber())
        .arg(reader.columnNumber())
        .arg(reader.errorString());
}

std::optional<double> XMLReading::strictNumber(const QString& text)
{
    // QLocale ignores white space around a number, so it has to be refused here. The empty check
    // comes first because front() and back() need a character.
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    QLocale posix = QLocale::c();
    // "1,500" is refused instead of being read as 1500.
    posix.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = posix.toDouble(text, &ok);
    // "inf" and "nan" convert without a failure, so they are refused separately.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<long long> XMLReading::strictInteger(const QString& text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return std::nullopt;
    QLocale posix = QLocale::c();
    posix.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // A fraction such as "12.5" or a value beyond the range of long long clears `ok`.
    const long long value = posix.toLongLong(text, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

XMLReading::FileBytes XMLReading::readFile(const QString& path, std::int64_t maximumBytes)
{
    FileBytes file;
    auto read = RegularFile::read(path, maximumBytes);
    // Failures other than size end quietly, with `opened` false and no error. An oversized file
    // counts as opened, so its error reaches the user.
    if (!read && read.error().kind != RegularFile::Failure::Kind::tooLarge)
        return file;
    file.opened = true;
    if (!read) {
        file.error = tooLargeMessage(maximumBytes);
        return file;
    }
    file.bytes = std::move(*read);
    return file;
}

void XMLReading::showParseFailure(const QString& fileName, const QString& reason)
{
    QString why = reason;
    // The message below adds its own full stop after the reason.
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    Functions::runModalAlert(localized("XML parsing failed. The timeline was not completely imported. Please check "
                                       "and fix your XML!",
                                 "XML timeline import error")
            + QLatin1Char(' ')
            + localized("“%@”: %@.", "the file of a failed XML timeline import and why", fileName, why),
        { localized("Ok", "default ok button") }, AlertStyle::informational);
}

QString XMLReading::tooLargeMessage(std::int64_t maximumBytes)
{
    return QStringLiteral("the file is larger than %1 bytes").arg(maximumBytes);
}
