/*
 * Draws the angle dots over the video and links their hover to the one shared popover. A dot shows
 * its text there when the pointer enters and closes the popover on leaving if it still belongs to
 * that dot. addDot builds a ready dot for a layout, and a click passes the dot's tag on to the
 * host.
 */
#include "video/ui/MultiAngleButton.h"

#include "platform/Localized.h"
#include "video/AngleLayout.h"
#include "video/ui/MultiAnglePopover.h"

#include <QBoxLayout>
#include <QEnterEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPixmap>

MultiAngleButton::MultiAngleButton(const QIcon& image, std::function<void(MultiAngleButton&)> action, QWidget* parent)
    : QPushButton(parent)
{
    setIcon(image);
    setIconSize(QSize(14, 14));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; padding: 2px; }"));
    // Translucent like the rest of the controls over the picture.
    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(0.7);
    setGraphicsEffect(opacity);
    setAttribute(Qt::WA_Hover);
    connect(this, &QPushButton::clicked, this, [this, action = std::move(action)] {
        if (action)
            action(*this);
    });
}

void MultiAngleButton::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    // The rectangle is in this dot's own coordinates, and the dot registers itself as the
    // connected object, which leaveEvent compares.
    if (popupText && window()->isActiveWindow())
        MultiAnglePopover::shared().show(*popupText, rect(), this, Qt::LeftEdge, this);
}

void MultiAngleButton::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    MultiAnglePopover& popover = MultiAnglePopover::shared();
    // Moving straight onto the next dot may bring its enter before this exit: the popover is then its own.
    if (popover.connectedObject() == this)
        popover.close();
}

QIcon MultiAngleButton::dotImage(bool current, const std::optional<QColor>& tint)
{
    // Drawn at twice the 14-pixel icon size, which keeps the ring sharp on dense screens.
    QPixmap picture(28, 28);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint ? *tint : QColor(Qt::white);
    painter.setPen(QPen(color, 2.5));
    painter.setBrush(Qt::NoBrush);
    // The 2.5 pen straddles the outline, so the ring reaches from 0.75 to 27.25 and is not cut off
    // at the pixmap's edge.
    painter.drawEllipse(QRectF(2, 2, 24, 24));
    if (current) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(7.5, 7.5, 13, 13));
    }
    painter.end();
    return QIcon(picture);
}

MultiAngleButton* MultiAngleButton::addDot(
    const AngleLayout& layout, int index, bool current, std::function<void(int tag)> action, QWidget* parent)
{
    // The tag is set after construction; the closure reads it from the button at the click, so it
    // gets the current value.
    auto* dot = new MultiAngleButton(
        dotImage(current, layout.color),
        [action = std::move(action)](MultiAngleButton& button) {
            if (action)
                action(button.tag);
        },
        parent);
    dot->tag = index;
    dot->popupText = localized("Switch to %@", "Switch to an other angle with name. param = angle name", layout.title);
    // A parent without a box layout still owns the dot, but its position is then left to the
    // caller.
    if (auto* row = qobject_cast<QBoxLayout*>(parent->layout()))
        row->addWidget(dot, 0, Qt::AlignCenter);
    return dot;
}
