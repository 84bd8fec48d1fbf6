#include "scheme/ui/HighlightButtonDraw.h"

#include "scheme/HighlightButton.h"

#include <QPainter>

void HighlightButtonDraw::draw(QPainter& painter, HighlightButton& button, bool, double alpha)
{
    painter.save();
    painter.setOpacity(alpha);
    painter.fillRect(button.rect(), button.effectiveColor());
    painter.restore();
}
