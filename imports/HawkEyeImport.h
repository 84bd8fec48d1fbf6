#pragma once

#include "platform/Error.h"
#include "platform/Expected.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

enum class HawkEyeImportError { ImportFailed, InvalidJSON, InvalidJSONImport };

// "Import of HawkEye JSON failed.", "Invalid JSON file.", "Invalid JSON file for HawkEye import."
QString localizedDescription(HawkEyeImportError error);

// Reads the JSON export of a video-review system (tagged events with wall-clock timestamps; " IN" and " OUT" events
// mark the two ends of a passage) into the rows of a JSON timeline: one white row per event name, the halves joined
// so that the second follows ten seconds after the last first-half event.
//
// Outside input: size-bounded (ProviderJson), every key type-checked; an event with a missing or mistyped key, marked
// deleted or an " OUT" without its " IN" is skipped, and one at a time the timeline cannot keep (not finite, or past
// TimelineJsonFile::maximumTime) is skipped and counted. Rows come in the order the file first names them.
class HawkEyeImport {
public:
    // The file's rows, or the reason it was refused (a read or JSON error, or a HawkEyeImportError).
    static Expected<HawkEyeImport> read(const QString& path);
    static Expected<HawkEyeImport> fromBytes(const QByteArray& bytes);
    static Expected<HawkEyeImport> fromDocument(const QJsonDocument& document);

    // The file's "exportVersion".
    QString importVersion;
    // Row dictionaries {"name", "color": "FFFFFF", "highlights": [{"start", "end", "events": [{"name"}]}]}.
    QJsonArray jsonRows;
    // Events left out for their times.
    int timesLeftOut = 0;
};
