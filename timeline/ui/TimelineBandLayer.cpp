#include "timeline/ui/TimelineBandLayer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// x × a / 255 on each channel, rounded as the painter rounds it.
inline QRgb byteMul(QRgb x, uint a)
{
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = x + ((x >> 8) & 0xff00ff) + 0x800080;
    x &= 0xff00ff00;
    return x | t;
}

// Premultiplied `source` over `target`.
inline QRgb over(QRgb source, QRgb target)
{
    const uint alpha = qAlpha(source);
    if (alpha == 255)
        return source;
    if (alpha == 0)
        return target;
    return source + byteMul(target, 255 - alpha);
}

// `count` premultiplied pixels of `source` over `target`, four at a time where the processor can.
inline void overRun(const QRgb* source, QRgb* target, int count)
{
    int index = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    // x × a / 255 on 16-bit lanes, as byteMul rounds it.
    const auto multiply = [&](__m128i x, __m128i a) {
        x = _mm_mullo_epi16(x, a);
        x = _mm_add_epi16(x, _mm_srli_epi16(x, 8));
        return _mm_srli_epi16(_mm_add_epi16(x, half), 8);
    };
    for (; index + 4 <= count; index += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + index));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + index));
        __m128i inverse = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
        const __m128i low = multiply(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(inverse, inverse));
        const __m128i high = multiply(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(inverse, inverse));
        _mm_storeu_si128(
            reinterpret_cast<__m128i*>(target + index), _mm_add_epi8(s, _mm_packus_epi16(low, high)));
    }
#endif
    for (; index < count; ++index)
        target[index] = over(source[index], target[index]);
}

// A few pixels copied, without a library call for each run.
inline void copyRun(const QRgb* source, QRgb* target, int count)
{
    int index = 0;
#if defined(__SSE2__)
    for (; index + 4 <= count; index += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + index),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + index)));
    }
#endif
    for (; index < count; ++index)
        target[index] = source[index];
}

// Lays `color` over [from, to), whose pixels from `clear` on are transparent still.
inline void lay(QRgb* from, QRgb* clear, QRgb* to, QRgb color)
{
    const uint alpha = qAlpha(color);
    if (alpha == 0)
        return;
    std::fill(clear, to, color);
    if (alpha == 255) {
        std::fill(from, clear, color);
    } else {
        for (QRgb* pixel = from; pixel < clear; ++pixel)
            *pixel = color + byteMul(*pixel, 255 - alpha);
    }
}

} // namespace

