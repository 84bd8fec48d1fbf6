/*
 * Shows one shared hover bubble as a window of its own. Each call to show records the connected
 * object, fits the bubble to the text, places it beside the given rectangle and raises it; the
 * painting adds the dark rounded shape behind the label.
 */
#include "video/ui/MultiAnglePopover.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>

MultiAnglePopover& MultiAnglePopover::shared()
{
    // Owned by no window, released with the application.
    static QPointer<MultiAnglePopover> popover;
    if (!popover)
        popover = new MultiAnglePopover();
    return *popover;
}

MultiAnglePopover::MultiAnglePopover()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("multiAnglePopover"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Showing the bubble must not take activation from the video's window, since the dots ask for
    // an active window before they show their text.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    m_label = new QLabel(this);
    m_label->move(10, 10);
    m_label->resize(50, 22);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgbF(1, 1, 1, 0.95));
    m_label->setPalette(palette);
}

QString MultiAnglePopover::text() const
{
    return m_label->text();
}

void MultiAnglePopover::show(const QString& text, const QRect& rect, QWidget* view, Qt::Edge edge, QObject* connected)
{
    m_connected = connected;
    m_label->setText(text);
    // The label has to take its new size first, as the bubble's width and the position both follow
    // from it. A label 80 × 17 gives a bubble 100 × 35 with the label at (10, 9).
    m_label->adjustSize();
    m_label->move(10, (35 - m_label->height()) / 2);
    resize(m_label->width() + 20, 35);
    if (view) {
        const QRect global(view->mapToGlobal(rect.topLeft()), rect.size());
        QPoint at;
        switch (edge) {
        case Qt::LeftEdge:
            at = QPoint(global.left() - width() - 4, global.center().y() - height() / 2);
            break;
        case Qt::RightEdge:
            at = QPoint(global.right() + 4, global.center().y() - height() / 2);
            break;
        case Qt::TopEdge:
            at = QPoint(global.center().x() - width() / 2, global.top() - height() - 4);
            break;
        case Qt::BottomEdge:
            at = QPoint(global.center().x() - width() / 2, global.bottom() + 4);
            break;
        }
        move(at);
    }
    // Qualified because the five-argument show hides the inherited one.
    QWidget::show();
    raise();
}

void MultiAnglePopover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bubble;
    bubble.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(bubble, QColor(30, 30, 30, 230));
}
