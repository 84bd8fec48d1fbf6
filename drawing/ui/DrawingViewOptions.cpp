/*
 * Carries colour and line width between the tool controls and the first selected drawing. A colour
 * chosen in the picker passes through the shared QorlColorPanel, whose callback ends in
 * applyPickedColor; syncToolColor goes the other way, pushing a drawing's colour into the picker,
 * or into the panel when there is no picker. The panel holds a single callback, so both routes
 * claim it before setting a colour. Choices are stored for the tool even when nothing is selected.
 */
#include "drawing/ui/DrawingView.h"

#include "drawing/DrawingKind.h"
#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectShape.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "services/Preferences.h"

namespace {

// NaN equals nothing, itself included, so a NaN alpha counts as different and gets overwritten.
bool overlayNumbersDiffer(double a, double b)
{
    return !(a == b);
}

} // namespace

DrawingToolSubToolbar* DrawingView::drawingToolSubToolbar() const
{
    return m_drawingToolMainToolbar ? m_drawingToolMainToolbar->subToolbar() : nullptr;
}

ColorPickerView* DrawingView::colorPicker() const
{
    DrawingToolSubToolbar* options = drawingToolSubToolbar();
    return options ? options->colorPickerView() : nullptr;
}

void DrawingView::connectColorPicker()
{
    ColorPickerView* picker = colorPicker();
    if (!picker)
        return;
    // The callbacks can outlive the view; QPointer turns null when the view is destroyed, and they
    // then do nothing.
    QPointer<DrawingView> self(this);
    picker->configure(std::nullopt, [self](const QColor& color) {
        if (!self)
            return;
        // The shared panel holds the one callback: this view takes it over, then the colour goes through it.
        QorlColorPanel& panel = QorlColorPanel::shared();
        panel.setTarget(self);
        panel.setCallback([self](const QColor& picked) {
            if (self)
                self->applyPickedColor(picked);
        });
        panel.setColor(color);
    });
}

void DrawingView::applyPickedColor(const QColor& picked)
{
    // Opacity is kept apart from colour: a red at 50% becomes opaque red plus alpha 0.5, for the
    // toolbar and the drawing alike.
    const double alpha = picked.alphaF();
    QColor opaque = picked;
    opaque.setAlphaF(1);
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->storeToolColor(opaque, alpha);
    const auto selected = firstSelectedObject();
    if (!selected)
        return;
    const auto editable = m_drawingTool->editableObject(selected);
    if (overlayNumbersDiffer(editable->alpha, alpha)) {
        editable->alpha = alpha;
        editable->updateLayers(true);
    }
    if (editable->color != opaque) {
        editable->color = opaque;
        editable->updateLayers(true);
    }
    if (editable->usesVideoFilter())
        frameRerender();
    presentationRefresh();
    // With the mouse down the edit is only flagged, so a drag does not call drawingsEdited for
    // each colour it passes through.
    if (!m_mouseIsDown)
        drawingsEdited();
    else
        m_gestureEdited = true;
    update();
}

void DrawingView::syncToolColor(const QColor& color)
{
    if (ColorPickerView* picker = colorPicker()) {
        // Not silent: the picker's callback repaints the first selected drawing with the colour it already has.
        picker->setColor(color);
    } else {
        QorlColorPanel& panel = QorlColorPanel::shared();
        panel.setTarget(this);
        QPointer<DrawingView> self(this);
        panel.setCallback([self](const QColor& picked) {
            if (self)
                self->applyPickedColor(picked);
        });
        panel.setColor(color);
    }
    if (m_drawingToolMainToolbar) {
        QColor opaque = color;
        opaque.setAlphaF(1);
        m_drawingToolMainToolbar->storeToolColor(opaque, color.alphaF());
    }
}

void DrawingView::lineWidthChanged(int index)
{
    // The control's index counts from 0 and the stored step from 1, so index 0 gives step 1.
    // Widening before the addition keeps the largest int from overflowing.
    const long long step = static_cast<long long>(index) + 1;
    if (m_drawingToolMainToolbar) {
        const DrawingKind* kind = DrawingKind::find(m_drawingToolMainToolbar->selectedType());
        if (kind && kind->lineWidthKey)
            Preferences::set(QString::fromLatin1(kind->lineWidthKey), step);
    }
    const auto selected = firstSelectedObject();
    // The cast also yields null for an empty selection, so this one test covers both no drawing
    // and a drawing without a line width.
    if (!std::dynamic_pointer_cast<DrawingObjectShape>(selected))
        return;
    const auto shape = m_drawingTool->editableObject<DrawingObjectShape>(selected);
    if (!shape)
        return;
    // A zoom is also a shape but takes its width through its own setter, so it has to be tested
    // first.
    if (auto* zoom = dynamic_cast<DrawingObjectZoom*>(shape.get()))
        zoom->setZoomLineWidthStep(step);
    else {
        shape->setLineWidthStep(step);
        shape->updateLayers(true);
    }
    if (selected->usesVideoFilter())
        frameRerender();
    presentationRefresh();
    drawingsEdited();
    update();
}
