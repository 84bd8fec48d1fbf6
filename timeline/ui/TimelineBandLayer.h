#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <cstddef>
#include <initializer_list>
#include <vector>

class QPainter;

// The unselected bars of one band of the timeline canvas, laid over each other in memory and painted with an image
// copy now and then. Through the painter every bar costs a call (its rectangles, pieces and digits, each clipped,
// blended and split into spans), so that thousands of bars a few pixels wide cost several times what a few hundred
// wide ones do; here a bar costs little more than its pixels, and the pixels of the bars in view are about the same
// at every zoom. Colours and images are premultiplied ARGB and laid over what is there (source over), as the painter
// would; what falls outside the band is left out. Canvas pixel coordinates throughout.
//
// The pixels are held for a window of `windowWidth` columns, small enough to stay in the processor's first cache
// while bars go in from left to right; a write outside it paints the window and moves it. Writes to different
// columns do not meet, so painting them window by window paints what painting them in order would.
class TimelineBandLayer {
public:
    static constexpr int windowWidth = 256;
    // How many pixels past the end of its rows the layer may read from a source and write (unchanged) to its own.
    static constexpr int readPast = 4;

    // Starts a band covering columns [left, right) and rows [top, top + height), painted with `painter` until the
    // band is closed; what an earlier one held is dropped.
    void begin(QPainter& painter, int left, int right, int top, int height);
    bool isOpen() const { return m_painter != nullptr; }
    int left() const { return m_left; }
    int right() const { return m_right; }
    int top() const { return m_top; }

    void fillRect(const QRect& rect, QRgb color);
    // `rect` outlined: its first and last row and column in `outline`, the rest in `fill`; a rectangle narrower
    // than three columns is all fill.
    void fillSpan(const QRect& rect, QRgb outline, QRgb fill);

    // A premultiplied ARGB32 image as the layer reads it, made once where the image is kept: its rows outside
    // [top, bottom) are transparent and those in [repeatFrom, repeatTo) all alike (the straight middle of a bar),
    // and only the rows that differ are kept, one after the other, so that the pieces of every row colour stay
    // in the processor's cache and each bar reads only a few rows.
    struct Source {
        int width = 0;
        int height = 0;
        int top = 0;
        int bottom = 0;
        int repeatFrom = 0;
        int repeatTo = 0;
        std::vector<QRgb> pixels;
        // Row `index` of the image, for top <= index < bottom.
        const QRgb* row(int index) const { return pixels.data() + std::ptrdiff_t(rows().kept(index)) * width; }
        // Where each row is kept, in rows from the first kept.
        struct Rows {
            int top = 0;
            int repeatFrom = 0;
            int repeatTo = 0;
            int kept(int index) const
            {
                return index < repeatFrom ? index - top
                    : index < repeatTo    ? repeatFrom - top
                                          : index - top - (repeatTo - repeatFrom - 1);
            }
        };
        Rows rows() const { return { top, repeatFrom, repeatTo }; }
        static Source of(const QImage& image);
    };
    // Columns [from, from + count) of `image` laid with its column `from` at canvas column `x + from` and its first
    // row at `y`.
    void blend(const Source& image, int x, int y, int from, int count);
    // Several such pieces of one bar, side by side with their first rows at `y`; pieces must not overlap.
    struct Piece {
        const Source* image;
        int x;
        int from;
        int count;
    };
    static constexpr std::size_t maximumPieces = 4;
    void blend(std::initializer_list<Piece> pieces, int y);
    // The first column of `image` repeated over columns [left, right), its first row at `y`.
    void blendColumn(const Source& image, int left, int right, int y);
    // As blend, for what goes on top of a bar (its cut number): laid after everything laid before it and before
    // anything laid later over its columns, but perhaps only when the window is painted. The image's pixels are
    // read then: they must stay where they are until the layer is painted or closed (a moved Source keeps them).
    void blendOnTop(const Source& image, int x, int y, int from, int count);

    // Paints what was laid and not painted yet; the band stays open.
    void paint();
    // Paints what is left and closes the band.
    void close();

private:
    // Moves the window over columns [left, right) (at most windowWidth of them), painting what it held first.
    void cover(int left, int right);
    void touch(int left, int right, int top, int bottom);
    bool isEmpty() const { return m_dirtyLeft >= m_dirtyRight; }
    // The first of columns [left, right) from which on every pixel of the window is transparent still: what lies
    // there is copied rather than blended.
    int clearFrom(int left, int right) const;
    // The pixel at canvas column `x` of canvas row `y`, inside the window.
    QRgb* at(int x, int y)
    {
        return reinterpret_cast<QRgb*>(m_bits + (y - m_top) * m_stride) + (x - m_windowLeft);
    }
    void fillColumns(int left, int right, int top, int bottom, QRgb color);
    void blendColumns(const Source& image, int left, int right, int y);
    void blendNow(std::initializer_list<Piece> pieces, int y);

    // Rows alike: while the window holds only writes whose rows [m_alikeTop, m_alikeBottom) were each one row
    // repeated (the straight middle of bars and spans), those rows are kept once, in m_alikeRow, and spread down
    // the window only when it is painted or a write differs there. Every write first calls keepAlike with its rows
    // [top, bottom) and those of them [alikeTop, alikeBottom) that repeat one row; it then writes the rows left
    // in the range once, to alikeAt.
    bool holdsAlike() const { return m_alikeTop < m_alikeBottom; }
    void keepAlike(int top, int bottom, int alikeTop, int alikeBottom);
    void spreadAlike(int top, int bottom);
    void endAlike();
    QRgb* alikeAt(int x) { return m_alikeRow.data() + (x - m_windowLeft); }
    // Lays what blendOnTop left for later, once what lies under it is in place.
    void layOnTop();
    // Before a write over columns [left, right): what waits to go on top there goes first.
    void beforeWrite(int left, int right)
    {
        if (!m_onTop.empty() && left < m_onTopRight && right > m_onTopLeft)
            layOnTop();
    }

    QImage m_image;
    // The image's pixels, detached once when it is made.
    uchar* m_bits = nullptr;
    qsizetype m_stride = 0;
    QPainter* m_painter = nullptr;
    int m_left = 0;
    int m_right = 0;
    int m_top = 0;
    int m_bottom = 0;
    int m_windowLeft = 0;
    // What was laid since the last paint: columns and rows, in canvas pixels.
    int m_dirtyLeft = 0;
    int m_dirtyRight = 0;
    int m_dirtyTop = 0;
    int m_dirtyBottom = 0;
    std::vector<QRgb> m_alikeRow;
    int m_alikeTop = 0;
    int m_alikeBottom = 0;
    // What waits to go on top: canvas columns [left, left + width) of rows [top, bottom), read from the image's
    // pixels (`stride` to a row, kept as `rows` says; not copied, as a number is read once either way), its first
    // row at canvas row `y` and its column `column` at canvas column `left`.
    struct OnTop {
        const QRgb* pixels;
        int stride;
        Source::Rows rows;
        int y;
        int column;
        int left;
        int width;
        int top;
        int bottom;
    };
    std::vector<OnTop> m_onTop;
    int m_onTopLeft = 0;
    int m_onTopRight = 0;
};
