/*
 * Gathers the rectangles and premultiplied images of one band in a small pixel window and hands
 * them to the painter as one image copy. A write that stores pixels is clipped to the band, moves
 * the window with cover, lets beforeWrite put down waiting images, settles the repeated rows with
 * keepAlike, and calls touch last. The touched rectangle is the state they share: outside it the
 * window is transparent, which lets later writes copy instead of blend. Painting spreads the
 * repeated rows, lays the waiting images, copies the touched part out and clears it again. Nothing
 * is laid unless begin has opened a band that is not empty.
 */
#include "timeline/ui/TimelineBandLayer.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// x × a / 255 on each channel, rounded as the painter rounds it.
inline QRgb byteMul(QRgb x, uint a)
{
    // Two channels at once, each in its own 16 bits. A channel of 200 with a = 128 gives 25600,
    // then (25600 + 100 + 128) >> 8 = 100. The largest sum, 65025 + 254 + 128 = 65407, still fits
    // in 16 bits, so nothing carries into the neighbouring channel.
    uint t = (x & 0xff00ff) * a;
    t = (t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8;
    t &= 0xff00ff;
    // The other two channels, moved down for the product; their results end up in the upper bytes,
    // where they belong, so the mask alone finishes them.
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
    // A plain addition cannot carry from one channel into the next as long as `source` is
    // premultiplied: no channel exceeds alpha, and the target's share is at most 255 - alpha.
    return source + byteMul(target, 255 - alpha);
}

// `count` premultiplied pixels of `source` over `target`, four at a time where the processor can. The last few
// go in one more group of four with the source's lanes beyond `count` made transparent, which leaves those targets
// as they are: a source row must have three readable pixels after its end and a target row three writable ones.
inline void overRun(const QRgb* source, QRgb* target, int count)
{
    int index = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(0x80);
    // x × a / 255 on 16-bit lanes, as byteMul rounds it.
    const auto multiply = [&](__m128i x, __m128i a) {
        // The product is at most 65025, so its low 16 bits are all of it, provided the shifts
        // treat the lanes as unsigned.
        x = _mm_mullo_epi16(x, a);
        x = _mm_add_epi16(x, _mm_srli_epi16(x, 8));
        return _mm_srli_epi16(_mm_add_epi16(x, half), 8);
    };
    const auto four = [&](__m128i s, QRgb* to) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
        // What each source pixel lets through, 255 - alpha, first as one 32-bit number and then
        // copied into both of its 16-bit halves. Unpacking that with itself gives the same factor
        // to all four channels of a pixel.
        __m128i inverse = _mm_sub_epi32(full, _mm_srli_epi32(s, 24));
        inverse = _mm_or_si128(inverse, _mm_slli_epi32(inverse, 16));
        const __m128i low = multiply(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi32(inverse, inverse));
        const __m128i high = multiply(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi32(inverse, inverse));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_add_epi8(s, _mm_packus_epi16(low, high)));
    };
    for (; index + 4 <= count; index += 4)
        four(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + index)), target + index);
    if (index < count) {
        const int left = count - index;
        // The arguments run from the highest lane to the lowest. With two pixels left the lanes 0
        // and 1 are kept and 2 and 3 become zero; their factor is then 255, and multiplying by it
        // returns each target value exactly.
        const __m128i keep = _mm_set_epi32(0, left > 2 ? -1 : 0, left > 1 ? -1 : 0, -1);
        four(_mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source + index)), keep), target + index);
    }
#else
    for (; index < count; ++index)
        target[index] = over(source[index], target[index]);
#endif
}

// A few pixels copied, without a library call for each run: groups of four, the last group ending at the run's
// end (over pixels already copied).
inline void copyRun(const QRgb* source, QRgb* target, int count)
{
#if defined(__SSE2__)
    if (count >= 4) {
        const auto copyFour = [&](int at) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(target + at),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + at)));
        };
        int index = 0;
        // Strictly less, so that the last group is left to the copy below. Six pixels go as 0 to 3
        // and then 2 to 5; exactly four go in that last copy alone. Unlike overRun, this touches
        // nothing past the run.
        for (; index + 4 < count; index += 4)
            copyFour(index);
        copyFour(count - 4);
        return;
    }
