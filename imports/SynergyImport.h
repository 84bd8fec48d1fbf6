#pragma once

#include "platform/Expected.h"
#include "services/CSV.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <optional>
#include <vector>

enum class SynergyImportError { InvalidCSV, InvalidVideoCount, InvalidFolder, MissingVideo, NoClips };

// A basketball video provider's export folder: "Export.csv", one line per clip, and the clip videos "1.mp4", "2.mp4",
// … named by the line's place, directly in the folder, in its "video" folder or anywhere below it.
//
// Outside input: only regular files are taken as videos and the walk below the folder follows no links, so nothing
// outside the chosen folder is read; the CSV reader bounds the table. Any thread.
class SynergyImport {
public:
    static QString description(SynergyImportError error);

    // The folder checked: its table read and a video found for every data line.
    static Expected<SynergyImport, SynergyImportError> validateFolder(const QString& folder);

    // The line's text in the first column of that header; nothing without the column or the field.
    std::optional<QString> column(const QString& name, const QVariantList& line) const;

    // One clip of the playlist to be made.
    struct Clip {
        QString title;
        QString comment;
        // The Synergy string's parts, in order.
        QStringList events;
        double start = 0;
        // False when the clock could not be read: the clip then starts at 0.
        bool clockRead = true;
        QString video;
    };
    // The clips of the lines that have a title, a Synergy string and a clock, in line order; the titles (or line
    // numbers) of the others in `skipped`.
    std::vector<Clip> clips(QStringList* skipped = nullptr) const;

    // "12:34" is 754 s; nothing for anything but two whole numbers around one ":".
    static std::optional<double> readClock(const QString& clock);
    // The same, 0 when it cannot be read.
    static double clockSeconds(const QString& clock) { return readClock(clock).value_or(0); }

    QString url;
    QString importFileUrl;
    CSV importCSV;
    QStringList videoURLs;

private:
    SynergyImport() = default;
};
