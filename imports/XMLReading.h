#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QXmlStreamReader;

// What the XML readers of imported files share: the bounded run of the stream reader, strict numbers and the
// parse-failure alert. Main thread for the alert; the rest anywhere.
class XMLReading {
public:
    struct Callbacks {
        std::function<void(const QString& name)> startElement;
        // Element text; character-data sections are not delivered.
        std::function<void(const QString& text)> characters;
        std::function<void(const QString& name)> endElement;
    };
    // Reads to the end or to the first error and returns the error's text. Elements nested deeper than
    // `maximumDepth` and a document type declaring entities are errors.
    static std::optional<QString> run(QXmlStreamReader& reader, int maximumDepth, const Callbacks& callbacks);

    // The whole text as a finite number in the POSIX form ("." as separator, sign and exponent allowed), with no
    // white space around it; nothing otherwise.
    static std::optional<double> strictNumber(const QString& text);
    // The same for a decimal integer.
    static std::optional<long long> strictInteger(const QString& text);

    // A file's bytes, read whole when it is no larger than `maximumBytes`. `opened` is false when it cannot be
    // opened; a larger file is not read and gives an error.
    struct FileBytes {
        bool opened = false;
        QByteArray bytes;
        std::optional<QString> error;
    };
    static FileBytes readFile(const QString& path, std::int64_t maximumBytes);

    // "XML parsing failed. …" with the file's name and the reader's reason, with "Ok", modal.
    static void showParseFailure(const QString& fileName, const QString& reason);
    static QString tooLargeMessage(std::int64_t maximumBytes);
};