#endif
    switch (count) {
    case 3:
        target[2] = source[2];
        [[fallthrough]];
    case 2:
        target[1] = source[1];
        [[fallthrough]];
    case 1:
        target[0] = source[0];
        break;
    default:
        // A count of zero ends here and copies nothing, as do longer runs where the groups of four
        // are not compiled in.
        for (int index = 0; index < count; ++index)
            target[index] = source[index];
    }
}

// Lays `color` over [from, to), whose pixels from `clear` on are transparent still.
inline void lay(QRgb* from, QRgb* clear, QRgb* to, QRgb color)
{
    const uint alpha = qAlpha(color);
    if (alpha == 0)
        return;
    // Source over a transparent pixel is the source itself, so these pixels need no arithmetic,
    // whatever the alpha.
    std::fill(clear, to, color);
    if (alpha == 255) {
        std::fill(from, clear, color);
    } else {
        for (QRgb* pixel = from; pixel < clear; ++pixel)
            *pixel = color + byteMul(*pixel, 255 - alpha);
    }
}

} // namespace

// Opens the band, reusing the image of earlier bands where it is high enough.
void TimelineBandLayer::begin(QPainter& painter, int left, int right, int top, int height)
{
    // A band still open is painted here with its own painter and coordinates. This has to come
    // before any field changes, and that painter must still be usable.
    close();
    height = std::max(0, height);
    // The image only grows. A lower band uses its first rows, which are transparent because paint
    // clears what it painted.
    if (m_image.height() < height) {
        // A few columns more than are ever painted, for what overRun may write after the last row.
        m_image = QImage(windowWidth + readPast, height, QImage::Format_ARGB32_Premultiplied);
        m_image.fill(0);
        m_bits = m_image.bits();
        m_stride = m_image.bytesPerLine();
        m_alikeRow.assign(windowWidth + readPast, 0);
    }
    m_left = left;
    m_right = std::max(left, right);
    m_top = top;
    m_bottom = top + height;
    m_windowLeft = left;
    // Without a painter every write returns early, so a band with no columns or rows, or an image
    // that could not be allocated, simply takes nothing.
    if (!m_image.isNull() && m_right > m_left && height > 0)
        m_painter = &painter;
}

void TimelineBandLayer::paint()
{
    if (!m_painter || isEmpty())
        return;
    // The repeated rows exist only once in m_alikeRow until now, so they must be spread before the
    // image is copied. layOnTop does this too, but only when something waits.
    endAlike();
    layOnTop();
    const QRect part(
        m_dirtyLeft - m_windowLeft, m_dirtyTop - m_top, m_dirtyRight - m_dirtyLeft, m_dirtyBottom - m_dirtyTop);
    m_painter->drawImage(QPoint(m_dirtyLeft, m_dirtyTop), m_image, part);
    // Makes the window transparent again. clearFrom relies on this: a pixel left behind would be
    // overwritten as if nothing were there, or painted a second time with the next window.
    for (int y = m_dirtyTop; y < m_dirtyBottom; ++y)
        std::fill(at(m_dirtyLeft, y), at(m_dirtyRight, y), 0);
    // Bounds turned inside out count as empty, and the first touch replaces them through its min
    // and max without a special case.
    m_dirtyLeft = m_dirtyTop = std::numeric_limits<int>::max();
    m_dirtyRight = m_dirtyBottom = std::numeric_limits<int>::min();
}

void TimelineBandLayer::close()
{
    paint();
    m_painter = nullptr;
    // Needed although paint resets the same fields, because paint returns early without a painter.
    // Before the first band the bounds are all zero, and touch would otherwise stretch the
    // rectangle to column and row 0.
    m_dirtyLeft = m_dirtyTop = std::numeric_limits<int>::max();
    m_dirtyRight = m_dirtyBottom = std::numeric_limits<int>::min();
}

namespace {

// Fewer rows alike than this are written as they come.
constexpr int minimumAlike = 3;

} // namespace

