#pragma once

#include "timeline/ui/TimelineBandLayer.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QStaticText>

#include <array>
#include <vector>

// Shared text and pieces of the timeline's bars: the three text colours, the laid-out numbers and the smoothed ends of
// rounded bars, made once and kept, so painting thousands of bars does not lay out text or smooth curves again. Main
// thread only.
class TimelineCache {
public:
    static TimelineCache& shared();

    // Dark grey, black or white as asked; black for any other colour.
    static QColor textColor(const QColor& color);
    // The colour of the index-th of `count` event-name rows: hues spread evenly by adding 1/count index times; a
    // sum that reaches 1 is plain red, as is the first.
    static QColor eventRowColor(int index, int count);
    // The number laid out without wrapping; the painter clips it to the bar.
    const QStaticText& numberText(int number);
    // The width of numberText(number), kept by number.
    double numberWidth(int number);

    // The pixels of a rounded bar of one fill and outline, in pieces to copy: its left and right end with the edge
    // i/16 of a pixel into its pixel column, one column of its middle, and for the narrowest bars the column their
    // ends share. The canvas paints each piece on first use; a null image is one still to be made.
    // A kept image, and how the band layer reads it.
    struct Image {
        QImage image;
        TimelineBandLayer::Source source;
        bool isNull() const { return image.isNull(); }
        void set(QImage made)
        {
            image = std::move(made);
            source = TimelineBandLayer::Source::of(image);
        }
    };
    struct BarPieces {
        static constexpr int steps = 16;
        std::array<Image, steps> left;
        std::array<Image, steps> right;
        Image middle;
        // Bars whose edge columns lie six apart have one column where both ends' curves lie: that column, for the
        // left edge i/16 and the right edge j/16 into their columns, at i * steps + j.
        std::array<Image, steps * steps> close;
    };
    BarPieces& barPieces(const QColor& fill, const QColor& outline);
    // The first `digits` digits of the number as drawn with that colour and font at `quarter` quarters of a pixel
    // into the image's first column, for copying where a bar shows only the start of its number.
    const Image& numberImage(int number, int digits, const QColor& color, const QFont& font, int quarter);

private:
    QHash<int, QStaticText> m_numbers;
    std::vector<float> m_numberWidths;
    // The pieces asked for last: a band asks for the same ones for each of its bars.
    QPair<QRgb, QRgb> m_lastPiecesKey;
    BarPieces* m_lastPieces = nullptr;
    QHash<quint64, Image> m_numberImages;
    QFont m_numberFont;
    QHash<QPair<QRgb, QRgb>, BarPieces> m_barPieces;
};
