/*
 * Shifts a marker's time and records the opposite shift with the undo manager found through
 * timeline and document.
 */
#include "timeline/GlobalMarker.h"

#include "platform/UndoManager.h"
#include "timeline/TimelineHost.h"
#include "timeline/Timeline.h"

GlobalMarker::GlobalMarker(QString name, double time, std::weak_ptr<Timeline> timeline)
    : name(std::move(name))
    , time(time)
    , timeline(std::move(timeline))
{
}

void GlobalMarker::move(double delta)
{
    UndoManager* undoManager = nullptr;
    if (auto owner = timeline.lock()) {
        if (TimelineHost* document = owner->document())
            undoManager = document->undoManager();
    }
    if (undoManager) {
        // The undo entry keeps the marker alive. Undoing move(2) runs move(-2), which in turn
        // records move(2) for redo.
        if (auto self = weak_from_this().lock()) {
            undoManager->registerUndo(this, [self, delta] { self->move(-delta); });
            undoManager->setActionName(QStringLiteral("Move global marker"));
        }
    }
    time += delta;
}
