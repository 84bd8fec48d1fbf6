#pragma once

#include "timeline/TimelineJsonFile.h"

#include <QByteArray>

// A snapshot highlight's record written straight as compact JSON text, the same bytes QJsonDocument::toJson gives
// for TimelineJsonFile::highlightRecord (keys in order, numbers in their shortest form, strings escaped as Qt does),
// without building the record's objects first: a save that writes every highlight again spends most of its time
// there otherwise. Any thread.
namespace HighlightJsonText {

// Appends the record to `text`. False, with `text` as it was, for what only Qt's encoding writes exactly (still
// frames, drawings, a number that is not finite): the caller encodes that one through the record.
bool append(QByteArray& text, const TimelineJsonSnapshot::Highlight& highlight);

} // namespace HighlightJsonText
