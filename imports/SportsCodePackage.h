#pragma once

#include "platform/Expected.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class Timeline;

// A package of another video-analysis tool, read into a timeline of its own: the current "SCVideo" form (a JSON
// "*.SCTimeline" file and the videos in the folders of "Video") and the older "SCPkg" and "GBPkg" forms (a property
// list "*.TLcodes" and the parts in "MOVIE DATA folder"). One row per code row, one highlight per instance, the notes
// as comment and the labels as events. Nothing is written.
//
// Outside input: the timeline file is read only as a regular file of at most 64 MiB; only regular files (no links,
// folders, FIFOs or devices) are taken as videos; an instance with a time that is no finite number is left out.
// Any thread.
class SportsCodePackage {
public:
    static constexpr std::int64_t maximumTimelineBytes = 64LL * 1024 * 1024;

    // The package's last path component without its extension.
    QString name;
    // The videos to join, in listing order (the joining orders them by date).
    QStringList videoFiles;
    // Rows, highlights, comments and events; a timeline without a document.
    std::shared_ptr<Timeline> timeline;

    // An "SCVideo" package (that extension exactly) by the JSON reader, any other by the property-list reader. The
    // error is the message to show.
    static Expected<SportsCodePackage, QString> read(const QString& package);
    static Expected<SportsCodePackage, QString> readSCTimeline(const QString& package);
    static Expected<SportsCodePackage, QString> readTLcodes(const QString& package);

    // The timeline files' contents into `timeline`. Structure that does not match is no error for the JSON form
    // (the timeline stays empty or partly filled); the property-list form refuses a file that does not parse, a
    // root that is no dictionary and a missing "rows" with the message to show.
    static void fillFromSCTimeline(Timeline& timeline, const QByteArray& json);
    static std::optional<QString> fillFromTLcodes(Timeline& timeline, const QByteArray& propertyList);
};
