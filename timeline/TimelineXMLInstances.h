#pragma once

#include <QByteArray>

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
    // further before 0 or after the video's end than the video is long, are left out, and an alert says how many.
    static void importXML(Timeline& timeline, const XMLTimelineResult& result, bool clean, bool isImport, double offset);
};
