/*
 * Relays picked colours to the target's callback and display requests to the installed window
 * hooks.
 */
#include "drawing/QorlColorPanel.h"

QorlColorPanel& QorlColorPanel::shared()
{
    static QorlColorPanel panel;
    return panel;
}

void QorlColorPanel::setColor(const QColor& color)
{
    m_color = color;
    const QColor srgb = color.isValid() ? color.toRgb() : QColor();
    // An invalid colour drops the callback too, so later picks reach nobody until a new one is
    // set.
    if (!m_target || !m_callback || !srgb.isValid()) {
        m_callback = {};
        return;
    }
    m_callback(srgb);
}

void QorlColorPanel::showColor(const QColor& color)
{
    m_color = color;
    if (m_window.colorShown)
        m_window.colorShown();
}

void QorlColorPanel::orderFront()
{
    if (m_window.show)
        m_window.show();
}
