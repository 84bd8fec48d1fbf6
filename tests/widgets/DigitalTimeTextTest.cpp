#include "widgets/DigitalTimeText.h"

#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The column ranges of ink in the picture, left to right.
std::vector<std::pair<int, int>> inkRuns(const QImage& picture)
{
    std::vector<std::pair<int, int>> runs;
    bool inside = false;
    for (int x = 0; x < picture.width(); ++x) {
        bool ink = false;
        for (int y = 0; y < picture.height() && !ink; ++y)
            ink = qGray(picture.pixel(x, y)) < 128;
        if (ink && !inside)
            runs.push_back({ x, x });
        if (ink)
            runs.back().second = x;
        inside = ink;
    }
    return runs;
}

std::vector<double> centres(const QFont& font, const QString& text)
{
    QImage picture(400, 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setFont(font);
    painter.setPen(Qt::black);
    DigitalTimeText::draw(painter, QRectF(10, 0, 380, 60), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.end();
    std::vector<double> middle;
    for (const auto& [left, right] : inkRuns(picture))
        middle.push_back((left + right) / 2.0);
    return middle;
}

} // namespace

// A seven-segment "1" is as wide a cell as an "8" and sits in its middle: the digits of a time are evenly spaced
// whatever they are, and a time is as wide as any other of its form.
TEST(DigitalTimeText, digitsSitCentredInCellsOfOneWidth)
{
    if (!QFontDatabase::families().contains(QStringLiteral("DSEG7 Classic")))
        GTEST_SKIP() << "the digital face is not installed";
    QFont font(QStringLiteral("DSEG7 Classic"));
    font.setPixelSize(30);
    EXPECT_DOUBLE_EQ(DigitalTimeText::width(font, QStringLiteral("00:01:11.111")),
        DigitalTimeText::width(font, QStringLiteral("00:08:88.888")));
    const std::vector<double> ones = centres(font, QStringLiteral("111"));
    const std::vector<double> eights = centres(font, QStringLiteral("888"));
    ASSERT_EQ(ones.size(), 3u);
    ASSERT_EQ(eights.size(), 3u);
    for (size_t index = 0; index < 3; ++index)
        EXPECT_NEAR(ones[index], eights[index], 1.5) << "digit " << index;
}
