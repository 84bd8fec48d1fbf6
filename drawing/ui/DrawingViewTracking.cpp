// The overlay's object tracking: starting a run on the spotlights, its progress over the video, and its keyframes
// written into the entry's drawing when it ends.
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolObjectTracking.h"
#include "drawing/DrawingToolObjectTrackingFrames.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingView.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "services/StillFrameTimeRange.h"
#include "subvideo/SubVideoHighlight.h"

#include <QPointer>

namespace {

void tell(const QString& message)
{
    Functions::runModalAlert(message, { localized("ok", "default ok button") }, AlertStyle::informational);
}

} // namespace

void DrawingView::startTracking()
{
    // The ternary makes `entry` null when there is no host view, so the tests below cover both
    // cases. Nothing has been changed when the refusal is shown, and a run already in progress is
    // refused too: `m_trackingRun` doubles as the busy mark.
    const auto entry = m_subVideoView ? m_subVideoView->currentEntry() : nullptr;
    if (!m_subVideoView || !m_drawingTool->isEnabled() || !entry || !m_subVideoView->playerView() || m_trackingRun) {
        tell(localized("Unable to start tracking!", "drawing view message"));
        return;
    }
    std::vector<std::shared_ptr<DrawingObjectSpotlight>> spotlights;
    for (const auto& object : m_drawingTool->objects()) {
        if (auto spotlight = std::dynamic_pointer_cast<DrawingObjectSpotlight>(object))
            spotlights.push_back(std::move(spotlight));
    }
    if (spotlights.empty()) {
        tell(localized("First create at least one spotlight to track.", "drawing view message"));
        return;
    }
    std::vector<std::shared_ptr<DrawingObjectSpotlight>> selected;
    for (const auto& spotlight : spotlights) {
        if (spotlight->isSelected)
            selected.push_back(spotlight);
    }
    // There is nothing to choose with a single spotlight or with none selected, so the whole list
    // is tracked without a question. With three spotlights and one selected the alert is shown.
    if (spotlights.size() < 2 || selected.empty()) {
        beginTracking(spotlights);
        return;
    }
    const char* comment = "drawing view track spotlights option button";
    // The answer comes later, when the view may be gone; the guarded pointer is then null. Both
    // lists are captured by value, so the shared pointers keep the spotlights alive until the
    // answer.
    QPointer<DrawingView> self(this);
    Functions::showAlertWithButtons(
        localized("Do you want to track all spotlights or only the selected spotlight?", "drawing view message"),
        { localized("All spotlights", comment), localized("Selected spotlight", comment),
            localized("Cancel", "cancel button") },
        AlertStyle::informational, window(), [self, spotlights, selected](int answer) {
            if (!self)
                return;
            if (answer == ModalResponse::firstButton)
                self->beginTracking(spotlights);
            else if (answer == ModalResponse::secondButton)
                self->beginTracking(selected);
        });
}

// Reached directly from startTracking() or later from its alert. The conditions are tested again
// because the entry may have changed, or another run may have begun, while the alert was open.
void DrawingView::beginTracking(const std::vector<std::shared_ptr<DrawingObjectSpotlight>>& spotlights)
{
    const auto entry = m_subVideoView ? m_subVideoView->currentEntry() : nullptr;
    if (!entry || spotlights.empty() || m_trackingRun)
        return;
    // The run reads the entry's video from the frame the spotlights stand on.
    const double startTime = m_subVideoView->playerTime();
    // Player time becomes time within the entry: with the entry starting at 90 s and the player at
    // 95 s the offset is 5 s. A player standing before the entry gives 0, not a negative offset.
    const double offset = std::max(0.0, startTime - entry->start());
    std::vector<DrawingToolObjectTrackingObject> objects;
    for (const auto& spotlight : spotlights) {
        DrawingToolObjectTrackingObject object;
        object.identity = spotlight->uniqueID;
        object.spotlightRect = spotlight->rect();
        objects.push_back(object);
    }
    std::vector<DrawingToolObjectTrackingHold> holds;
    for (const auto& still : entry->stillFrames()) {
        if (still)
            holds.push_back({ still->start.seconds(), still->duration.seconds() });
    }
    auto run = DrawingToolObjectTracking::make(
        m_subVideoView->trackingFrames(offset), std::move(objects), entry->playerTrackingSettings(), std::move(holds));
    // A video that cannot be read, or spotlights no tracker can start on: nothing happens.
    if (!run)
        return;
    // These three members belong together and are set only once a run exists; finishTracking()
    // reads them back. The start time is the unclamped player time, as it is used for seeking.
    m_trackingRun = std::move(run);
    m_trackingEntry = entry;
    m_trackingStartTime = startTime;

    QPointer<DrawingView> self(this);
    connect(m_trackingRun.get(), &DrawingToolObjectTracking::advanced, this,
        [self](double seconds, const std::vector<DrawingToolObjectTrackingRect>& boxes) {
            if (!self || !self->m_trackingRun)
                return;
            // Another entry under the tool: the run's drawing is no longer shown, so it stops.
            if (!self->m_subVideoView || self->m_subVideoView->currentEntry() != self->m_trackingEntry) {
                // This only raises a flag. The toolbar, the tool's state and the members are put
                // back in finishTracking(), which the finished signal calls.
                self->m_trackingRun->cancelRequested = true;
                return;
            }
            self->m_subVideoView->trackingDidAdvance(seconds, self->m_trackingRun->duration());
            self->m_drawingTool->trackingObjects = boxes;
            self->m_drawingTool->drawTrackingBoxes();
            self->update();
        });
    connect(m_trackingRun.get(), &DrawingToolObjectTracking::finished, this, [self] {
        if (self)
            self->finishTracking();
    });

    m_subVideoView->pausePlayback();
    m_subVideoView->setTracking(m_trackingRun);
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->hide();
    m_drawingTool->deselectAll();
    // The flag is set before applyTrackingState(), which gets no argument telling it the new
    // state; finishTracking() keeps the same order.
    m_drawingTool->isTracking = true;
    m_drawingTool->applyTrackingState();
    // Started last: the connections, the members and the tool's state are in place, so even a
    // signal sent from within start() finds them complete.
    m_trackingRun->start();
    update();
}

void DrawingView::finishTracking()
{
    // The members are emptied first, so an advanced signal arriving after this returns at its own
    // test and a new run can be accepted. The locals still hold the run and the entry for the
    // steps below.
    const auto run = std::exchange(m_trackingRun, nullptr);
    const auto entry = std::exchange(m_trackingEntry, nullptr);
    m_drawingTool->trackingObjects.clear();
    m_drawingTool->isTracking = false;
    // The tool's drawing belongs to what is shown now, so the keyframes are written only if the
    // run's entry is still current. Otherwise the result is dropped, while the clean-up below
    // still takes place.
    if (run && m_subVideoView && entry && m_subVideoView->currentEntry() == entry) {
        // On the main thread: the keyframes the run found.
        if (const auto drawing = m_drawingTool->animatedDrawing())
            run->applyTo(*drawing);
    }
    m_drawingTool->applyTrackingState();
    // The tool may have been switched off during the run; its toolbar then stays hidden.
    if (m_drawingToolMainToolbar && m_drawingTool->isEnabled())
        m_drawingToolMainToolbar->show();
    if (m_subVideoView) {
        m_subVideoView->setTracking(nullptr);
        m_subVideoView->seekPlayer(m_trackingStartTime);
        m_subVideoView->drawingsDidChange();
    }
    drawingsEdited();
    presentationRefresh();
    update();
}
