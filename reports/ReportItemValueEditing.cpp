// The one undoable edit of item properties: every participant's own old value is recorded, so that undo gives
// each item back what it had, and the repeated call registered last makes redo apply the value again.
#include "reports/Report.h"

#include "platform/Dispatch.h"
#include "platform/NotificationName.h"
#include "platform/UndoManager.h"
#include "platform/Localized.h"
#include "reports/ReportItem.h"
#include "reports/ReportItemVariableSelector.h"

// A first call has undoPass false: it sets the values and registers itself with undoPass true. On
// undo that call runs first, sets nothing and registers the redo call with undoPass false; the
// per-item steps then restore the old values.
void Report::setItemValue(const std::vector<std::shared_ptr<ReportItem>>& items, const SetValueForReportItemType& kind,
    std::size_t valueType, const std::optional<ReportItemEditValue>& value, bool undoPass)
{
    assertMainThread("Report::setItemValue");
    UndoManager* undo = undoManager();
    const bool replay = undo && (undo->isUndoing() || undo->isRedoing());
    std::vector<std::shared_ptr<ReportItem>> participants;
    // A replay takes the items as given. On undo they all still hold the new value at this point,
    // so the filter would drop them and no redo would be registered.
    if (replay) {
        participants = items;
    } else {
        for (const auto& item : items) {
            if (kind.getValue(*item, valueType) != value)
                participants.push_back(item);
        }
    }
    if (participants.empty())
        return;

    if (undo)
        undo->beginUndoGrouping();
    if (!undoPass) {
        for (const auto& item : participants) {
            // Read before the new value is set, separately for each item.
            const auto old = kind.getValue(*item, valueType);
            if (undo)
                undo->registerUndo(this, [item, kind, old] { kind.setValue(*item, old); });
            kind.setValue(*item, value);
        }
    }
    if (undo) {
        // Held weakly so that the undo step does not keep the report alive; the items are held
        // strongly.
        const std::weak_ptr<Report> weak = weak_from_this();
        undo->registerUndo(this, [weak, participants, kind, valueType, value, undoPass] {
            if (const auto self = weak.lock())
                self->setItemValue(participants, kind, valueType, value, !undoPass);
        });
    }
    // Of the ReportItemSetValueForType values, only valueFormatter is announced as a property
    // change.
    const bool frame = std::holds_alternative<ReportItemSetValueForType>(kind.kind())
        && std::get<ReportItemSetValueForType>(kind.kind()) != ReportItemSetValueForType::valueFormatter;
    changed(frame ? ReportChange::Subject::frames : ReportChange::Subject::properties, true);
    if (undo && (undo->isUndoing() || undo->isRedoing()))
        postInspectorUpdate();
    else if (undo)
        undo->setActionName(kind.actionName());
    if (undo)
        undo->endUndoGrouping();
}

void Report::setCustomValues(const std::shared_ptr<ReportItemVariableSelector>& selector, const QStringList& values)
{
    assertMainThread("Report::setCustomValues");
    const QStringList previous = selector->customValues();
    // Equal values leave no undo step and no change notice.
    if (previous == values)
        return;
    selector->setCustomValues(values);
    UndoManager* undo = undoManager();
    if (undo) {
        const std::weak_ptr<Report> weak = weak_from_this();
        // Undo calls this method with the previous values, and that call registers the redo in the
        // same way.
        undo->registerUndo(this, [weak, selector, previous] {
            if (const auto self = weak.lock())
                self->setCustomValues(selector, previous);
        });
        undo->setActionName(localized("change custom values", "Change custom values"));
    }
    changed(ReportChange::Subject::properties, true);
    if (undo && (undo->isUndoing() || undo->isRedoing()))
        postInspectorUpdate();
}
