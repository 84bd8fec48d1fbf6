#pragma once

#include "timeline/ui/TimelineBandLayer.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QSet>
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
    // ends share, each painted on first use as the canvas would paint the bar; a null image is one still to be made.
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
        // Edge columns this far apart share the column where both ends' curves lie.
        static constexpr int closeGap = 6;
        // Whole bars are kept for edge columns from closeGap to this far apart.
        static constexpr int widestWhole = 16;
        QColor fill;
        QColor outline;
        std::array<Image, steps> left;
        std::array<Image, steps> right;
        Image middle;
        // Bars whose edge columns lie closeGap apart have one column where both ends' curves lie: that column, for
        // the left edge i/16 and the right edge j/16 into their columns, at i * steps + j.
        std::array<Image, steps * steps> close;
        // Whole bars put together from the pieces above, for the band layer; an empty one is still to be made.
        std::vector<TimelineBandLayer::Source> whole;

        // Each piece made on first use: the ends six columns wide, cut from a long bar (only the five that hold
        // each curve are copied), a column of the middle, and the column two close ends share, a column of the bar
        // drawn whole.
        const Image& leftEnd(int step);
        const Image& rightEnd(int step);
        const Image& middleColumn();
        const Image& sharedColumn(int leftStep, int rightStep);
    };
    BarPieces& barPieces(const QColor& fill, const QColor& outline);
    // The bar of `pieces` whose edge columns lie `gap` apart (closeGap to widestWhole), its edges `leftStep` and
    // `rightStep` sixteenths into them, from the column before its left edge's on: its pieces laid side by side as
    // the canvas lays them (they share no column), in one. Valid until the next call.
    const TimelineBandLayer::Source& wholeBar(BarPieces& pieces, int gap, int leftStep, int rightStep);
    // The first `digits` digits of the number as drawn with that colour and font at `quarter` quarters of a pixel
    // into the image's first column, for copying where a bar shows only the start of its number. Its pixels stay
    // where they are until the kept images were dropped twice (a font changed twice, or thousands of images made
    // since), long enough for a band layer to lay them on top when its window is painted.
    const Image& numberImage(int number, int digits, const QColor& color, const QFont& font, int quarter);

    // A whole number as drawn with that colour and font, its text's left edge `fraction` of a pixel (0 to 1) into
    // the picture's column `numberMargin`, on a device of `dpi` dots an inch: the pixels drawStaticText of
    // numberText(number) gives there, for laying where the number fits its bar. Drawn on the second request for the
    // same number, colour and fraction (a bar shown again at the same zoom), null before: a zoom's first paint, or a
    // number seen once, draws the text as it would anyway. Valid until the next call; the pixels stay where they
    // are until the kept pictures were dropped twice (a font changed twice, or thousands made since).
    static constexpr int numberMargin = 2;
    const TimelineBandLayer::Source* numberPicture(
        int number, double fraction, const QColor& color, const QFont& font, int dpi);

private:
    QHash<int, QStaticText> m_numbers;
    struct NumberPictureKey {
        int number = 0;
        QRgb color = 0;
        double fraction = 0;
        bool operator==(const NumberPictureKey&) const = default;
        friend size_t qHash(const NumberPictureKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.number, key.color, key.fraction);
        }
    };
    // Whole numbers' pictures, and the numbers asked for once since the pictures were last dropped.
    QHash<NumberPictureKey, TimelineBandLayer::Source> m_numberPictures;
    QHash<NumberPictureKey, TimelineBandLayer::Source> m_droppedNumberPictures;
    QSet<NumberPictureKey> m_numbersSeenOnce;
    QFont m_numberPictureFont;
    int m_numberPictureDpi = 0;
    void dropNumberPictures();
    std::vector<float> m_numberWidths;
    // The pieces asked for last: a band asks for the same ones for each of its bars.
    QPair<QRgb, QRgb> m_lastPiecesKey;
    BarPieces* m_lastPieces = nullptr;
    // Drops the kept number images, keeping their pixels until the next time.
    void dropNumberImages();
    QHash<quint64, Image> m_numberImages;
    QHash<quint64, Image> m_droppedNumberImages;
    // The number image asked for last.
    quint64 m_lastNumberKey = 0;
    const Image* m_lastNumberImage = nullptr;
    QFont m_numberFont;
    QHash<QPair<QRgb, QRgb>, BarPieces> m_barPieces;
    // Whole bars made since they were last dropped.
    int m_wholeBars = 0;
};
