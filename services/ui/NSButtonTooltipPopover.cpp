/*
 * Shows hover tooltips for several kinds of control in one shared window. A control's event()
 * calls handleControlEvent(), which keeps the control's text up to date and, on enter, passes it
 * with the rectangle from anchorRect() to showTooltip(). That method records the control as the
 * connected object, and the leave event checks this record before hiding.
 */
#include "services/ui/NSButtonTooltipPopover.h"

#include <QEvent>
#include <QLabel>

NSButtonTooltipPopover& NSButtonTooltipPopover::shared()
{
    static auto* popover = new NSButtonTooltipPopover;
    return *popover;
}

NSButtonTooltipPopover::NSButtonTooltipPopover()
    : QFrame(nullptr, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("NSButtonTooltipPopover"));
    setFrameShape(QFrame::StyledPanel);
    // Showing the popover must not take the activation from the window under the pointer.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel(this);
    m_label->move(10, 10);
}

QString NSButtonTooltipPopover::text() const
{
    return m_label->text();
}

void NSButtonTooltipPopover::showTooltip(
    const QString& text, QWidget* control, QWidget* positioningView, const QRect& rect, unsigned edge)
{
    m_connectedObject = control;
    m_anchor = rect;
    m_label->setText(text);
    QPalette palette = m_label->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.95);
    palette.setColor(QPalette::WindowText, color);
    m_label->setPalette(palette);
    m_label->adjustSize();
    // The 20 are the label's margins of 10 left and right. The height is fixed, so the label is
    // centred in it: one 17 high moves to y = 9.
    resize(m_label->width() + 20, 35);
    m_label->move(10, (height() - m_label->height()) / 2);
    const QRect global(positioningView->mapToGlobal(rect.topLeft()), rect.size());
    QPoint place;
    switch (edge) {
    case minX:
        place = QPoint(global.left() - width(), global.center().y() - height() / 2);
        break;
    case minY:
        place = QPoint(global.center().x() - width() / 2, global.top() - height());
        break;
    case maxY:
        place = QPoint(global.center().x() - width() / 2, global.bottom() + 1);
        break;
    default:
        // QRect::right() is the last column inside the rectangle, hence the + 1: with left 100 and
        // width 50 it is 149, and the popover starts at 150.
        place = QPoint(global.right() + 1, global.center().y() - height() / 2);
        break;
    }
    move(place);
    show();
}

QRect NSButtonTooltipPopover::anchorRect(const QWidget& control, unsigned edge)
{
    const QWidget* bar = control.parentWidget();
    if (!bar)
        return control.geometry();
    const QRect bounds = bar->rect();
    if (edge == minY || edge == maxY)
        return QRect(control.geometry().left(), bounds.top(), control.width(), bounds.height());
    // In a bar 200 wide, a control at y = 5 and 20 high gives (0, 5, 200, 20) for the left and
    // right edges.
    return QRect(bounds.left(), control.geometry().top(), bounds.width(), control.height());
}

bool NSButtonTooltipPopover::handleControlEvent(
    QWidget& control, QEvent* event, std::optional<QString>& text, unsigned edge)
{
    switch (event->type()) {
    case QEvent::ToolTipChange: {
        // Whatever sets the platform tooltip feeds the popover instead; clearing it here comes back once more.
        static bool clearing = false;
        // setToolTip() below sends this same event again before it returns; without the flag that
        // second pass would read the empty tooltip and erase the text just taken.
        if (clearing)
            return true;
        const QString given = control.toolTip();
        text = given.isEmpty() ? std::nullopt : std::optional<QString>(given);
        clearing = true;
        control.setToolTip(QString());
        clearing = false;
        return true;
    }
    case QEvent::ToolTip:
        return true;
    case QEvent::Enter:
        // The anchor is in the parent's coordinates, so a control without a parent shows nothing.
        // Returning false lets the control still handle its own hover.
        if (text && control.parentWidget())
            shared().showTooltip(*text, &control, control.parentWidget(), anchorRect(control, edge), edge);
        return false;
    case QEvent::Leave:
        // The pointer may already be over a neighbour, whose tooltip stays.
        if (shared().connectedObject() == &control)
            shared().hide();
        return false;
    default:
        return false;
    }
}
