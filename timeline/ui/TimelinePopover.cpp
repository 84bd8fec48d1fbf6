#include "timeline/ui/TimelinePopover.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

TimelinePopover::TimelinePopover(QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::ToolTipBase);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::RichText);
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

namespace {

// Each line a paragraph of its own, which takes its direction from its own text: an Arabic comment reads from the
// right while "Comment:" above it still reads from the left. As plain text the first line's letters would set the
// direction of all of them.
QString paragraphs(const QString& text)
{
    // A marker's or a timed event's line starts with its time, which reads from the left whatever the name after it.
    static const QRegularExpression timed(QStringLiteral("^-?\\d{2,}:\\d{2}:\\d{2}\\.\\d{3}: "));
    QString html;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        html += timed.match(line).hasMatch() ? QStringLiteral("<p dir=\"ltr\"") : QStringLiteral("<p");
        // An empty paragraph would take no height: the blank line before "Comment:" stays.
        html += QStringLiteral(" style=\"margin:0; white-space:pre-wrap\">")
            + (line.isEmpty() ? QStringLiteral("&nbsp;") : line.toHtmlEscaped()) + QStringLiteral("</p>");
    }
    return html;
}

} // namespace

void TimelinePopover::setContent()
{
    const QString html = paragraphs(content);
    m_label->setText(html);
    const bool badge = !icon.isNull();
    m_badge->setVisible(badge);
    if (badge)
        m_badge->setPixmap(icon.pixmap(20, 20));
    // As wide as its longest line up to 300, where it wraps: a word-wrapped label left to itself narrows a short
    // text to a quarter of that and breaks a marker's time from its name.
    QTextDocument measure;
    measure.setDocumentMargin(0);
    measure.setDefaultFont(m_label->font());
    measure.setHtml(html);
    const int natural = static_cast<int>(std::ceil(measure.idealWidth())) + 1;
    m_label->setFixedWidth(std::clamp(natural, badge ? 40 : 0, maximumTextWidth));
    adjustSize();
}

void TimelinePopover::showBeside(const QPoint& pointer)
{
    QPoint place = pointer + QPoint(5, 15);
    const QScreen* screen = QGuiApplication::screenAt(pointer);
    if (!screen && parentWidget())
        screen = parentWidget()->screen();
    if (screen) {
        // The timeline lies at the bottom of the window: a tip below the pointer would often be cut off there.
        const QRect area = screen->availableGeometry();
        const QSize size = this->size();
        if (place.y() + size.height() > area.bottom() + 1)
            place.setY(pointer.y() - 5 - size.height());
        place.setX(std::max(area.left(), std::min(place.x(), area.right() + 1 - size.width())));
        place.setY(std::max(area.top(), place.y()));
    }
    move(place);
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
