#include "reports/ui/ReportTextLayoutCache.h"

#include <QPainter>
#include <QTextLine>
#include <QTextOption>

ReportTextLayoutCache::ReportTextLayoutCache(Text text)
    : m_text(std::move(text))
{
    QString laidOut = m_text.text;
    laidOut.replace(QLatin1Char('\n'), QChar::LineSeparator);
    m_layout.setText(laidOut);
    m_layout.setFont(m_text.font);
    QTextOption option(m_text.alignment);
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    // Measured first, then laid out again at the widest line's width, so that each line sits by the alignment.
    double width = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(1e6);
        width = std::max(width, line.naturalTextWidth());
    }
    m_layout.endLayout();
    double height = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout.endLayout();
    const QPointF origin(m_text.point.x() - m_text.anchor.x() * width, m_text.point.y() - m_text.anchor.y() * height);
    m_box = QRectF(origin, QSizeF(width, height));
}

bool ReportTextLayoutCache::holds(const Text& text) const
{
    return m_text.text == text.text && m_text.font == text.font && m_text.alignment == text.alignment
        && m_text.color == text.color && m_text.point == text.point && m_text.anchor == text.anchor;
}

void ReportTextLayoutCache::paint(QPainter& painter, const QRectF& clip) const
{
    painter.save();
    painter.setClipRect(clip, Qt::IntersectClip);
    painter.setPen(m_text.color);
    m_layout.draw(&painter, m_box.topLeft());
    painter.restore();
}

std::shared_ptr<ReportTextLayoutCache> ReportTextLayoutCache::draw(QPainter& painter, const Text& text,
    const QRectF& clip, const std::shared_ptr<ReportTextLayoutCache>& previous, bool keep)
{
    std::shared_ptr<ReportTextLayoutCache> cache
        = previous && previous->holds(text) ? previous : std::make_shared<ReportTextLayoutCache>(text);
    cache->paint(painter, clip);
    return keep ? cache : nullptr;
}
