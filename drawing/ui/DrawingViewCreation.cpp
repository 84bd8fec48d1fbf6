// The overlay's creation of a drawing at a mouse-down, by the toolbar's tool.
#include "drawing/DrawingObject.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/DrawingToolKind.h"
#include "drawing/ui/DrawingToolMainToolbar.h"
#include "drawing/ui/DrawingView.h"

void DrawingView::createObject(const QPointF& p)
{
    if (!m_drawingToolMainToolbar)
        return;
    const DrawingToolKind& tool = DrawingToolKind::of(m_drawingToolMainToolbar->selectedType());
    if (!tool.create)
        return;
    const DrawingToolCreation made = tool.create(*this, p);
    if (!made.object)
        return;
    made.object->isSelected = true;
    m_drawingTool->updateSelection(false);
    if (m_drawingToolMainToolbar)
        m_drawingToolMainToolbar->selectTool(*made.object);
    m_gestureEdited = true;
    // A drawing complete at once is not kept for the release: a drag moves it whole.
    if (made.drag == DrawingToolCreation::Drag::movesWhole)
        return;
    if (made.drag == DrawingToolCreation::Drag::staysOpen)
        m_isCreatingNewObject = false;
    m_tmpDrawingObject = made.object;
}
