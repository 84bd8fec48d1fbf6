/*
 * Turns key presses into work on the selected drawing: deleting, finishing, cancelling and moving
 * it by one unit. handleKeyDown picks the handler and returns its answer, so false from a handler
 * leaves the key to the window. Some handlers only open a question and return true at once; the
 * edit, its count and the redraw then happen in the answer's callback, which holds a guarded
 * pointer to the view and checks it first. Ending and removing linked drawings rest on
 * linkedConnectors, which finds a spotlight's connectors in the tool's list.
 */
#include "drawing/ui/DrawingView.h"

#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectArea.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolDelegate.h"
#include "drawing/DrawingToolHighlight.h"
#include "drawing/ui/DrawingRemoveDialog.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "drawing/ui/DrawingToolTextEditorWindowController.h"
#include "drawing/ui/DrawingViewHost.h"
#include "platform/AlertStyle.h"
#include "platform/Localized.h"
#include "platform/ModalResponse.h"
#include "services/Functions.h"
#include "subvideo/SubVideoHighlight.h"

#include <QKeyEvent>

#include <cmath>
#include <limits>

// Modifiers are not looked at, so Shift with an arrow nudges like the arrow alone. Qt reports the
// main key as Key_Return and the keypad's as Key_Enter, hence both cases.
bool DrawingView::handleKeyDown(QKeyEvent* event)
{
    if (!m_drawingTool->isEnabled())
        return false;
    switch (event->key()) {
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return deleteKey();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return confirmKey();
    case Qt::Key_Escape:
        return cancelOperation();
    // The drawing's rectangle runs y up.
    case Qt::Key_Left:
        return nudge(-1, 0);
    case Qt::Key_Right:
        return nudge(1, 0);
    case Qt::Key_Down:
        return nudge(0, -1);
    case Qt::Key_Up:
        return nudge(0, 1);
    default:
        return false;
    }
}

// Tests each object of the tool's list and returns the matches in list order. The result is a
// vector of its own that shares ownership, so a caller can delete the connectors while looping
// over it.
std::vector<std::shared_ptr<DrawingObject>> DrawingView::linkedConnectors(const DrawingObject& spotlight) const
{
    std::vector<std::shared_ptr<DrawingObject>> connectors;
    for (const auto& object : m_drawingTool->objects()) {
        const auto* connector = dynamic_cast<const DrawingObjectSpotlightConnector*>(object.get());
        if (connector && connector->joins(spotlight))
            connectors.push_back(object);
    }
    return connectors;
}

// --- Delete

bool DrawingView::deleteKey()
{
    // The order of the cases matters: an open area loses a corner, no selection means the still
    // frame, an animated drawing asks first, and only then is the drawing deleted at once.
    const auto selected = firstSelectedObject();
    if (const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(selected); area && !area->isClosed()) {
        // The corner placed last goes; the first one stays, so the area can go on.
        if (area->points.size() > 1) {
            area->points.pop_back();
            area->updateLayers(true);
            update();
        }
        // Also reached with a single corner left. The key then changes nothing but still counts as
        // used, so it cannot fall through to deleting the whole area.
        presentationRefresh();
        return true;
    }
    if (!selected)
        return removeStillFrameAtPlayHead();
    const auto drawing = m_drawingTool->animatedDrawing();
    const bool animated = drawing && drawing->isAnimated(*selected);
    // A drawing that is not animated is deleted without a question only close to its start. With a
    // start of 10, a current time of 10.4 deletes at once and 10.6 asks.
    if (animated || std::abs(m_drawingTool->currentTime - selected->start) > 0.5) {
        askRemove(selected);
        return true;
    }
    // Asked before the deletion, while the drawing still belongs to the tool. Such a drawing is
    // part of the rendered picture, so repainting the overlay alone would leave it visible.
    const bool filtered = selected->usesVideoFilter();
    selected->deleteObject();
    if (filtered)
        frameRerender();
    presentationRefresh();
    drawingsEdited();
    update();
    return true;
}