void TimelineBandLayer::begin(QPainter& painter, int left, int right, int top, int height)
{
    close();
    height = std::max(0, height);
    if (m_image.height() < height) {
        m_image = QImage(windowWidth, height, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(0);
        m_bits = m_image.bits();
        m_stride = m_image.bytesPerLine();
    }
    m_left = left;
    m_right = std::max(left, right);
    m_top = top;
    m_bottom = top + height;
    m_windowLeft = left;
    if (!m_image.isNull() && m_right > m_left && height > 0)
        m_painter = &painter;
}

void TimelineBandLayer::paint()
{
    if (!m_painter || isEmpty())
        return;
    const QRect part(
        m_dirtyLeft - m_windowLeft, m_dirtyTop - m_top, m_dirtyRight - m_dirtyLeft, m_dirtyBottom - m_dirtyTop);
    m_painter->drawImage(QPoint(m_dirtyLeft, m_dirtyTop), m_image, part);
    for (int y = m_dirtyTop; y < m_dirtyBottom; ++y)
        std::fill(at(m_dirtyLeft, y), at(m_dirtyRight, y), 0);
    m_dirtyLeft = m_dirtyTop = std::numeric_limits<int>::max();
    m_dirtyRight = m_dirtyBottom = std::numeric_limits<int>::min();
}

void TimelineBandLayer::close()
{
    paint();
    m_painter = nullptr;
    m_dirtyLeft = m_dirtyTop = std::numeric_limits<int>::max();
    m_dirtyRight = m_dirtyBottom = std::numeric_limits<int>::min();
}

void TimelineBandLayer::cover(int left, int right)
{
    if (left >= m_windowLeft && right <= m_windowLeft + windowWidth)
        return;
    paint();
    // From the write on, as bars come from left to right; shifted left where the band ends sooner.
    m_windowLeft = std::max(m_left, std::min(left, m_right - windowWidth));
}

int TimelineBandLayer::clearFrom(int left, int right) const
{
    // Everything laid lies within the touched columns; bars come mostly from left to right, after them.
    if (isEmpty() || right <= m_dirtyLeft || left >= m_dirtyRight)
        return left;
    return std::min(right, m_dirtyRight);
}

void TimelineBandLayer::touch(int left, int right, int top, int bottom)
{
    m_dirtyLeft = std::min(m_dirtyLeft, left);
    m_dirtyRight = std::max(m_dirtyRight, right);
    m_dirtyTop = std::min(m_dirtyTop, top);
    m_dirtyBottom = std::max(m_dirtyBottom, bottom);
}

void TimelineBandLayer::fillRect(const QRect& rect, QRgb color)
{
    if (!m_painter || rect.isEmpty() || qAlpha(color) == 0)
        return;
    // In 64 bits: a rectangle far out on a zoomed canvas must not wrap around.
    const int left = static_cast<int>(std::max<qint64>(m_left, rect.left()));
    const int right = static_cast<int>(std::min<qint64>(m_right, qint64(rect.left()) + rect.width()));
    const int top = static_cast<int>(std::max<qint64>(m_top, rect.top()));
    const int bottom = static_cast<int>(std::min<qint64>(m_bottom, qint64(rect.top()) + rect.height()));
    if (top >= bottom)
        return;
    for (int from = left; from < right; from += windowWidth)
        fillColumns(from, std::min(right, from + windowWidth), top, bottom, color);
}

void TimelineBandLayer::fillColumns(int left, int right, int top, int bottom, QRgb color)
{
    cover(left, right);
    const int clear = clearFrom(left, right);
    for (int y = top; y < bottom; ++y)
        lay(at(left, y), at(clear, y), at(right, y), color);
    touch(left, right, top, bottom);
}

void TimelineBandLayer::blend(const QImage& image, int x, int y, int from, int count)
{
    blend({ Piece { &image, x, from, count } }, y);
}

void TimelineBandLayer::blend(std::initializer_list<Piece> pieces, int y)
{
    if (!m_painter || pieces.size() > maximumPieces)
        return;
    // Where each piece goes, clipped to the band; pieces too far apart for one window go one by one.
    struct Run {
        const uchar* source;
        qsizetype stride;
        int first;
        int width;
    };
    std::array<Run, maximumPieces> runs {};
    std::size_t runCount = 0;
    const qint64 firstRow = std::max<qint64>(y, m_top);
    qint64 lastRow = m_bottom;
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (const Piece& piece : pieces) {
        const QImage& image = *piece.image;
        Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
        const int from = std::max(0, piece.from);
        const int count = std::min({ piece.count, image.width() - from, windowWidth });
        const qint64 first = std::max<qint64>(qint64(piece.x) + from, m_left);
        const qint64 last = std::min<qint64>(qint64(piece.x) + from + count, m_right);
        lastRow = std::min<qint64>(lastRow, qint64(y) + image.height());
        if (count <= 0 || first >= last)
            continue;
        runs[runCount++] = { image.constBits() + (first - piece.x) * 4, image.bytesPerLine(),
            static_cast<int>(first), static_cast<int>(last - first) };
        left = std::min(left, static_cast<int>(first));
        right = std::max(right, static_cast<int>(last));
    }
    if (runCount == 0 || firstRow >= lastRow)
        return;
    if (right - left > windowWidth && runCount > 1) {
        for (const Piece& piece : pieces)
            blend({ piece }, y);
        return;
    }
    cover(left, right);
    // Per run: the pixels laid over what is there, then those copied onto transparent ones.
    std::array<int, maximumPieces> over {};
    std::array<QRgb*, maximumPieces> targets {};
    const qint64 skipped = firstRow - y;
    for (std::size_t index = 0; index < runCount; ++index) {
        Run& run = runs[index];
        run.source += skipped * run.stride;
        over[index] = clearFrom(run.first, run.first + run.width) - run.first;
        targets[index] = at(run.first, static_cast<int>(firstRow));
    }
    const qsizetype targetStride = m_stride / qsizetype(sizeof(QRgb));
    for (auto row = firstRow; row < lastRow; ++row) {
        for (std::size_t index = 0; index < runCount; ++index) {
            Run& run = runs[index];
            const auto* source = reinterpret_cast<const QRgb*>(run.source);
            overRun(source, targets[index], over[index]);
            copyRun(source + over[index], targets[index] + over[index], run.width - over[index]);
            run.source += run.stride;
            targets[index] += targetStride;
        }
    }
    touch(left, right, static_cast<int>(firstRow), static_cast<int>(lastRow));
}

void TimelineBandLayer::blendColumn(const QImage& image, int left, int right, int y)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    if (!m_painter || image.width() < 1)
        return;
    left = std::max(left, m_left);
    right = std::min(right, m_right);
    for (int from = left; from < right; from += windowWidth)
        blendColumns(image, from, std::min(right, from + windowWidth), y);
}

void TimelineBandLayer::blendColumns(const QImage& image, int left, int right, int y)
{
    const int firstRow = std::max(y, m_top);
    const int lastRow = static_cast<int>(std::min<qint64>(qint64(y) + image.height(), m_bottom));
    if (firstRow >= lastRow)
        return;
    cover(left, right);
    const int clear = clearFrom(left, right);
    const uchar* source = image.constBits() + qsizetype(firstRow - y) * image.bytesPerLine();
    for (int row = firstRow; row < lastRow; ++row, source += image.bytesPerLine())
        lay(at(left, row), at(clear, row), at(right, row), *reinterpret_cast<const QRgb*>(source));
    touch(left, right, firstRow, lastRow);
}
