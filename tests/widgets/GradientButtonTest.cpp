#include "widgets/GradientButton.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

int grey(const QImage& picture, int x, int y)
{
    return picture.pixelColor(x, y).red();
}

} // namespace

TEST(GradientButton, runsFromWhiteAtTheTopToBlackAndTurnsWhilePressed)
{
    GradientButton button;
    button.resize(40, 40);
    EXPECT_EQ(button.gradientInitialColor, QColor(Qt::white));
    EXPECT_EQ(button.gradientFinalColor, QColor(Qt::black));
    EXPECT_EQ(button.drawnAngle(), 270);

    QImage picture = button.grab().toImage();
    EXPECT_GT(grey(picture, 20, 2), 230);
    EXPECT_LT(grey(picture, 20, 37), 25);
    EXPECT_GT(grey(picture, 35, 5), grey(picture, 5, 35) + 150);

    // Pressed: from the top left corner to the bottom right one.
    button.setDown(true);
    EXPECT_EQ(button.drawnAngle(), 315);
    picture = button.grab().toImage();
    EXPECT_GT(grey(picture, 6, 6), grey(picture, 33, 33) + 150);
    EXPECT_NEAR(grey(picture, 35, 5), grey(picture, 5, 35), 8);

    // A new colour shows at the next drawing; two colours are needed for a gradient.
    button.setDown(false);
    button.gradientInitialColor = QColor(255, 0, 0);
    picture = button.grab().toImage();
    EXPECT_GT(picture.pixelColor(20, 2).red(), 230);
    EXPECT_LT(picture.pixelColor(20, 2).green(), 25);
    button.gradientFinalColor = QColor();
    picture = button.grab().toImage();
    EXPECT_LT(picture.pixelColor(20, 2).red() - picture.pixelColor(20, 2).green(), 25);
}
