#include "drawing/ui/DrawingView.h"

#include "drawing/DrawingObject.h"
#include "drawing/DrawingObjectShape.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/QorlColorPanel.h"
#include "drawing/ui/ColorPickerView.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingToolSubToolbar.h"
#include "services/PreferenceIdentifier.h"
#include "services/Preferences.h"

namespace {

bool overlayNumbersDiffer(double a, double b)
{
    return !(a == b);
}

// The width key of a tool kind; none for the kinds without a width of their own.
const char* lineWidthKey(DrawingObjectType type)
{
    using K = PreferenceIdentifier::DrawingTool;
    using T = DrawingObjectType;
    switch (type) {
    case T::line:
        return K::Line::DrawingToolLineLineWidthV2;
    case T::oval:
        return K::Shape::Oval::DrawingToolShapeOvalLineWidthV2;
    case T::rect:
        return K::Shape::Rect::DrawingToolShapeRectLineWidthV2;
    case T::area:
        return K::Area::DrawingToolAreaLineWidthV2;
    case T::freehand:
        return K::Freehand::DrawingToolFreehandLineWidthV2;
    case T::spotlight:
        return K::SpotLight::DrawingToolSpotlightLineWidthV2;
    case T::pointer:
        return K::Pointer::DrawingToolPointerLineWidthV2;
    case T::spotlightConnector:
        return K::SpotLightConnector::DrawingToolSpotLightConnectorLineWidthV2;
    case T::movePlayer:
        return K::MovePlayer::DrawingToolMovePlayerLineWidthV2;
    case T::zoom:
        return K::Zoom::DrawingToolZoomWidthV2;
    case T::quadrant:
        return K::Quadrant::DrawingToolQuadrantLineWidth;
    case T::none:
    case T::text:
    case T::calloutPlayer:
        break;
    }
    return nullptr;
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
    const long long step = static_cast<long long>(index) + 1;
    if (m_drawingToolMainToolbar) {
        if (const char* key = lineWidthKey(m_drawingToolMainToolbar->selectedType()))
            Preferences::set(QString::fromLatin1(key), step);
    }
    const auto selected = firstSelectedObject();
    if (!std::dynamic_pointer_cast<DrawingObjectShape>(selected))
        return;
    const auto shape = m_drawingTool->editableObject<DrawingObjectShape>(selected);
    if (!shape)
        return;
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
