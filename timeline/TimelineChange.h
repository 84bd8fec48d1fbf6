#pragma once

#include <QColor>
#include <QString>

#include <memory>

class Highlight;
class Row;

// One edit of a timeline as its change observers see it (Timeline::addChangeObserver).
struct TimelineChange {
    enum class Subject { rows, highlights, events, markers };
    enum class Kind { added, removed, changed };

    Subject subject = Subject::highlights;
    Kind kind = Kind::changed;
    // The row concerned; null when the edit spans rows or concerns markers only.
    std::shared_ptr<Row> row;
    // The highlight concerned (for events, the highlight holding them); null for several at once.
    std::shared_ptr<Highlight> highlight;
    // The highlight as it was before an edit, when it was kept for the companion apps.
    std::shared_ptr<Highlight> before;
    // A row's name before a rename, and its name and colour after a rename or recolouring.
    QString previousName;
    QString name;
    QColor color;
    // Set for the edits the companion apps hear of (not quiet insertions, nor the rules' inner steps).
    bool tellsCompanions = false;
    // The summary of a batch (a reader filling the timeline): not an edit of the analyst's.
    bool fromBatch = false;
};