// Afterwards the kept range lies either wholly inside the repeating rows of this write or wholly
// apart from its rows. The writers depend on that: they store the kept row on meeting m_alikeTop
// and jump over the rest.
void TimelineBandLayer::keepAlike(int top, int bottom, int alikeTop, int alikeBottom)
{
    alikeTop = std::max(alikeTop, top);
    alikeBottom = std::min(alikeBottom, bottom);
    if (!holdsAlike()) {
        // Only from an empty window on: every row of the range is then what the kept row says.
        if (isEmpty() && alikeBottom - alikeTop >= minimumAlike) {
            m_alikeTop = alikeTop;
            m_alikeBottom = alikeBottom;
        }
        return;
    }
    // The write does not meet the range, so the kept rows stay valid as they are.
    if (bottom <= m_alikeTop || top >= m_alikeBottom)
        return;
    // For a kept range of [10, 40) and a write repeating over [12, 38), the range becomes [12,
    // 38), and rows 10, 11, 38 and 39 receive the kept row as it was before this write.
    const int from = std::max(m_alikeTop, alikeTop);
    const int to = std::min(m_alikeBottom, alikeBottom);
    if (to - from < minimumAlike) {
        endAlike();
        return;
    }
    // The rows where this write differs leave the range with what they hold.
    spreadAlike(m_alikeTop, from);
    // Both ends are spread before the bounds change and before the caller writes; later the kept
    // row would already hold the new write as well.
    spreadAlike(to, m_alikeBottom);
    m_alikeTop = from;
    m_alikeBottom = to;
}

// Copies the kept row into window rows [top, bottom), over the touched columns only. Overwriting
// is right because rows in the range hold nothing of their own until then.
void TimelineBandLayer::spreadAlike(int top, int bottom)
{
    if (isEmpty())
        return;
    top = std::max(top, m_dirtyTop);
    bottom = std::min(bottom, m_dirtyBottom);
    const QRgb* kept = alikeAt(m_dirtyLeft);
    const auto bytes = static_cast<std::size_t>(m_dirtyRight - m_dirtyLeft) * sizeof(QRgb);
    for (int row = top; row < bottom; ++row)
        std::memcpy(at(m_dirtyLeft, row), kept, bytes);
}

void TimelineBandLayer::endAlike()
{
    if (!holdsAlike())
        return;
    spreadAlike(m_alikeTop, m_alikeBottom);
    // The kept row goes back to transparent, so that the next range starts from nothing. Every
    // pixel laid in it is within the touched columns, so clearing those is enough, and it must
    // happen before paint resets them.
    if (!isEmpty())
        std::fill(alikeAt(m_dirtyLeft), alikeAt(m_dirtyRight), 0);
    m_alikeTop = m_alikeBottom = 0;
}

// Only notes the image; layOnTop reads its pixels later. Clipping is done now, while the window
// that the noted columns belong to is in place.
void TimelineBandLayer::blendOnTop(const Source& image, int x, int y, int from, int count)
{
    if (!m_painter)
        return;
    from = std::max(0, from);
    count = std::min({ count, image.width - from, windowWidth });
    // The sums are made in 64 bits, so a position far outside the band is clipped rather than
    // wrapped around.
    const int left = static_cast<int>(std::max<qint64>(qint64(x) + from, m_left));
    const int right = static_cast<int>(std::min<qint64>(qint64(x) + from + count, m_right));
    const int top = static_cast<int>(std::max<qint64>(qint64(y) + image.top, m_top));
    const int bottom = static_cast<int>(std::min<qint64>(qint64(y) + image.bottom, m_bottom));
    if (count <= 0 || left >= right || top >= bottom)
        return;
    cover(left, right);
    // An image already waiting over these columns is laid first, so that two overlapping ones keep
    // their order.
    beforeWrite(left, right);
    // layOnTop empties the list but leaves the old bounds, so the first image to wait sets them
    // anew.
    if (m_onTop.empty()) {
        m_onTopLeft = left;
        m_onTopRight = right;
    }
    m_onTop.push_back({ image.pixels.data(), image.width, image.rows(), y, left - x, left, right - left, top, bottom });
    // One span around everything waiting. With images at [10, 20) and [40, 50), a write to [25,
    // 30) also lays both: earlier than needed, but with the same pixels, as they do not meet.
    m_onTopLeft = std::min(m_onTopLeft, left);
    m_onTopRight = std::max(m_onTopRight, right);
    // Painted with the window, and never taken for transparent by what comes later.
    touch(left, right, top, bottom);
}

