/*
 * A tool button that offers its events to the shared popover first and passes the rest to
 * QToolButton.
 */
#include "services/ui/NSButtonTooltip.h"

NSButtonTooltip::NSButtonTooltip(QWidget* parent)
    : QToolButton(parent)
{
}

bool NSButtonTooltip::event(QEvent* event)
{
    if (NSButtonTooltipPopover::handleControlEvent(*this, event, m_toolTipText, m_tooltipPreferredEdge))
        return true;
    return QToolButton::event(event);
}
