/*
 * A combo box that offers its events to the shared tooltip popover first and passes the rest to
 * QComboBox.
 */
#include "services/ui/NSPopUpButtonToolTip.h"

NSPopUpButtonToolTip::NSPopUpButtonToolTip(QWidget* parent)
    : QComboBox(parent)
{
}

bool NSPopUpButtonToolTip::event(QEvent* event)
{
    if (NSButtonTooltipPopover::handleControlEvent(*this, event, m_toolTipText, m_tooltipPreferredEdge))
        return true;
    return QComboBox::event(event);
}