// Finds the still by mapping its start to played time: each still passed over pushes the later
// ones back by its own length. With stills at 4 (2 s long) and 10 (3 s long), the second plays
// from 12 to 15, so a play head at 13 finds it. This needs the list in order of start.
bool DrawingView::removeStillFrameAtPlayHead()
{
    const auto entry = m_subVideoView ? m_subVideoView->currentEntry() : nullptr;
    if (!entry)
        return false;
    const double playTime = m_subVideoView->playerTime() - entry->start();
    double shift = 0;
    for (const auto& still : entry->stillFrames()) {
        const double start = still->start.seconds() + shift;
        const double end = start + still->durationSeconds();
        // Strictly inside: at its first instant the frame before it shows.
        if (!(start < playTime && playTime < end)) {
            shift += still->durationSeconds();
            continue;
        }
        QPointer<DrawingView> self(this);
        Functions::confirmAsync(
            localized("Do you want to remove the stillframe and the drawings on it?", "drawing view message"), window(),
            [self, still](bool yes) {
                if (!self || !yes || !self->m_subVideoView)
                    return;
                // The host looks for a still frame equal to the one asked about. If it is gone by
                // the time of the answer, nothing is refreshed and no edit is counted.
                if (!self->m_subVideoView->removeStillFrame(*still))
                    return;
                self->m_drawingTool->refreshBackground();
                self->m_drawingTool->updateSelection(true);
                self->presentationRefresh();
                self->drawingsEdited();
                self->update();
            });
        // The key is used as soon as the question is open, whatever the answer will be.
        return true;
    }
    return false;
}

void DrawingView::askRemove(const std::shared_ptr<DrawingObject>& selected)
{
    using Choice = DrawingRemoveDialog::Choice;
    QPointer<DrawingView> self(this);
    DrawingRemoveDialog::open(m_drawingTool->objects().size() > 1, window(), [self, selected](Choice choice, bool all) {
        if (!self)
            return;
        DrawingView& view = *self;
        // Taken when the answer comes: the drawings shown may have changed meanwhile.
        const std::vector<std::shared_ptr<DrawingObject>> targets
            = all ? view.m_drawingTool->objects() : std::vector<std::shared_ptr<DrawingObject>> { selected };
        // The targets are a list of their own, so the tool's list may change while this loop
        // deletes or ends drawings.
        for (const auto& target : targets) {
            switch (choice) {
            case Choice::remove:
                // The connectors go before their spotlight, so none is left joined to a drawing
                // that no longer exists.
                if (DrawingKind::is(target->type(), DrawingKind::spotlight)) {
                    for (const auto& connector : view.linkedConnectors(*target))
                        connector->deleteObject();
                }
                target->deleteObject();
                break;
            case Choice::endAndHide:
                // With all drawings chosen, linked ones are in the list anyway and each is ended
                // directly. A single linked drawing gets the second question instead, and its
                // callback does the ending.
                if (all || !view.askEndLinked(target))
                    view.m_drawingTool->endAnimation(target);
                break;
            case Choice::endAndKeep:
                view.stopAndKeep(*target);
                break;
            case Choice::cancel:
                break;
            }
        }
        // stopAndKeep changes only keyframe times, so the tool is brought up to date once, after
        // the last target.
        if (choice == Choice::endAndKeep) {
            view.m_drawingTool->refreshBackground();
            view.m_drawingTool->updateSelection(true);
        }
        if (choice != Choice::cancel)
            view.drawingsEdited();
        view.frameRerender();
        view.presentationRefresh();
        view.update();
    });
}

