#pragma once

#include "services/StillFrameTimeRange.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

class Highlight;
class Row;

// The orderings of the timeline model. All are stable sorts (O(n log n)); names compare by the localized standard
// comparison (case ignored, digit runs by value) unless stated otherwise.

// Names ascending.
void sortNames(QStringList& names);
// Event rows: names descending.
void sortEventRows(std::vector<std::shared_ptr<Row>>& rows);
void sortRowsByName(std::vector<std::shared_ptr<Row>>& rows, bool ascending);
void sortHighlightsByStart(std::vector<std::shared_ptr<Highlight>>& highlights);
// Same row name (exact text; no row counts as the empty name): by start; otherwise by row name in the locale's
// collation, case and digits as they are.
void sortHighlightsByRowAndStart(std::vector<std::shared_ptr<Highlight>>& highlights);
// By start, compared as exact media times.
void sortStillFrames(StillFrameList& stillFrames);

// The highlights of the list whose row name equals the given highlight's (no row matches only no row), in order.
std::vector<std::shared_ptr<Highlight>> highlightsInSameRow(
    const std::vector<std::shared_ptr<Highlight>>& highlights, const Highlight& highlight);

// Where the name of the highlight's row (the empty name when it has none) first stands in the list; nothing when
// it is not there.
std::optional<qsizetype> rowNameIndex(const QStringList& names, const Highlight& highlight);
