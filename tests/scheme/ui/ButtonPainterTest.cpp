#include "platform/KeyCodes.h"
#include "project/ProjectDocument.h"
#include "scheme/HighlightButton.h"
#include "scheme/ui/HighlightButtonDraw.h"
#include "video/MainVideo.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QImage paint(HighlightButton& button, const QSize& size = { 200, 80 }, const QColor& page = Qt::white)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(page);
    QPainter painter(&image);
    HighlightButtonDraw::draw(painter, button, false, 1.0);
    return image;
}

int pixelsOtherThan(const QImage& image, const QRect& area, const QColor& color)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            count += image.pixelColor(x, y) != color;
    }
    return count;
}

std::shared_ptr<HighlightButton> makeButton(const QRectF& rect, const QColor& color)
{
    auto button = std::make_shared<HighlightButton>();
    button->setRect(rect);
    button->setBackgroundColor(color);
    button->setDisplayStroke(false);
    return button;
}

TEST(ButtonPainter, ARunningButtonIsDarkGreyWhateverItsColour)
{
    auto button = makeButton({ 20, 20, 100, 30 }, Qt::red);
    button->setActive(true);
    EXPECT_EQ(paint(*button).pixelColor(70, 35), QColor(Qt::darkGray));
    button->setActive(false);
    button->setAnimationTimerStart(3.0);
    EXPECT_EQ(paint(*button).pixelColor(70, 35), QColor(Qt::darkGray));
    button->setAnimationTimerStart(std::nullopt);
    EXPECT_EQ(paint(*button).pixelColor(70, 35), QColor(Qt::red));
}

TEST(ButtonPainter, ATransparentButtonShowsFaintlyInTheEditorOnly)
{
    auto button = makeButton({ 20, 20, 100, 30 }, QColor(0, 0, 255, 0));
    const QColor editor = paint(*button).pixelColor(70, 35);
    EXPECT_NEAR(editor.red(), 204, 1);
    EXPECT_NEAR(editor.green(), 204, 1);
    EXPECT_EQ(editor.blue(), 255);

    ProjectDocument document;
    button->setDocument(&document);
    EXPECT_EQ(paint(*button).pixelColor(70, 35), QColor(Qt::white));
}

TEST(ButtonPainter, TheCountdownBarFillsItsShareAndIsHalfTransparentOverAnImage)
{
    ProjectDocument document;
    document.mainVideo()->setCurrentTime(5, false);
    auto button = makeButton({ 20, 20, 100, 30 }, Qt::blue);
    button->setDocument(&document);
    button->setEnableAfterClickTime(true);
    button->setAfterClickTime(10);
    button->setAnimationTimerStart(0.0);
    button->setActive(true);

    // Half of the wait is over: the left half is the mix of red and green, the right half the running grey.
    QImage image = paint(*button);
    const QColor bar = image.pixelColor(40, 35);
    EXPECT_NEAR(bar.red(), 128, 2);
    EXPECT_NEAR(bar.green(), 128, 2);
    EXPECT_EQ(bar.blue(), 0);
    EXPECT_EQ(image.pixelColor(100, 35), QColor(Qt::darkGray));
    // Rounded corners leave the corner pixels empty.
    EXPECT_EQ(image.pixelColor(20, 20).red(), 255);
    EXPECT_EQ(image.pixelColor(119, 20).red(), 255);

    // A clear image: the half-transparent bar shows the running grey through; the corners are square.
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    button->setBackgroundImage(picture);
    image = paint(*button);
    const QColor overGrey = image.pixelColor(40, 35);
    EXPECT_NEAR(overGrey.red(), 128, 3);
    EXPECT_NEAR(overGrey.green(), 128, 3);
    EXPECT_NEAR(overGrey.blue(), 64, 3);
    EXPECT_EQ(image.pixelColor(119, 20), QColor(Qt::darkGray));
}

TEST(ButtonPainter, TheHotKeyLineNeedsMoreThanTwentyPointsOfHeight)
{
    auto button = makeButton({ 20, 20, 100, 20 }, Qt::white);
    button->setName("");
    button->storeHotKey(HotKey("W", KeyCodes::Key::W, 0));
    const QRect area(20, 20, 100, 40);
    EXPECT_EQ(pixelsOtherThan(paint(*button), area, Qt::white), 0);

    button->setSize({ 100, 21 });
    EXPECT_GT(pixelsOtherThan(paint(*button), area, Qt::white), 0);

    button->setDisplayHotkey(false);
    EXPECT_EQ(pixelsOtherThan(paint(*button), area, Qt::white), 0);
}

