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
    // The shaped glyphs stay with the layout, so that drawing it again does not shape the text again.
    m_layout.setCacheEnabled(true);
    // Laid out once, every line at the left of an unbounded line; then each is moved within the widest line's
    // width by the alignment.
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    m_layout.setTextOption(option);
    double width = 0;
    double height = 0;
    m_layout.beginLayout();
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
    }
    m_layout.endLayout();
    const double shift = m_text.alignment & Qt::AlignRight ? 1 : m_text.alignment & Qt::AlignHCenter ? 0.5 : 0;
    if (shift != 0) {
        for (int index = 0; index < m_layout.lineCount(); ++index) {
            QTextLine line = m_layout.lineAt(index);
            line.setPosition(QPointF((width - line.naturalTextWidth()) * shift, line.position().y()));
        }
    }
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
    // Text well within its clip needs no clip of its own (which costs a painter state): the margin takes the
    // glyphs that overhang their advance or rise past the line.
    const double line = m_layout.lineCount() > 0 ? m_layout.lineAt(0).height() : 0;
    if (clip.contains(m_box.adjusted(-line / 2, -line / 4, line / 2, line / 4))) {
        const QPen pen = painter.pen();
        painter.setPen(m_text.color);
        m_layout.draw(&painter, m_box.topLeft());
        painter.setPen(pen);
        return;
    }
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