void TimelineBandLayer::layOnTop()
{
    if (m_onTop.empty())
        return;
    // What lies under them, every row of it in place.
    endAlike();
    for (const OnTop& each : m_onTop) {
        for (int row = each.top; row < each.bottom; ++row) {
            // `rows` turns an image row into a kept row, since repeated rows are stored once;
            // `each.y` is where row 0 of the image would lie, even if that is above the band.
            const QRgb* source = each.pixels + std::ptrdiff_t(each.rows.kept(row - each.y)) * each.stride;
            overRun(source + each.column, at(each.left, row), each.width);
        }
    }
    m_onTop.clear();
}

void TimelineBandLayer::cover(int left, int right)
{
    if (left >= m_windowLeft && right <= m_windowLeft + windowWidth)
        return;
    // paint and at both count columns from m_windowLeft, so the old window goes out before it
    // moves. In a band of columns [0, 1000) a write at 900 puts the window at min(900, 744) = 744,
    // which covers the band to its end.
    paint();
    // From the write on, as bars come from left to right; shifted left where the band ends sooner.
    m_windowLeft = std::max(m_left, std::min(left, m_right - windowWidth));
}

int TimelineBandLayer::clearFrom(int left, int right) const
{
    // Everything laid lies within the touched columns; bars come mostly from left to right, after them.
    if (isEmpty() || right <= m_dirtyLeft || left >= m_dirtyRight)
        return left;
    // With columns [100, 140) touched, a write to [130, 150) gets 140: ten columns are blended and
    // ten copied. A write to [90, 110) gets 110 and is blended throughout, which gives the same
    // pixels where nothing was laid.
    return std::min(right, m_dirtyRight);
}

// Comes last in a write: keepAlike, spreadAlike and clearFrom must still see the rectangle as it
// was before that write.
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
    // Cut to the window's width, as cover requires: columns [0, 600) go as [0, 256), [256, 512)
    // and [512, 600). An empty range of columns runs no step.
    for (int from = left; from < right; from += windowWidth)
        fillColumns(from, std::min(right, from + windowWidth), top, bottom, color);
}

void TimelineBandLayer::fillSpan(const QRect& rect, QRgb outline, QRgb fill)
{
    constexpr int shortSpan = 16;
    if (rect.width() < 3) {
        fillRect(rect, fill);
        return;
    }
    const int left = static_cast<int>(std::max<qint64>(m_left, rect.left()));
    const int right = static_cast<int>(std::min<qint64>(m_right, qint64(rect.left()) + rect.width()));
    const int top = static_cast<int>(std::max<qint64>(m_top, rect.top()));
    const int bottom = static_cast<int>(std::min<qint64>(m_bottom, qint64(rect.top()) + rect.height()));
    // The width test also bounds the two arrays below, and only opaque colours may be stored
    // without looking at what lies beneath.
    if (!m_painter || rect.width() > shortSpan || left >= right || top >= bottom || qAlpha(outline) != 255
        || qAlpha(fill) != 255) {
        // Long spans and see-through colours as rectangles: the outline's, then the fill inside it.
        const QRect inner = rect.adjusted(1, 1, -1, -1);
        // An opaque fill hides the outline colour laid under it, so two rectangles do. Through a
        // see-through fill that colour would show, so the four sides are laid separately, the
        // upright ones without the corners.
        if (qAlpha(fill) == 255) {
            fillRect(rect, outline);
        } else {
            fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), outline);
            fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), outline);
            fillRect(QRect(rect.left(), inner.top(), 1, inner.height()), outline);
            fillRect(QRect(rect.right(), inner.top(), 1, inner.height()), outline);
        }
        fillRect(inner, fill);
        return;
    }
    // A narrow opaque span: two rows of pixels, an edge row and an inner one, stored down its rows.
    std::array<QRgb, shortSpan> edge {};
    std::array<QRgb, shortSpan> inner {};
    const int width = right - left;
    for (int column = left; column < right; ++column) {
        // Compared with the rectangle's own columns, not the clipped ones. A span of columns [-5,
        // 5) in a band starting at 0 gets an outline at column 4 but none at column 0, where it is
        // merely cut off.
        const bool side = column == rect.left() || column == rect.left() + rect.width() - 1;
        edge[static_cast<std::size_t>(column - left)] = outline;
        inner[static_cast<std::size_t>(column - left)] = side ? outline : fill;
    }
    cover(left, right);
    beforeWrite(left, right);
    const int lastRow = rect.top() + rect.height() - 1;
    // The rows between the first and the last repeat the inner row. For a height of one or two
    // there are none, and a kept range that these rows meet is ended.
    keepAlike(top, bottom, rect.top() + 1, lastRow);
    for (int row = top; row < bottom; ++row) {
        if (row == m_alikeTop && holdsAlike()) {
            copyRun(inner.data(), alikeAt(left), width);
            // One less than the end, because the loop's increment adds it back.
            row = m_alikeBottom - 1;
            continue;
        }
        copyRun(row == rect.top() || row == lastRow ? edge.data() : inner.data(), at(left, row), width);
    }
    touch(left, right, top, bottom);
}