// The hot-key letter takes black or white by the button's luminance: black on the greens of event buttons, white
// on a dark blue; never a grey close to the button's own colour.
TEST(ButtonPainter, TheHotKeyLetterContrastsWithTheButton)
{
    struct Case {
        QColor button;
        QColor letter;
    };
    for (const Case& c : { Case { QColor(0, 200, 0), Qt::black }, Case { QColor(0, 255, 0), Qt::black },
             Case { QColor(0, 0, 140), Qt::white } }) {
        SCOPED_TRACE(c.button.name().toStdString());
        auto button = makeButton({ 20, 20, 100, 40 }, c.button);
        button->setName("");
        button->storeHotKey(HotKey("W", KeyCodes::Key::W, 0));
        const QImage image = paint(*button);
        int strong = 0;
        for (int y = 20; y < 60; ++y)
            for (int x = 20; x < 120; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                strong += std::abs(pixel.red() - c.letter.red()) < 40 && std::abs(pixel.green() - c.letter.green()) < 40
                    && std::abs(pixel.blue() - c.letter.blue()) < 40;
            }
        EXPECT_GT(strong, 5);
    }
}

TEST(ButtonPainter, TheNameMakesRoomForTheHotKeyInTheBottomRow)
{
    // A bottom-row name sits on the bottom edge, or 15 points higher with the hot key line under it.
    auto button = makeButton({ 0, 0, 120, 60 }, Qt::white);
    button->setName("Shot");
    button->setAlignment(TextContextAlignment::maxYCenter);
    auto inkRows = [](const QImage& image) {
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) != QColor(Qt::white)) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        return std::pair(top, bottom);
    };
    const auto alone = inkRows(paint(*button, { 120, 60 }));
    EXPECT_GE(alone.second, 55);

    button->storeHotKey(HotKey("W", KeyCodes::Key::W, 0));
    button->setDisplayName(false);
    const auto keyOnly = inkRows(paint(*button, { 120, 60 }));
    EXPECT_GE(keyOnly.second, 55);

    button->setDisplayName(true);
    const QImage both = paint(*button, { 120, 60 });
    // The name's ink ends 15 points above the bottom; the hot key's fills the gap below it.
    EXPECT_LT(inkRows(both).first, alone.first - 10);
}

// A name over its hot key in a low button, the default 24 points among them: both lines whole inside the button's
// border with a clear point between (neither runs into it, at the sides either), the name above the key, in each
// place of the alignment.
TEST(ButtonPainter, TheNameAndTheHotKeyBothFitALowButton)
{
    const QColor nameColor(255, 255, 0);
    const QColor keyColor(Qt::white);
    const auto near = [](const QColor& pixel, const QColor& ink) {
        return std::abs(pixel.red() - ink.red()) < 60 && std::abs(pixel.green() - ink.green()) < 60
            && std::abs(pixel.blue() - ink.blue()) < 60;
    };
    // The rows and the columns where `ink` shows, each in order.
    const auto inkOf = [&](const QImage& image, const QColor& ink) {
        std::pair<std::vector<int>, std::vector<int>> found;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (near(image.pixelColor(x, y), ink)) {
                    if (found.first.empty() || found.first.back() != y)
                        found.first.push_back(y);
                    found.second.push_back(x);
                }
        std::sort(found.second.begin(), found.second.end());
        return found;
    };
    for (const int height : { 24, 25, 30 }) {
        for (int place = 0; place < 9; ++place) {
            const auto alignment = static_cast<TextContextAlignment>(place);
            SCOPED_TRACE(testing::Message() << height << " points, row " << place / 3 << ", column " << place % 3);
            auto button = makeButton({ 0, 0, 150, double(height) }, QColor(0, 0, 140));
            button->setDisplayStroke(true);
            button->setStrokeColor(QColor(0, 200, 0));
            button->setName("Corner");
            button->setNameColor(nameColor);
            button->setAlignment(alignment);
            button->storeHotKey(HotKey("C", KeyCodes::Key::C, 0));
            // A page of neither line's colour shows at the rounded corners.
            const QImage image = paint(*button, { 150, height }, Qt::magenta);
            const auto [nameRows, nameColumns] = inkOf(image, nameColor);
            const auto [keyRows, keyColumns] = inkOf(image, keyColor);
            ASSERT_GE(nameRows.size(), 6u);
            ASSERT_GE(keyRows.size(), 5u);
            // The border covers the outermost row and column of the button.
            EXPECT_GE(nameRows.front(), 2) << "the name runs into the top border";
            EXPECT_LE(keyRows.back(), height - 3) << "the key runs into the bottom border";
            EXPECT_LT(nameRows.back(), keyRows.front()) << "the lines overlap";
            for (const auto& columns : { nameColumns, keyColumns }) {
                EXPECT_GE(columns.front(), 2) << "a line runs into the left border";
                EXPECT_LE(columns.back(), 150 - 3) << "a line runs into the right border";
            }
        }
    }
}

} // namespace
