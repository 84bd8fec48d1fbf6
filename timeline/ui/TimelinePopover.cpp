#include "timeline/ui/TimelinePopover.h"

#include <QGridLayout>
#include <QLabel>

TimelinePopover::TimelinePopover(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    m_label->setMaximumWidth(300);
    QFont font = m_label->font();
    font.setPixelSize(12);
    m_label->setFont(font);
    m_label->setForegroundRole(QPalette::ToolTipText);
    m_badge = new QLabel(this);
    m_badge->setFixedSize(20, 20);
    m_badge->hide();
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_label, 0, 0);
    layout->addWidget(m_badge, 0, 1, Qt::AlignTop | Qt::AlignRight);
}

void TimelinePopover::setContent()
{
    m_label->setText(content);
    const bool badge = !icon.isNull();
    m_badge->setVisible(badge);
    if (badge) {
        m_badge->setPixmap(icon.pixmap(20, 20));
        m_label->setMinimumWidth(40);
    } else {
        m_label->setMinimumWidth(0);
    }
    adjustSize();
}

void TimelinePopover::showAt(const QPoint& globalPosition)
{
    move(globalPosition);
    show();
}

const QString& TimelinePopover::shownText() const
{
    return content;
}

bool TimelinePopover::showsIcon() const
{
    return !icon.isNull() && m_badge->isVisibleTo(this);
}