void TimelineBandLayer::fillColumns(int left, int right, int top, int bottom, QRgb color)
{
    cover(left, right);
    beforeWrite(left, right);
    // Every row of a rectangle is the same, so all of them are offered as repeating.
    keepAlike(top, bottom, top, bottom);
    const int clear = clearFrom(left, right);
    for (int y = top; y < bottom; ++y) {
        // The kept row takes the colour once for the whole range. Going through the rows as well
        // would lay it on pixels that spreadAlike overwrites later.
        if (y == m_alikeTop && holdsAlike()) {
            lay(alikeAt(left), alikeAt(clear), alikeAt(right), color);
            y = m_alikeBottom - 1;
            continue;
        }
        lay(at(left, y), at(clear, y), at(right, y), color);
    }
    touch(left, right, top, bottom);
}

TimelineBandLayer::Source TimelineBandLayer::Source::of(const QImage& image)
{
    Source source;
    // A null image or another format gives an empty Source. Its width of 0 makes every blend leave
    // it out.
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return source;
    source.width = image.width();
    source.height = image.height();
    const auto rowBytes = static_cast<std::size_t>(source.width) * sizeof(QRgb);
    const auto row = [&](int index) { return reinterpret_cast<const QRgb*>(image.constScanLine(index)); };
    const auto blank = [&](int index) {
        return std::all_of(row(index), row(index) + source.width, [](QRgb pixel) { return pixel == 0; });
    };
    // Transparent rows at either end are cut off. An image with nothing in it ends with top and
    // bottom equal to its height, and no row of it is kept.
    source.top = 0;
    while (source.top < source.height && blank(source.top))
        ++source.top;
    source.bottom = source.height;
    while (source.bottom > source.top && blank(source.bottom - 1))
        --source.bottom;
    // The longest run of rows alike.
    source.repeatFrom = source.repeatTo = source.top;
    for (int from = source.top; from < source.bottom;) {
        int to = from + 1;
        while (to < source.bottom && std::memcmp(row(to), row(from), rowBytes) == 0)
            ++to;
        // Strictly longer, so the first of several equal runs wins. Where no two neighbours match,
        // the run is a single row and every row is kept.
        if (to - from > source.repeatTo - source.repeatFrom) {
            source.repeatFrom = from;
            source.repeatTo = to;
        }
        from = to;
    }
    for (int index = source.top; index < source.bottom; ++index) {
        // Only the first row of the run is stored. With rows [2, 33) and a run of [5, 30), seven
        // rows remain: 2, 3, 4, 5, 30, 31 and 32, so row 30 is found at 30 - 2 - 24 = 4.
        if (index > source.repeatFrom && index < source.repeatTo)
            continue;
        source.pixels.insert(source.pixels.end(), row(index), row(index) + source.width);
    }
    // What overRun may read after the last row.
    source.pixels.resize(source.pixels.size() + readPast, 0);
    return source;
}

