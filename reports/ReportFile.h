#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The report file ("Qorlreport"): the report's compact JSON text, or for a read-only copy that text enciphered by
// the document cipher under the key of the setting "ReportReadOnlyCipherKey" (the IV first, then the cipher text).
// Files are bounded by maximumFileSize before anything is read.
class ReportFile {
public:
    static constexpr qint64 maximumFileSize = 64ll * 1024 * 1024;

    enum class Form {
        // A JSON object: a report to load.
        report,
        // JSON whose top level is no object (an array, say): nothing to load.
        otherJson,
        // The enciphered form; its dictionary is there when the text was a JSON object.
        readOnly,
    };
    struct Contents {
        Form form = Form::report;
        QJsonObject dictionary;
        // False when the (deciphered) JSON's top level is no object: `dictionary` is then empty.
        bool isDictionary = true;
    };

    // Plain JSON first; else the text deciphered with the read-only key. Fails with FileIsEmpty for no bytes, with
    // the cipher's error when the bytes are neither JSON nor enciphered JSON (fewer than 16 bytes among them).
    static Expected<Contents> parse(const QByteArray& data);
    // The file's bytes; FileDoesNotExists when it is not there, an error naming the limit when it is larger.
    static Expected<QByteArray> readBytes(const QString& path);

    // The enciphered form of a report's JSON text.
    static Expected<QByteArray> readOnlyData(const QByteArray& jsonData);
    // Writes atomically: a failed write leaves the old file as it was and says why, naming the report `name` (a
    // document's save writes into a hidden temporary first, whose name is none of the analyst's).
    static std::optional<Error> write(const QString& path, const QByteArray& data, const QString& name);
};
