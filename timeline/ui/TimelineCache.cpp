#include "timeline/ui/TimelineCache.h"

#include "timeline/ui/TimelineViewPass.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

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

double TimelineCache::numberWidth(int number)
{
    // Row numbers start at 1 and stay within a row's length; others are measured each time.
    constexpr int keptUpTo = 1'000'000;
    if (number < 0 || number >= keptUpTo)
        return numberText(number).size().width();
    const auto index = static_cast<std::size_t>(number);
    if (index >= m_numberWidths.size())
        m_numberWidths.resize(std::max(index + 1, m_numberWidths.size() * 2), -1);
    float& width = m_numberWidths[index];
    if (width < 0)
        width = static_cast<float>(numberText(number).size().width());
    return width;
}

TimelineCache::BarPieces& TimelineCache::barPieces(const QColor& fill, const QColor& outline)
{
    // A handful of row colours in practice; a flood of colours starts over rather than growing without end.
    constexpr qsizetype maximumColourPairs = 256;
    const QPair<QRgb, QRgb> key(fill.rgba(), outline.rgba());
    if (m_lastPieces && key == m_lastPiecesKey)
        return *m_lastPieces;
    auto found = m_barPieces.find(key);
    if (found == m_barPieces.end()) {
        if (m_barPieces.size() >= maximumColourPairs) {
            m_barPieces.clear();
            m_wholeBars = 0;
        }
        found = m_barPieces.insert(key, BarPieces());
        found->fill = fill;
        found->outline = outline;
    }
    // An insertion may move the others: only the one just found is kept.
    m_lastPiecesKey = key;
    m_lastPieces = &*found;
    return *found;
}

