#include "timeline/ui/TimelineBandLayer.h"

#include "timeline/ui/TimelineCache.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int width = 700;
constexpr int height = 31;

QImage background()
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(40, 90, 160, 200));
    return image;
}

// A small image with see-through edges, like a piece of a smoothed bar.
QImage piece(int columns, const QColor& color)
{
    QImage image(columns, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 0.5));
    painter.setBrush(color);
    painter.drawRoundedRect(QRectF(0.6, 2, columns - 1.2, 26), 3, 3);
    return image;
}

int worstDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({ worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q)) });
        }
    }
    return worst;
}

struct Write {
    std::function<void(TimelineBandLayer&)> layered;
    std::function<void(QPainter&)> painted;
};

} // namespace

// Whatever is laid, in whatever order, across the layer's windows and over itself: painting the band paints what the
// painter laying the same things one after the other paints, to the rounding of one step.
TEST(TimelineBandLayer, PaintsWhatThePainterPaintsInTheSameOrder)
{
    const QImage red = piece(9, QColor(220, 30, 30));
    const QImage seeThrough = piece(6, QColor(30, 200, 30, 120));
    const TimelineBandLayer::Source redSource = TimelineBandLayer::Source::of(red);
    const TimelineBandLayer::Source seeThroughSource = TimelineBandLayer::Source::of(seeThrough);
    ASSERT_LT(redSource.repeatFrom + 1, redSource.repeatTo) << "the straight middle is kept once";
    const QRgb outline = qRgb(0, 0, 0);
    const QRgb fill = qRgb(250, 200, 0);
    const QRgb translucent = qPremultiply(qRgba(0, 0, 255, 100));
    const auto fillSpan = [](QPainter& painter, const QRect& rect, QRgb outline, QRgb fill) {
        painter.fillRect(rect, QColor::fromRgba(outline));
        painter.fillRect(rect.adjusted(1, 1, -1, -1), QColor::fromRgba(fill));
    };
    const int edge = TimelineBandLayer::windowWidth;

    std::vector<Write> writes;
    const auto bar = [&](int x) {
        writes.push_back({ [&, x](TimelineBandLayer& layer) { layer.blend(redSource, x, 0, 0, 9); },
            [&, x](QPainter& painter) { painter.drawImage(QPoint(x, 0), red); } });
    };
    const auto band = [&](const QRect& rect) {
        writes.push_back({ [&, rect](TimelineBandLayer& layer) { layer.fillRect(rect, translucent); },
            [&, rect](QPainter& painter) { painter.fillRect(rect, QColor::fromRgba(qUnpremultiply(translucent))); } });
    };
    const auto glass = [&](int x) {
        writes.push_back({ [&, x](TimelineBandLayer& layer) { layer.blend(seeThroughSource, x, 0, 1, 5); },
            [&, x](QPainter& painter) { painter.drawImage(QPoint(x + 1, 0), seeThrough, QRect(1, 0, 5, height)); } });
    };
    // Within the first window: bars, then things laid over them.
    for (int x = 2; x + 9 <= edge; x += 23)
        bar(x);
    band(QRect(20, 5, 200, 4));
    glass(28);
    writes.push_back({ [&](TimelineBandLayer& layer) { layer.blendColumn(seeThroughSource, 100, 180, 0); },
        [&](QPainter& painter) { painter.drawImage(QRect(100, 0, 80, height), seeThrough, QRect(0, 0, 1, height)); } });
    writes.push_back({ [&](TimelineBandLayer& layer) { layer.fillSpan(QRect(60, 2, 40, 27), outline, translucent); },
        [&](QPainter& painter) {
            painter.fillRect(QRect(60, 2, 40, 1), QColor::fromRgba(outline));
            painter.fillRect(QRect(60, 28, 40, 1), QColor::fromRgba(outline));
            painter.fillRect(QRect(60, 3, 1, 25), QColor::fromRgba(outline));
            painter.fillRect(QRect(99, 3, 1, 25), QColor::fromRgba(outline));
            painter.fillRect(QRect(61, 3, 38, 25), QColor::fromRgba(qUnpremultiply(translucent)));
        } });
    // On to the right across the windows' edges, over what lies there, then back to the left.
    for (int x = edge + 4; x < width - 20; x += 23)
        bar(x);
    writes.push_back({ [&](TimelineBandLayer& layer) { layer.fillSpan(QRect(edge - 3, 2, 8, 27), outline, fill); },
        [&](QPainter& painter) { fillSpan(painter, QRect(edge - 3, 2, 8, 27), outline, fill); } });
    band(QRect(edge - 40, 12, 500, 3));
    for (const int x : { 2 * edge + 10, edge - 2, 2 * edge - 4, 49 })
        glass(x);
    writes.push_back({ [&](TimelineBandLayer& layer) { layer.blendColumn(redSource, 300, 450, 0); },
        [&](QPainter& painter) { painter.drawImage(QRect(300, 0, 150, height), red, QRect(0, 0, 1, height)); } });

    QImage expected = background();
    {
        QPainter painter(&expected);
        for (const Write& write : writes)
            write.painted(painter);
    }
    QImage layered = background();
    {
        QPainter painter(&layered);
        TimelineBandLayer layer;
        layer.begin(painter, 0, width, 0, height);
        for (const Write& write : writes)
            write.layered(layer);
        layer.close();
    }
    EXPECT_LE(worstDifference(expected, layered), 1);
}