// Ends the animation but keeps the drawing visible. With keyframes at 2, 5 and 9, a current time
// of 6 and a highlight of 20, the keyframe at 9 goes, and the one at 5 and its owner both end at
// 20. A drawing without an animated owner is left alone.
void DrawingView::stopAndKeep(const DrawingObject& target)
{
    const auto drawing = m_drawingTool->animatedDrawing();
    const auto owner = drawing ? drawing->animatedObject(target) : nullptr;
    if (!owner)
        return;
    const double t = m_drawingTool->currentTime;
    // The negated comparison also drops a keyframe whose start is not a number.
    std::erase_if(owner->objects, [t](const auto& keyframe) { return !(keyframe->start <= t); });
    if (owner->objects.empty())
        return;
    // The last keyframe before now holds to the end of the highlight.
    double end = std::numeric_limits<double>::infinity();
    // The owner knows its tool only weakly. When the tool is gone, the end stays infinite.
    if (const auto tool = owner->drawingTool.lock())
        end = tool->currentHighlight() ? tool->currentHighlight()->durationIncludingStillFrames() : 0;
    owner->objects.back()->end = end;
    owner->end = end;
}

// --- ending linked groups

void DrawingView::collectLinkedObjects(const std::shared_ptr<DrawingObject>& object)
{
    if (!object)
        return;
    // This check ends the recursion, because a connector leads back to the spotlight it was
    // reached from. With A joined to B by c1 and B to C by c2, starting at A collects A, c1, B,
    // c2, C. Objects are compared by value, not by pointer, and each must be stored before its
    // neighbours are visited.
    for (const auto& collected : m_objectsToEnd) {
        if (*collected == *object)
            return;
    }
    m_objectsToEnd.push_back(object);
    if (DrawingKind::is(object->type(), DrawingKind::spotlight)) {
        for (const auto& connector : linkedConnectors(*object))
            collectLinkedObjects(connector);
    } else if (const auto connector = std::dynamic_pointer_cast<DrawingObjectSpotlightConnector>(object)) {
        collectLinkedObjects(connector->objectStart());
        collectLinkedObjects(connector->objectEnd());
    }
}

// True means only that the question is open: nothing has ended yet, and the caller must not end
// the object itself.
bool DrawingView::askEndLinked(const std::shared_ptr<DrawingObject>& object)
{
    const bool linked = DrawingKind::is(object->type(), DrawingKind::connector)
        || (DrawingKind::is(object->type(), DrawingKind::spotlight) && !linkedConnectors(*object).empty());
    if (!linked)
        return false;
    const char* comment = "drawing view message, button option on end animation";
    // The answers below go by position, so the order of these titles decides what each button
    // does.
    const QStringList buttons = { localized("End all linked", comment), localized("End only selected", comment),
        localized("Cancel", "cancel button") };
    QPointer<DrawingView> self(this);
    Functions::showAlertWithButtons(
        localized("How do you want to end the animation at the current time?", "drawing view message"), buttons,
        AlertStyle::informational, window(), [self, object, buttons](int answer) {
            if (!self)
                return;
            DrawingView& view = *self;
            if (answer == ModalResponse::firstButton) {
                // collectLinkedObjects only appends, so members left from an earlier question
                // would be ended too.
                view.m_objectsToEnd.clear();
                view.collectLinkedObjects(object);
                const auto collected = view.m_objectsToEnd;
                for (const auto& member : collected)
                    view.m_drawingTool->endAnimation(member);
            } else if (answer == ModalResponse::secondButton) {
                // For a spotlight, "only selected" still takes its connectors along, but not the
                // spotlights at their other ends. With A joined to B by c1, choosing it on A ends
                // A and c1, while choosing it on c1 ends c1 alone. The connectors are gathered
                // before the spotlight ends.
                const auto connectors = DrawingKind::is(object->type(), DrawingKind::spotlight)
                    ? view.linkedConnectors(*object)
                    : std::vector<std::shared_ptr<DrawingObject>> {};
                view.m_drawingTool->endAnimation(object);
                for (const auto& connector : connectors)
                    view.m_drawingTool->endAnimation(connector);
            }
            if (answer == ModalResponse::firstButton || answer == ModalResponse::secondButton)
                view.drawingsEdited();
            view.presentationRefresh();
            view.update();
        });
    return true;
}

// --- Return and Escape

