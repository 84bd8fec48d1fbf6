/*
 * Moves a row to another place in the timeline and makes the move undoable. `moveRow` is the entry
 * for a move by hand: it refuses during a search, names the undo action and tells the document.
 * `placeRow` changes the list, registers the way back and reports the change.
 */
#include "timeline/Timeline.h"

#include "platform/AlertStyle.h"
#include "platform/Dispatch.h"
#include "platform/Localized.h"
#include "platform/UndoManager.h"
#include "services/Functions.h"
#include "timeline/Row.h"
#include "timeline/TimelineHost.h"
#include "timeline/TimelineSearchReplace.h"

#include <algorithm>

bool Timeline::moveRow(const std::shared_ptr<Row>& row, std::size_t index)
{
    assertMainThread("Timeline::moveRow");
    UndoManager* undoManager = undoManagerOfDocument();
    const bool replaying = undoManager && (undoManager->isUndoing() || undoManager->isRedoing());
    // Undo and redo put back what was done, search or not.
    if (!replaying && m_searchReplace && m_searchReplace->searching()) {
        Functions::runModalAlert(
            localized("You can not manually reorder the timeline during search!", "timeline row move during search"),
            { localized("Ok", "default ok button") }, AlertStyle::warning);
        return false;
    }
    if (std::find(m_rows.begin(), m_rows.end(), row) == m_rows.end())
        return false;
    placeRow(row, index);
    if (undoManager)
        undoManager->setActionName(localized("Move row", "Move row"));
    if (auto* owner = document())
        owner->rowsOrderedByHand();
    return true;
}

void Timeline::placeRow(const std::shared_ptr<Row>& row, std::size_t index)
{
    const auto found = std::find(m_rows.begin(), m_rows.end(), row);
    if (found == m_rows.end())
        return;
    // Read before the erase, which invalidates `found`.
    const auto from = static_cast<std::size_t>(found - m_rows.begin());
    if (auto* undoManager = undoManagerOfDocument()) {
        // The undo entry holds the timeline weakly and the row strongly. Running it goes through
        // `placeRow` again, which registers the opposite move in turn.
        undoManager->registerUndo(this, [weak = weak_from_this(), row, from] {
            if (auto timeline = weak.lock())
                timeline->placeRow(row, from);
        });
    }
    m_rows.erase(found);
    // The index counts places after the removal: in [A, B, C], moving A to 2 gives [B, C, A], and
    // a larger index also means the end.
    m_rows.insert(m_rows.begin() + static_cast<std::ptrdiff_t>(std::min(index, m_rows.size())), row);
    didChange({ .subject = TimelineChange::Subject::rows, .row = row, .name = row->name() });
}
