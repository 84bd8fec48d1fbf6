#pragma once

#include "timeline/XMLTimelineRecords.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>

#include <cstdint>
#include <optional>
#include <utility>

// Reads one XML timeline file (instances with their labels, rows with their colours, global markers) into plain
// records for Timeline::importXML. It changes no model object.
//
// The file is outside input. It is decoded with the first of UTF-8, UTF-16 (either order) and UTF-32 whose text
// holds both "<file>" and "<ALL_INSTANCES>", cleaned (a fresh declaration, empty "<flag>" elements closed, bare
// ampersands escaped) and read with QXmlStreamReader, which fetches nothing from outside. Numeric character
// references and the five predefined entities read as their characters; any other reference ("&nbsp;") reaches the
// records as its literal characters. A file that cannot be decoded so is read as it is, and then a document type
// declaring entities is refused. A document whose root is not "file" is of another kind and gives no records. Files
// over maximumFileSize and documents nested deeper than maximumDepth are refused as parse failures. Element names
// count in lower case; only element text is read, and character-data sections are skipped.
class TimelineXMLParser {
public:
    static constexpr std::int64_t maximumFileSize = 256LL * 1024 * 1024;
    static constexpr int maximumDepth = 256;

    // The outcome of reading: the records (always all three lists) and, when the XML did not parse to its end,
    // the reason; the records completed before the error stay.
    struct Outcome {
        XMLTimelineResult result;
        std::optional<QString> error;
        // The root is not "file": three empty lists, no error.
        bool otherKind = false;
    };

    // Reads the file at once; a file that cannot be opened gives three empty lists and no error.
    explicit TimelineXMLParser(const QString& path);
    // The records; on a parse error the alert is shown first (modal, until it is dismissed).
    XMLTimelineResult parse();
    const Outcome& outcome() const { return m_outcome; }

    // The steps on bytes, without any alert (tests, the fuzz target).
    static Outcome read(const QByteArray& bytes);
    // The text and its encoding, when one of the encodings gives text holding both markers.
    static std::optional<std::pair<QString, QStringConverter::Encoding>> readText(const QByteArray& bytes);
    static QString cleanXMLText(const QString& text, std::optional<QStringConverter::Encoding> encoding);
    // The name of the encoding in an XML declaration ("utf-8", "utf-16le", ...).
    static std::optional<QString> encodingName(QStringConverter::Encoding encoding);

private:
    QString m_fileName;
    Outcome m_outcome;
};