// The canvas lays short bars whole, put together from their pieces: over an earlier bar reaching into its first
// columns, and onto transparent pixels, a whole bar lays exactly what its pieces laid side by side lay, for every
// gap between its edge columns it is kept for, opaque or see-through.
TEST(TimelineBandLayer, AWholeBarLaysWhatItsPiecesLay)
{
    using Pieces = TimelineCache::BarPieces;
    const auto layPieces = [](TimelineBandLayer& layer, Pieces& pieces, int leftPixel, int gap, int leftStep,
                               int rightStep) {
        const int rightPixel = leftPixel + gap;
        const auto& left = pieces.leftEnd(leftStep).source;
        const auto& right = pieces.rightEnd(rightStep).source;
        if (gap == Pieces::closeGap) {
            layer.blend({ { &left, leftPixel - 1, 0, 4 }, { &pieces.sharedColumn(leftStep, rightStep).source,
                              leftPixel + 3, 0, 1 },
                            { &right, rightPixel - 4, 2, 4 } },
                0);
            return;
        }
        layer.blend({ { &left, leftPixel - 1, 0, 5 }, { &right, rightPixel - 4, 1, 5 } }, 0);
        layer.blendColumn(pieces.middleColumn().source, leftPixel + 4, rightPixel - 3, 0);
    };
    struct Steps {
        int left, right;
    };
    for (const QColor& fill : { QColor(30, 140, 200), QColor(200, 60, 20, 130) }) {
        Pieces& pieces = TimelineCache::shared().barPieces(fill, QColor(Qt::black));
        for (int gap = Pieces::closeGap; gap <= Pieces::widestWhole; ++gap) {
            for (const Steps steps : { Steps { 0, 0 }, Steps { 3, 11 }, Steps { 15, 1 }, Steps { 8, 8 } }) {
                // An earlier bar whose right end covers the first two columns of the next, then one on its own.
                const int earlier = 20;
                const int next = earlier + gap + 1;
                const int alone = 200;
                QImage laidInPieces = background();
                QImage laidWhole = background();
                {
                    QPainter painter(&laidInPieces);
                    TimelineBandLayer layer;
                    layer.begin(painter, 0, width, 0, height);
                    for (const int leftPixel : { earlier, next, alone })
                        layPieces(layer, pieces, leftPixel, gap, steps.left, steps.right);
                    layer.close();
                }
                {
                    QPainter painter(&laidWhole);
                    TimelineBandLayer layer;
                    layer.begin(painter, 0, width, 0, height);
                    for (const int leftPixel : { earlier, next, alone }) {
                        const auto& whole = TimelineCache::shared().wholeBar(pieces, gap, steps.left, steps.right);
                        layer.blend(whole, leftPixel - 1, 0, 0, whole.width);
                    }
                    layer.close();
                }
                EXPECT_EQ(worstDifference(laidInPieces, laidWhole), 0)
                    << "gap " << gap << ", steps " << steps.left << " and " << steps.right << ", alpha "
                    << fill.alpha();
            }
        }
    }
}