bool DrawingView::confirmKey()
{
    // A connection in progress comes first, even when something is selected, so Return never asks
    // about ending an animation while a line is still being drawn.
    if (m_selectedSpotlight) {
        cancelConnection();
        const auto selected = firstSelectedObject();
        if (selected && DrawingKind::is(selected->type(), DrawingKind::connector) && m_drawingToolMainToolbar) {
            m_drawingToolMainToolbar->updateButtons(DrawingObjectType::spotlight);
            if (DrawingToolSubToolbar* options = drawingToolSubToolbar())
                options->showTool(DrawingObjectType::spotlight);
        }
        presentationRefresh();
        return true;
    }
    const auto selected = firstSelectedObject();
    if (const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(selected); area && !area->isClosed()) {
        area->tmpPoint.reset();
        // Two corners or fewer: the area removes itself.
        area->setClosed(true);
        // Kept here, the finished area would still count as new, and mouseDragged would resize it
        // by a corner instead of moving it.
        m_tmpDrawingObject.reset();
        if (m_drawingToolMainToolbar && m_drawingToolMainToolbar->cleanOnPlayChecked()) {
            area->isSelected = false;
            if (const auto tool = area->drawingTool())
                tool->updateSelection(false);
        }
        presentationRefresh();
        drawingsEdited();
        update();
        return true;
    }
    if (!selected || !m_drawingTool->animatedDrawing())
        return false;
    // Linked drawings have their own question, so at most one of the two is asked.
    if (askEndLinked(selected))
        return true;
    QPointer<DrawingView> self(this);
    const QString endTitle = localized("End animation", "drawing view message, button to end animation");
    Functions::showAlertWithButtons(
        localized("Do you want to end the animation at the current time?", "drawing view message"),
        { endTitle, localized("Cancel", "cancel button") }, AlertStyle::informational, window(),
        [self, selected, endTitle](int answer) {
            if (!self)
                return;
            if (answer == ModalResponse::firstButton) {
                self->m_drawingTool->endAnimation(selected);
                self->drawingsEdited();
            }
            self->presentationRefresh();
            self->update();
        });
    return true;
}

// The steps are not alternatives: one Escape can close the editor, drop a connection and deselect.
// Any step that did something makes the key count as used.
bool DrawingView::cancelOperation()
{
    bool cancelled = false;
    if (m_textEditor && m_textEditor->isVisible()) {
        m_textEditor->hide();
        cancelled = true;
    }
    const auto selected = firstSelectedObject();
    if (const auto text = std::dynamic_pointer_cast<DrawingObjectText>(selected);
        text && text->text() == DrawingObjectText::placeholder()) {
        // A new text never written: nothing to keep.
        text->deleteObject();
        m_tmpDrawingObject.reset();
        cancelled = true;
    }
    if (m_selectedSpotlight) {
        cancelConnection();
        cancelled = true;
    }
    if (const auto area = std::dynamic_pointer_cast<DrawingObjectArea>(m_tmpDrawingObject);
        area && !area->isClosed()) {
        finishOpenArea();
        cancelled = true;
    }
    // Asked again, because the steps above may have deleted the drawing that was selected.
    if (firstSelectedObject()) {
        m_drawingTool->deselectAll();
        m_drawingTool->updateSelection(false);
        // The strip returns from the deselected drawing's options to those of the toolbar's tool.
        if (DrawingToolSubToolbar* options = drawingToolSubToolbar(); options && m_drawingToolMainToolbar)
            options->showTool(m_drawingToolMainToolbar->selectedType());
        cancelled = true;
    }
    if (cancelled) {
        presentationRefresh();
        update();
    }
    return cancelled;
}

// --- arrows

bool DrawingView::nudge(double dx, double dy)
{
    const auto selected = firstSelectedObject();
    if (!selected)
        return false;
    // The change goes to what editableObject returns for the selection, as in mouseDragged, so a
    // key and a drag edit the same object. The two zeros leave the size as it is.
    const auto editable = m_drawingTool->editableObject(selected);
    editable->move(dx, dy, 0, 0, std::nullopt);
    if (editable->usesVideoFilter())
        frameRerender();
    presentationRefresh();
    drawingsEdited();
    update();
    return true;
}
