#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <memory>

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
    };

    // JSON text first; when that fails, the text deciphered with the read-only key.
    static Expected<Contents> parse(const QByteArray& data);
    static Expected<Contents> readFile(const QString& path);

    static QJsonObject fileDictionary(Highlightscheme& scheme);
    // Throws DocumentFailure (CanNotCreateFile) when the board cannot be written.
    static QByteArray jsonData(Highlightscheme& scheme);
    // The enciphered form of `jsonData` under the read-only key.
    static Expected<QByteArray> readOnlyData(const QByteArray& jsonData);
    // Atomic writes; the old file stays when writing fails.
    static std::optional<Error> write(Highlightscheme& scheme, const QString& path);
    static std::optional<Error> writeReadOnly(Highlightscheme& scheme, const QString& path);

    static void load(const std::shared_ptr<Highlightscheme>& scheme, const QJsonObject& dictionary,
        HighlightschemeHost* projectDocument, std::function<void(bool)> completion);
    // readFile, then load; a read-only file marks the board read-only. Errors reach the completion; `loaded` is
    // false when the analyst declined a newer file.
    static void loadFile(const std::shared_ptr<Highlightscheme>& scheme, const QString& path,
        HighlightschemeHost* projectDocument, std::function<void(std::optional<Error> error, bool loaded)> completion);

    // The question asked before a file of a newer version is opened.
    static QString newerVersionMessage();
};