// The straight middle rows of what goes in are kept once and spread down the window when it is painted, and a cut
// number waits to go on top until then: bars, spans and columns laid in any order, numbers over them, some of it
// breaking the rows alike (a see-through band over part of them, a bar over a number still waiting), across the
// windows' edges. The band paints what the painter laying the same in order paints, and numbers laid on top paint
// exactly what numbers laid at once paint.
TEST(TimelineBandLayer, RowsKeptOnceAndNumbersLaidOnTopPaintWhatThePainterPaints)
{
    using Pieces = TimelineCache::BarPieces;
    Pieces& pieces = TimelineCache::shared().barPieces(QColor(30, 140, 200), QColor(Qt::black));
    const auto& number = TimelineCache::shared().numberImage(47, 2, QColor(Qt::white), QFont(), 1);
    const QImage middle = piece(9, QColor(220, 30, 30));
    const TimelineBandLayer::Source middleSource = TimelineBandLayer::Source::of(middle);
    const QRgb translucent = qPremultiply(qRgba(0, 0, 255, 100));
    const int edge = TimelineBandLayer::windowWidth;

    std::vector<Write> writes;
    std::vector<std::function<void(TimelineBandLayer&)>> atOnce;
    const auto whole = [&](int leftPixel, int gap, int step) {
        const auto& bar = TimelineCache::shared().wholeBar(pieces, gap, step, 15 - step);
        writes.push_back({ [&bar, leftPixel](TimelineBandLayer& layer) {
                              layer.blend(bar, leftPixel - 1, 0, 0, bar.width);
                          },
            [&bar, leftPixel](QPainter& painter) {
                QImage drawn(bar.width, height, QImage::Format_ARGB32_Premultiplied);
                drawn.fill(Qt::transparent);
                for (int row = bar.top; row < bar.bottom; ++row)
                    std::copy(bar.row(row), bar.row(row) + bar.width, reinterpret_cast<QRgb*>(drawn.scanLine(row)));
                painter.drawImage(QPoint(leftPixel - 1, 0), drawn);
            } });
        atOnce.push_back(writes.back().layered);
    };
    const auto onTop = [&](int column, int cut) {
        writes.push_back({ [&number, column, cut](TimelineBandLayer& layer) {
                              layer.blendOnTop(number.source, column, 2, 0, cut);
                          },
            [&number, column, cut](QPainter& painter) {
                painter.drawImage(QPoint(column, 2), number.image, QRect(0, 0, cut, number.image.height()));
            } });
        atOnce.push_back([&number, column, cut](TimelineBandLayer& layer) {
            layer.blend(number.source, column, 2, 0, cut);
        });
    };
    const auto other = [&](Write write) {
        writes.push_back(write);
        atOnce.push_back(write.layered);
    };
    // Short bars with their numbers, as a zoom lays thousands of them, on into the next windows.
    for (int x = 3, gap = 6; x < 2 * edge + 40; x += 12, gap = 6 + (gap - 5) % 5) {
        whole(x, gap, x % 16);
        onTop(x + 1, 5);
    }
    // A bar over a number still waiting, and one over an earlier bar's end.
    whole(2 * edge + 60, 9, 4);
    onTop(2 * edge + 61, 6);
    whole(2 * edge + 64, 8, 11);
    whole(2 * edge + 70, 12, 2);
    // A see-through band over a few of the rows kept once, a narrow span, a bar's middle columns, then more bars.
    other({ [&](TimelineBandLayer& layer) { layer.fillRect(QRect(2 * edge + 50, 12, 120, 5), translucent); },
        [&](QPainter& painter) {
            painter.fillRect(QRect(2 * edge + 50, 12, 120, 5), QColor::fromRgba(qUnpremultiply(translucent)));
        } });
    other({ [&](TimelineBandLayer& layer) { layer.fillSpan(QRect(2 * edge + 100, 2, 9, 27), qRgb(0, 0, 0), qRgb(250, 200, 0)); },
        [&](QPainter& painter) {
            painter.fillRect(QRect(2 * edge + 100, 2, 9, 27), Qt::black);
            painter.fillRect(QRect(2 * edge + 101, 3, 7, 25), QColor(250, 200, 0));
        } });
    other({ [&](TimelineBandLayer& layer) { layer.blendColumn(middleSource, 2 * edge + 120, 2 * edge + 160, 0); },
        [&](QPainter& painter) {
            painter.drawImage(QRect(2 * edge + 120, 0, 40, height), middle, QRect(0, 0, 1, height));
        } });
    for (int x = 2 * edge + 150; x < width - 20; x += 13) {
        whole(x, 7, 9);
        onTop(x + 1, 4);
    }

    const auto layered = [&](const auto& each) {
        QImage image = background();
        QPainter painter(&image);
        TimelineBandLayer layer;
        layer.begin(painter, 0, width, 0, height);
        for (const auto& write : each)
            write(layer);
        layer.close();
        return image;
    };
    std::vector<std::function<void(TimelineBandLayer&)>> onTopWrites;
    for (const Write& write : writes)
        onTopWrites.push_back(write.layered);
    QImage expected = background();
    {
        QPainter painter(&expected);
        for (const Write& write : writes)
            write.painted(painter);
    }
    const QImage laid = layered(onTopWrites);
    EXPECT_LE(worstDifference(expected, laid), 1);
    EXPECT_EQ(worstDifference(layered(atOnce), laid), 0);
}

// A number waiting to go on top is read from the cache's picture only when the window is painted: the cache dropping
// its pictures meanwhile (the canvas's font changed) leaves it to paint what laying it at once paints.
TEST(TimelineBandLayer, NumberWaitingOnTopOutlivesTheCacheDroppingItsPictures)
{
    TimelineCache& cache = TimelineCache::shared();
    QFont font;
    font.setPixelSize(13);
    QFont other = font;
    other.setPixelSize(15);
    const QImage bar = piece(30, QColor(200, 60, 20));
    const TimelineBandLayer::Source barSource = TimelineBandLayer::Source::of(bar);
    const auto paint = [&](bool dropMeanwhile) {
        QImage image = background();
        QPainter painter(&image);
        TimelineBandLayer layer;
        layer.begin(painter, 0, width, 0, height);
        for (int x = 10; x < width - 40; x += 40) {
            const auto& number = cache.numberImage(100 + x, 2, QColor(Qt::white), font, x % 4);
            layer.blend(barSource, x, 0, 0, barSource.width);
            if (dropMeanwhile)
                layer.blendOnTop(number.source, x + 1, 2, 0, 9);
            else
                layer.blend(number.source, x + 1, 2, 0, 9);
        }
        if (dropMeanwhile)
            cache.numberImage(7, 1, QColor(Qt::white), other, 0);
        layer.close();
        return image;
    };
    const QImage atOnce = paint(false);
    EXPECT_EQ(worstDifference(paint(true), atOnce), 0);
}
