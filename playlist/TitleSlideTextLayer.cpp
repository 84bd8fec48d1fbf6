#include "playlist/TitleSlideTextLayer.h"

#include "playlist/PlaylistTitleSlideStyle.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

bool isQuarterTurn(const QTransform& transform)
{
    return std::abs(transform.m11()) < 1e-9 && std::abs(transform.m22()) < 1e-9;
}

// The font the default name stands for on this system.
QFont defaultTitleSlideFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setWeight(QFont::ExtraLight);
    return font;
}

// The largest size in [lo, hi] for which `fits` holds, lo - 1 when it holds for none; `fits` holds below a size and
// not above it. Steps out from the guess, doubling, until the boundary is between two sizes measured, then halves.
template <class Fits>
int largestFitting(int lo, int hi, int guess, const Fits& fits)
{
    int good = lo - 1; // the largest size known to fit
    int bad = hi + 1; // the smallest size known not to
    guess = std::clamp(guess, lo, hi);
    if (fits(guess)) {
        good = guess;
        for (int step = 1; good < hi; step *= 2) {
            const int probe = std::min(good + step, hi);
            if (!fits(probe)) {
                bad = probe;
                break;
            }
            good = probe;
        }
    } else {
        bad = guess;
        for (int step = 1; bad > lo; step *= 2) {
            const int probe = std::max(bad - step, lo);
            if (fits(probe)) {
                good = probe;
                break;
            }
            bad = probe;
        }
    }
    while (bad - good > 1) {
        const int middle = good + (bad - good) / 2;
        if (fits(middle))
            good = middle;
        else
            bad = middle;
    }
    return good;
}

} // namespace

TitleSlideTextLayer::TitleSlideTextLayer()
{
    fontFamilyName = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

QRectF TitleSlideTextLayer::outerFrame() const
{
    const QRectF box = bounds();
    QRectF local(-box.width() / 2, -box.height() / 2, box.width(), box.height());
    return transform.mapRect(local).translated(position());
}

void TitleSlideTextLayer::setOuterFrame(const QRectF& frame)
{
    setPosition(frame.center());
    if (isQuarterTurn(transform))
        setBounds(QRectF(0, 0, frame.height(), frame.width()));
    else
        setBounds(QRectF(0, 0, frame.width(), frame.height()));
}

QFont TitleSlideTextLayer::fontNamed(const QString& name, double pixelSize)
{
    QFont font;
    if (name == QLatin1String(PlaylistTitleSlideStyle::defaultFont))
        font = defaultTitleSlideFont();
    else if (!name.isEmpty() && QFontDatabase::hasFamily(name))
        font = QFont(name);
    else
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

Qt::Alignment TitleSlideTextLayer::alignmentFlags(const QString& mode)
{
    if (mode == QLatin1String("center"))
        return Qt::AlignHCenter;
    if (mode == QLatin1String("right"))
        return Qt::AlignRight;
    if (mode == QLatin1String("justified"))
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

void TitleSlideTextLayer::fitText()
{
    m_measurements = 0;
    if (type == PlaylistTitleSlideLayoutType::Text) {
        const Layer* slide = superlayer() ? superlayer()->superlayer() : nullptr;
        const double width = slide ? slide->frame().width() : outerFrame().width();
        fontSize = width / titleSlideFontDivisor(textFontSize);
        font = fontNamed(fontFamilyName, fontSize);
        wrapped = true;
        return;
    }
    wrapped = false;
    const QSizeF box = outerFrame().size();
    auto measure = [&](int size) {
        ++m_measurements;
        return QFontMetricsF(fontNamed(fontFamilyName, size)).size(Qt::TextSingleLine, string);
    };
    auto inBox = [&](const QSizeF& text) { return text.width() < box.width() && text.height() < box.height(); };
    auto fits = [&](int size) { return inBox(measure(size)); };
    // A line grows about in proportion to its size: the first size measured predicts where it stops fitting, and a
    // few sizes around that settle it, where trying sizes one by one asked the font system for hundreds.
    const QSizeF first = measure(firstFitSize);
    double scale = std::numeric_limits<double>::max();
    if (first.width() > 0)
        scale = std::min(scale, box.width() / first.width());
    if (first.height() > 0)
        scale = std::min(scale, box.height() / first.height());
    const int guess = int(std::clamp(std::floor(firstFitSize * scale), 0.0, double(largestFitSize)));
    int size = 0;
    int fontPixelSize = 0;
    if (inBox(first)) {
        // One below the first size that does not fit, and never the largest itself.
        const int largest = largestFitting(firstFitSize + 1, largestFitSize, guess, fits);
        size = std::min(largest, largestFitSize - 1);
        fontPixelSize = std::min(largest + 1, largestFitSize);
    } else {
        // Down to the largest size that fits (the smallest when none does), the size the growth above also ends
        // at: a size above it would be cut with an ellipsis where the title fits.
        size = std::max(largestFitting(smallestFitSize, firstFitSize - 1, guess, fits), smallestFitSize);
        fontPixelSize = size;
    }
    font = fontNamed(fontFamilyName, fontPixelSize);
    fontSize = size;
}

void TitleSlideTextLayer::paintContent(QPainter& painter, double) const
{
    if (string.isEmpty() || !foregroundColor.isValid() || fontSize <= 0)
        return;
    const QRectF box = bounds();
    painter.save();
    // Glyphs are drawn y-down: mirror the box onto itself.
    painter.translate(0, box.top() + box.bottom());
    painter.scale(1, -1);
    // Fonts come in whole pixel sizes: a fractional size is drawn from a larger one, scaled down.
    const double whole = std::round(fontSize);
    const double scale = std::abs(fontSize - whole) < 1e-6 ? 1.0 : fontSize / 100.0;
    QFont drawn = font;
    drawn.setPixelSize(std::max(1, int(scale == 1.0 ? whole : 100)));
    QRectF area = box;
    if (scale != 1.0) {
        painter.translate(box.topLeft());
        painter.scale(scale, scale);
        area = QRectF(0, 0, box.width() / scale, box.height() / scale);
    }
    painter.setFont(drawn);
    painter.setPen(foregroundColor);
    const int flags = static_cast<int>(alignment) | Qt::AlignTop;
    if (wrapped) {
        painter.drawText(area, flags | Qt::TextWordWrap, string);
    } else {
        const QFontMetricsF metrics(drawn);
        const QString shown = metrics.elidedText(string, Qt::ElideRight, area.width());
        // A line's ink, not its glyphs' advance, meets the edge its alignment names: without this a large title
        // stands visibly in from its frame by the first (or last) letter's side bearing.
        if (!shown.isEmpty() && (alignment & Qt::AlignLeft))
            area.translate(-metrics.leftBearing(shown.front()), 0);
        else if (!shown.isEmpty() && (alignment & Qt::AlignRight))
            area.translate(metrics.rightBearing(shown.back()), 0);
        painter.drawText(area, flags | Qt::TextSingleLine, shown);
    }
    painter.restore();
}