void TimelineBandLayer::blend(const Source& image, int x, int y, int from, int count)
{
    blend({ Piece { &image, x, from, count } }, y);
}

void TimelineBandLayer::blend(std::initializer_list<Piece> pieces, int y)
{
    blendNow(pieces, y);
}

void TimelineBandLayer::blendNow(std::initializer_list<Piece> pieces, int y)
{
    // The runs below have room for maximumPieces; a longer list is not drawn at all.
    if (!m_painter || pieces.size() > maximumPieces)
        return;
    // Where each piece goes, clipped to the band; pieces too far apart for one window go one by one.
    struct Run {
        const Source* image;
        int sourceColumn;
        int first;
        int width;
        // Pixels laid over what is there; the others go onto transparent ones, copied.
        int over;
    };
    std::array<Run, maximumPieces> runs {};
    std::size_t runCount = 0;
    qint64 firstRow = m_bottom;
    qint64 lastRow = m_top;
    int left = std::numeric_limits<int>::max();
    int right = std::numeric_limits<int>::min();
    for (const Piece& piece : pieces) {
        const Source& image = *piece.image;
        const int from = std::max(0, piece.from);
        const int count = std::min({ piece.count, image.width - from, windowWidth });
        const qint64 first = std::max<qint64>(qint64(piece.x) + from, m_left);
        const qint64 last = std::min<qint64>(qint64(piece.x) + from + count, m_right);
        const qint64 top = std::max<qint64>(qint64(y) + image.top, m_top);
        const qint64 bottom = std::min<qint64>(qint64(y) + image.bottom, m_bottom);
        if (count <= 0 || first >= last || top >= bottom)
            continue;
        // The clipped columns are skipped in the image too: a piece at x = 100 from column 2, in a
        // band starting at 105, is read from column 5.
        runs[runCount++] = { &image, static_cast<int>(first - piece.x), static_cast<int>(first),
            static_cast<int>(last - first), 0 };
        left = std::min(left, static_cast<int>(first));
        right = std::max(right, static_cast<int>(last));
        firstRow = std::min(firstRow, top);
        lastRow = std::max(lastRow, bottom);
    }
    if (runCount == 0)
        return;
    // A single piece was limited to the window's width above, so the calls with one piece each do
    // not split again.
    if (right - left > windowWidth && runCount > 1) {
        for (const Piece& piece : pieces)
            blendNow({ piece }, y);
        return;
    }
    cover(left, right);
    beforeWrite(left, right);
    // The rows where every piece repeats one row onto transparent pixels (the straight middle of a bar laid after
    // the bars before it): each piece's row is read once and stored down the run.
    qint64 alikeFrom = firstRow;
    qint64 alikeTo = lastRow;
    for (std::size_t index = 0; index < runCount; ++index) {
        Run& run = runs[index];
        // Taken for all pieces before any is written; as they do not overlap, none changes the
        // answer for another.
        run.over = clearFrom(run.first, run.first + run.width) - run.first;
        alikeFrom = std::max<qint64>(alikeFrom, qint64(y) + run.image->repeatFrom);
        alikeTo = std::min<qint64>(alikeTo, qint64(y) + run.image->repeatTo);
    }
    // Pieces without a common run would give an end before its start; the larger value makes that
    // an empty range.
    keepAlike(static_cast<int>(firstRow), static_cast<int>(lastRow), static_cast<int>(alikeFrom),
        static_cast<int>(std::max(alikeFrom, alikeTo)));
    if (holdsAlike() && lastRow > m_alikeTop && firstRow < m_alikeBottom) {
        // Each piece's repeated row, laid once.
        for (std::size_t index = 0; index < runCount; ++index) {
            const Run& run = runs[index];
            const QRgb* source = run.image->row(run.image->repeatFrom) + run.sourceColumn;
            QRgb* target = alikeAt(run.first);
            overRun(source, target, run.over);
            copyRun(source + run.over, target + run.over, run.width - run.over);
        }
        // Turns off the direct copy of the run below. Rows of it outside the kept range are then
        // written one by one, and those inside are skipped.
        alikeTo = alikeFrom;
    }
    for (std::size_t index = 0; index < runCount; ++index) {
        // One piece with pixels beneath it is enough to give up the direct copy, which would
        // replace them instead of blending.
        if (runs[index].over > 0)
            alikeTo = alikeFrom;
    }
    for (auto row = firstRow; row < lastRow; ++row) {
        if (row == m_alikeTop && holdsAlike()) {
            row = m_alikeBottom - 1;
            continue;
        }
        if (row == alikeFrom && alikeTo - alikeFrom > 1) {
            // Pieces side by side (the ends of a narrow bar) are put together into one row first.
            constexpr int joinedWidth = 16;
            std::array<QRgb, joinedWidth> joined {};
            int width = runCount > 1 ? 0 : -1;
            for (std::size_t index = 0; index < runCount && width >= 0; ++index) {
                const Run& run = runs[index];
                // Joining works only if each piece starts where the one before it ended and the
                // sum fits; otherwise, as for a single piece, -1 leads to the loop that stores
                // each piece separately.
                if (run.first != runs[0].first + width || width + run.width > joinedWidth) {
                    width = -1;
                    break;
                }
                const QRgb* source = run.image->row(run.image->repeatFrom) + run.sourceColumn;
                std::copy(source, source + run.width, joined.begin() + width);
                width += run.width;
            }
            if (width > 0) {
                for (auto alike = alikeFrom; alike < alikeTo; ++alike)
                    copyRun(joined.data(), at(runs[0].first, static_cast<int>(alike)), width);
                row = alikeTo - 1;
                continue;
            }
            for (std::size_t index = 0; index < runCount; ++index) {
                const Run& run = runs[index];
                const QRgb* source = run.image->row(run.image->repeatFrom) + run.sourceColumn;
                for (auto alike = alikeFrom; alike < alikeTo; ++alike)
                    copyRun(source, at(run.first, static_cast<int>(alike)), run.width);
            }
            row = alikeTo - 1;
            continue;
        }
        const auto imageRow = static_cast<int>(row - y);
        for (std::size_t index = 0; index < runCount; ++index) {
            const Run& run = runs[index];
            const Source& image = *run.image;
            // The rows span all pieces together, so a shorter one has nothing in some of them, and
            // its kept pixels must not be read there.
            if (imageRow < image.top || imageRow >= image.bottom)
                continue;
            const QRgb* source = image.row(imageRow) + run.sourceColumn;
            QRgb* target = at(run.first, static_cast<int>(row));
            // Touched columns are blended and the transparent rest is copied; either part may be
            // empty.
            overRun(source, target, run.over);
            copyRun(source + run.over, target + run.over, run.width - run.over);
        }
    }
    touch(left, right, static_cast<int>(firstRow), static_cast<int>(lastRow));
}

