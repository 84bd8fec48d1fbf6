#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Highlightscheme;
class HighlightschemeHost;

// The scheme file ("Qorlhighlightscheme"): one compact JSON object with "buttons" (records under their positions
// "0", "1", ...), "triggers", "variablesColor", "variablesCalculation" and "version". The older layout is the
// table of button records itself. A read-only copy is the same text enciphered by the document cipher under the
// key of the setting "HighlightschemeReadOnlyCipherKey".
//
// Writing reads the board inside one exclusive block of its lock. Loading turns the dictionary into plain records
// on a worker thread and applies them to the board on the main thread, where the newer-version question is asked
// too; the caller keeps the board to itself until the completion has run. Readers skip members of the wrong kind
// or out of range without reporting them.
class HighlightschemeFile {
public:
    // Bounds for files from outside: larger files are refused before they are parsed, boards with more button
    // records are refused before any placeholder is made.
    static constexpr qint64 maximumFileSize = 64ll * 1024 * 1024;
    static constexpr qsizetype maximumButtonCount = 10000;

    struct Contents {
        QJsonObject dictionary;
        // The file was enciphered.
        bool readOnly = false;
        // Entries of the button table that are no button record (no position in the name, no object, no place on
        // the board), by their names: loading leaves them out.
        QStringList skippedEntries;
    };

    // JSON text first; when that fails, the text deciphered with the read-only key. A button table with entries
    // of which none is a button record is refused like a file that is no scheme.
    static Expected<Contents> parse(const QByteArray& data);
    static Expected<Contents> readFile(const QString& path);

    static QJsonObject fileDictionary(Highlightscheme& scheme);
    // Throws DocumentFailure (CanNotCreateFile) when the board cannot be written.
    static QByteArray jsonData(Highlightscheme& scheme);
    // The enciphered form of `jsonData` under the read-only key.
    static Expected<QByteArray> readOnlyData(const QByteArray& jsonData);
    // The enciphered copy, written atomically; the old file stays when writing fails.
    static std::optional<Error> writeReadOnly(Highlightscheme& scheme, const QString& path);

    // `askIfNewer` false: the caller has asked the newer-version question itself (or need not ask it again).
    static void load(const std::shared_ptr<Highlightscheme>& scheme, const QJsonObject& dictionary,
        HighlightschemeHost* projectDocument, std::function<void(bool)> completion, bool askIfNewer = true);
    // The application version that wrote the file when it is newer than this one (the question is asked), else
    // nothing.
    static std::optional<QString> newerVersion(const QJsonObject& dictionary);
    // readFile, then load; a read-only file marks the board read-only. Errors reach the completion; `loaded` is
    // false when the analyst declined a newer file.
    static void loadFile(const std::shared_ptr<Highlightscheme>& scheme, const QString& path,
        HighlightschemeHost* projectDocument, std::function<void(std::optional<Error> error, bool loaded)> completion);

    // The question asked before a file of a newer version is opened.
    static QString newerVersionMessage();
    // The one message naming the skipped entries of the file at `path`.
    static QString skippedEntriesMessage(const QString& path, const QStringList& entries);
};