namespace {

// A bar drawn as the canvas draws it, into an image of its own: the piece holds exactly its pixels.
const TimelineCache::Image& barPiece(TimelineCache::Image& kept, const QColor& fill, const QColor& outline,
    int imageWidth, double barLeft, double barWidth)
{
    using namespace timelineview;
    if (kept.isNull()) {
        QImage image(imageWidth, static_cast<int>(TimelineView::rowHeight), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter paint(&image);
        paint.setRenderHint(QPainter::Antialiasing, true);
        paint.setPen(QPen(outline, rowOutlineWidth));
        paint.setBrush(fill);
        paint.drawRoundedRect(QRectF(barLeft, barInset, barWidth, barHeight), 3, 3);
        paint.end();
        kept.set(std::move(image));
    }
    return kept;
}

} // namespace

const TimelineCache::Image& TimelineCache::BarPieces::leftEnd(int step)
{
    return barPiece(left[step], fill, outline, 6, 1 + double(step) / steps, timelineview::pieceSourceWidth);
}

const TimelineCache::Image& TimelineCache::BarPieces::rightEnd(int step)
{
    using timelineview::pieceSourceWidth;
    return barPiece(right[step], fill, outline, 6, 4 + double(step) / steps - pieceSourceWidth, pieceSourceWidth);
}

const TimelineCache::Image& TimelineCache::BarPieces::middleColumn()
{
    using timelineview::pieceSourceWidth;
    return barPiece(middle, fill, outline, 1, -pieceSourceWidth / 2, pieceSourceWidth);
}

const TimelineCache::Image& TimelineCache::BarPieces::sharedColumn(int leftStep, int rightStep)
{
    return barPiece(close[static_cast<std::size_t>(leftStep * steps + rightStep)], fill, outline, 1,
        double(leftStep) / steps - 3, closeGap + double(rightStep - leftStep) / steps);
}

const TimelineBandLayer::Source& TimelineCache::wholeBar(BarPieces& pieces, int gap, int leftStep, int rightStep)
{
    constexpr int steps = BarPieces::steps;
    constexpr int closeGap = BarPieces::closeGap;
    // A few hundred bytes each; bars of every length and colour at once start over rather than grow without end.
    constexpr int maximumWholeBars = 8192;
    gap = std::clamp(gap, closeGap, int(BarPieces::widestWhole));
    if (pieces.whole.empty())
        pieces.whole.resize(std::size_t(BarPieces::widestWhole - closeGap + 1) * steps * steps);
    auto& made = pieces.whole[std::size_t(((gap - closeGap) * steps + leftStep) * steps + rightStep)];
    if (made.width > 0)
        return made;
    if (++m_wholeBars > maximumWholeBars) {
        for (BarPieces& each : m_barPieces) {
            for (auto& bar : each.whole)
                bar = {};
        }
        m_wholeBars = 1;
    }
    QImage bar(gap + 3, static_cast<int>(TimelineView::rowHeight), QImage::Format_ARGB32_Premultiplied);
    bar.fill(Qt::transparent);
    const auto columns = [&bar](int at, const QImage& from, int fromColumn, int count) {
        for (int row = 0; row < bar.height(); ++row) {
            const QRgb* source = reinterpret_cast<const QRgb*>(from.constScanLine(row)) + fromColumn;
            std::copy(source, source + count, reinterpret_cast<QRgb*>(bar.scanLine(row)) + at);
        }
    };
    // Where the canvas lays each piece, from the column before the left edge's.
    if (gap == closeGap) {
        columns(0, pieces.leftEnd(leftStep).image, 0, 4);
        columns(4, pieces.sharedColumn(leftStep, rightStep).image, 0, 1);
        columns(5, pieces.rightEnd(rightStep).image, 2, 4);
    } else {
        columns(0, pieces.leftEnd(leftStep).image, 0, 5);
        for (int middle = 5; middle < gap - 2; ++middle)
            columns(middle, pieces.middleColumn().image, 0, 1);
        columns(gap - 2, pieces.rightEnd(rightStep).image, 1, 5);
    }
    made = TimelineBandLayer::Source::of(bar);
    return made;
}

const TimelineCache::Image& TimelineCache::numberImage(int number, int digits, const QColor& color, const QFont& font, int quarter)
{
    // Only starts of numbers, a few digits long, in a handful of colours: a flood starts over.
    constexpr qsizetype maximumImages = 4096;
    if (font != m_numberFont) {
        dropNumberImages();
        m_numberFont = font;
    }
    int length = 1;
    for (int rest = number; rest >= 10; rest /= 10)
        ++length;
    const int shownLength = std::clamp(digits, 1, length);
    int shown = number;
    for (int i = shownLength; i < length; ++i)
        shown /= 10;
    // The digits shown, their count, the placement and the colour.
    const quint64 key = (quint64(std::max(0, shown)) << 40) | (quint64(shownLength & 0xf) << 36)
        | (quint64(quarter & 3) << 32) | quint64(color.rgba());
    // Bars side by side have numbers one apart, mostly with the same first digits.
    if (m_lastNumberImage && key == m_lastNumberKey)
        return *m_lastNumberImage;
    auto found = m_numberImages.find(key);
    if (found == m_numberImages.end()) {
        if (m_numberImages.size() >= maximumImages)
            dropNumberImages();
        QStaticText text(QString::number(number).left(shownLength));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        QImage image(static_cast<int>(std::ceil(text.size().width())) + 2,
            static_cast<int>(std::ceil(text.size().height())) + 1, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter paint(&image);
        paint.setFont(font);
        paint.setPen(color);
        paint.drawStaticText(QPointF(quarter / 4.0, 0), text);
        paint.end();
        found = m_numberImages.insert(key, Image());
        found->set(std::move(image));
    }
    // An insertion may move the others: only the one just found is kept.
    m_lastNumberKey = key;
    m_lastNumberImage = &*found;
    return *found;
}

const TimelineBandLayer::Source* TimelineCache::numberPicture(
    int number, double fraction, const QColor& color, const QFont& font, int dpi)
{
    // Pictures of about a thousand bytes, for the numbers of the bars in view: a window full of them is a few
    // thousand. More start over rather than grow without end.
    constexpr qsizetype maximumPictures = 8192;
    if (font != m_numberPictureFont || dpi != m_numberPictureDpi) {
        dropNumberPictures();
        m_numberPictureFont = font;
        m_numberPictureDpi = dpi;
    }
    const NumberPictureKey key { number, color.rgba(), fraction };
    auto found = m_numberPictures.find(key);
    if (found != m_numberPictures.end())
        return &*found;
    // Once is not enough: while zooming, or at a zoom shown once, drawing the picture costs more than the text.
    if (!m_numbersSeenOnce.contains(key)) {
        if (m_numbersSeenOnce.size() >= 4 * maximumPictures)
            m_numbersSeenOnce.clear();
        m_numbersSeenOnce.insert(key);
        return nullptr;
    }
    m_numbersSeenOnce.remove(key);
    if (m_numberPictures.size() >= maximumPictures)
        dropNumberPictures();
    const QStaticText& text = numberText(number);
    // Room on either side for ink outside the text's box.
    QImage image(static_cast<int>(std::ceil(text.size().width())) + 2 * numberMargin + 1,
        static_cast<int>(std::ceil(text.size().height())) + 2, QImage::Format_ARGB32_Premultiplied);
    // Text sized as on the device the bar is painted on.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::transparent);
    QPainter paint(&image);
    paint.setFont(font);
    paint.setPen(color);
    paint.drawStaticText(QPointF(numberMargin + fraction, 0), text);
    paint.end();
    return &*m_numberPictures.insert(key, TimelineBandLayer::Source::of(image));
}

void TimelineCache::dropNumberPictures()
{
    m_droppedNumberPictures = std::exchange(m_numberPictures, {});
    m_numbersSeenOnce.clear();
}

void TimelineCache::dropNumberImages()
{
    m_droppedNumberImages = std::exchange(m_numberImages, {});
    m_lastNumberImage = nullptr;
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
