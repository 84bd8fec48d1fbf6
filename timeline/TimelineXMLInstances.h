#pragma once

#include <QByteArray>
#include <QString>

class Timeline;
struct XMLTimelineResult;

// A timeline as the XML instance list that other analysis tools exchange: one instance per highlight (its row as
// the code, its comment, its events as labels) followed by the rows with their colours. Main thread.
class TimelineXMLInstances {
public:
    // The document (root "file"), indented UTF-8. With `selectedOnly` only highlights that are selected or lie in a
    // selected row, and only the rows that gave one. Global markers are never written.
    static QByteArray exportXML(Timeline& timeline, bool selectedOnly);
    // Merges a reader's result, synchronously: the undo stack is emptied and nothing of it can be undone, `clean`
    // empties the timeline first, `isImport` puts each highlight in as it is (else the row folds it in), `offset`
    // moves instance times (not label or marker times). One change batch, told to the companion apps. Asks once
    // whether label groups go in front of event names. Instances whose (moved) start or end is not finite, or lies
    // further before 0 or after the video's end than the video is long, and global markers whose time does so or is
    // missing, are left out, and an alert says how many.
    static void importXML(Timeline& timeline, const XMLTimelineResult& result, bool clean, bool isImport, double offset);

    // What importXML would place with `offset`, worked out before anything changes: the instances with a code, a
    // start and an end, those of them whose times the video can hold, the global markers with a text, and those of
    // them whose time the video can hold.
    struct Placement {
        int instances = 0;
        int placeable = 0;
        int givenMarkers = 0;
        int markers = 0;
        // The length the times were checked against, and whether it is the project's video's (else a day).
        double videoLength = 0;
        bool hasVideo = false;

        // Nothing to place: no instance fits (though some were given), or none was given and no marker fits.
        bool placesNothing() const { return placeable == 0 && (instances > 0 || markers == 0); }
        // Why instances or markers given place nothing: "None of the 557 instances has a time the 2-s video can
        // hold. Nothing was imported.", "None of the 2 global markers has …"
        QString refusal() const;
    };
    static Placement placement(Timeline& timeline, const XMLTimelineResult& result, double offset);
};
