#pragma once

#include "timeline/TimelineJsonFile.h"

#include <QJsonObject>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

class Row;
struct TimelineJsonText;

// A timeline document read into a model of its own: rows that belong to no timeline, with their highlights in
// timeline order, and plain markers, for the merge into a live timeline (TimelineJsonFile::importData). Any thread;
// the rows are built on this thread and idle ones of the pool.
struct TimelineJsonModel {
    std::vector<std::shared_ptr<Row>> rows;
    std::vector<std::pair<QString, double>> markers;
    // What the document or text held that was not read.
    TimelineJsonLosses losses;

    // From the parsed document.
    void read(const QJsonObject& document, const TimelineJsonFile::ReadContext& context);
    // From the text of a document in the writer's plain form, the same model as its parsed document gives, without
    // the document; only without an offset (throws otherwise).
    void read(const TimelineJsonText& text, const TimelineJsonFile::ReadContext& context);
};
