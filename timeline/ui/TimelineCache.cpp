#include "timeline/ui/TimelineCache.h"

TimelineCache& TimelineCache::shared()
{
    static TimelineCache cache;
    return cache;
}

QColor TimelineCache::textColor(const QColor& color)
{
    for (const auto known : { Qt::darkGray, Qt::black, Qt::white }) {
        if (color == QColor(known))
            return QColor(known);
    }
    return QColor(Qt::black);
}

const QStaticText& TimelineCache::numberText(int number)
{
    auto found = m_numbers.find(number);
    if (found == m_numbers.end()) {
        QStaticText text(QString::number(number));
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        found = m_numbers.insert(number, text);
    }
    return *found;
}

TimelineCache::BarPieces& TimelineCache::barPieces(const QColor& fill, const QColor& outline)
{
    // A handful of row colours in practice; a flood of colours starts over rather than growing without end.
    constexpr qsizetype maximumColourPairs = 256;
    const QPair<QRgb, QRgb> key(fill.rgba(), outline.rgba());
    auto found = m_barPieces.find(key);
    if (found == m_barPieces.end()) {
        if (m_barPieces.size() >= maximumColourPairs)
            m_barPieces.clear();
        found = m_barPieces.insert(key, BarPieces());
    }
    return *found;
}

QColor TimelineCache::eventRowColor(int index, int count)
{
    double hue = 0;
    const double step = count > 0 ? 1.0 / count : 0;
    for (int i = 0; i < index; ++i)
        hue += step;
    if (hue >= 1)
        return QColor::fromRgbF(1, 0, 0, 1);
    return QColor::fromHsvF(static_cast<float>(hue), 1, 1, 1);
}