void TimelineBandLayer::blendColumn(const Source& image, int left, int right, int y)
{
    // A Source without columns has no first pixel to take the colour from.
    if (!m_painter || image.width < 1)
        return;
    left = std::max(left, m_left);
    right = std::min(right, m_right);
    for (int from = left; from < right; from += windowWidth)
        blendColumns(image, from, std::min(right, from + windowWidth), y);
}

void TimelineBandLayer::blendColumns(const Source& image, int left, int right, int y)
{
    const int firstRow = std::max(y + image.top, m_top);
    const int lastRow = static_cast<int>(std::min<qint64>(qint64(y) + image.bottom, m_bottom));
    if (firstRow >= lastRow)
        return;
    cover(left, right);
    beforeWrite(left, right);
    keepAlike(firstRow, lastRow, y + image.repeatFrom, y + image.repeatTo);
    const int clear = clearFrom(left, right);
    for (int row = firstRow; row < lastRow; ++row) {
        // One pixel gives the colour of the whole row. At m_alikeTop it holds for the entire kept
        // range, which keepAlike has confined to the image's repeated rows.
        const QRgb color = *image.row(row - y);
        if (row == m_alikeTop && holdsAlike()) {
            lay(alikeAt(left), alikeAt(clear), alikeAt(right), color);
            row = m_alikeBottom - 1;
            continue;
        }
        lay(at(left, row), at(clear, row), at(right, row), color);
    }
    touch(left, right, firstRow, lastRow);
}
