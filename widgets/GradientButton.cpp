/*
 * Draws a button as a rounded gradient with the style's label and focus frame on top, or as an
 * ordinary push button when either colour is invalid. paintEvent reads the public colours afresh
 * at each redraw and gets the angle, which depends on the pressed state, from drawnAngle.
 */
#include "widgets/GradientButton.h"

#include "widgets/AngledGradient.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

GradientButton::GradientButton(QWidget* parent)
    : QPushButton(parent)
{
}

GradientButton::GradientButton(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
}

void GradientButton::paintEvent(QPaintEvent* event)
{
    if (!gradientInitialColor.isValid() || !gradientFinalColor.isValid()) {
        QPushButton::paintEvent(event);
        return;
    }
    {
        // This painter must end with its block, before the style painter opens on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(rounded, angledGradient(QRectF(rect()), drawnAngle(), gradientInitialColor, gradientFinalColor));
    }
    // The style's own bevel would cover the gradient: the label and the focus frame go over it.
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    painter.drawControl(QStyle::CE_PushButtonLabel, option);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
