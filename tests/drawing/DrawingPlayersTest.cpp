#include "detection/PlayerSaliency.h"
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectCalloutPlayer.h"
#include "drawing/DrawingObjectMovePlayer.h"
#include "drawing/DrawingTool.h"
#include "drawing/MovePlayerFilter.h"
#include "tests/common/DrawingTestSupport.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr int frameWidth = 480;
constexpr int frameHeight = 270;
const QRgb fieldGreen = qRgb(40, 140, 50);
const QRgb shirtRed = qRgb(220, 30, 30);

QVariantMap playerPoint(double x, double y)
{
    return { { "x", x }, { "y", y } };
}

QVariantMap storedPlayer(int type, const QVariantMap& own)
{
    QVariantMap result {
        { "uniqueID", "9B1E4C70-2D3A-4F58-A6B1-3C7D0E9F2A14" },
        { "type", type },
        { "color", "FF8000" },
        { "alpha", 0.8 },
        { "rect", QVariantMap { { "x", 0.4 }, { "y", 0.2 }, { "width", 0.1 }, { "height", 0.3 } } },
        { "start", 1.0 },
        { "end", 5.0 },
        { "sortingOrderPrefered", 0 },
    };
    for (auto entry = own.begin(); entry != own.end(); ++entry)
        result.insert(entry.key(), entry.value());
    return result;
}

std::string playerJson(const QVariantMap& dictionary)
{
    return QJsonDocument(QJsonObject::fromVariantMap(dictionary)).toJson(QJsonDocument::Compact).toStdString();
}

const QVariantMap movePlayerKeys { { "lineWidth", 0.004 }, { "3D", false }, { "animate", false }, { "arrowType", 2 },
    { "lineType", 1 }, { "movePoint", playerPoint(0.7, 0.6) }, { "intensity", 40.0 }, { "glowIntensity", 12.0 } };

// A green fieldGreen with a red square; `box` in pixels, rows down.
QImage fieldWithSquare(const QRect& box)
{
    QImage picture(frameWidth, frameHeight, QImage::Format_ARGB32_Premultiplied);
    picture.fill(fieldGreen);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            picture.setPixel(x, y, shirtRed);
    return picture;
}

// Canvas squareFractions (y up) of a pixel box of the test picture.
QRectF squareFractions(const QRect& box)
{
    return QRectF(double(box.x()) / frameWidth, 1 - double(box.y() + box.height()) / frameHeight, double(box.width()) / frameWidth,
        double(box.height()) / frameHeight);
}

bool isShirtRed(QRgb pixel)
{
    return qRed(pixel) > 180 && qGreen(pixel) < 80;
}

int pixelBrightness(QRgb pixel)
{
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel);
}

} // namespace

// Both kinds are read into their own classes and written back as storedPlayer; the move player's legacy line type and
// the defaults of missing values follow the storedPlayer form's rules.
TEST(DrawingPlayersDictionary, KindsReadAndWriteTheirValues)
{
    const auto move = DrawingObject::make(storedPlayer(10, movePlayerKeys));
    ASSERT_TRUE(std::dynamic_pointer_cast<DrawingObjectMovePlayer>(move));
    EXPECT_EQ(playerJson(move->dictionary()), playerJson(storedPlayer(10, movePlayerKeys)));
    const QVariantMap callout = storedPlayer(12, { { "glowIntensity", 12.0 } });
    const auto glow = DrawingObject::make(callout);
    ASSERT_TRUE(std::dynamic_pointer_cast<DrawingObjectCalloutPlayer>(glow));
    EXPECT_EQ(playerJson(glow->dictionary()), playerJson(callout));

    struct Case {
        const char* what;
        QVariantMap dictionary;
        bool readable;
        DrawingObjectLineType lineType;
        double intensity;
        double glow;
        QPointF movePoint;
    };
    const Case cases[] = {
        { "line type 7 reads as solid", changedDictionary(storedPlayer(10, movePlayerKeys), { { "lineType", 7 } }), true,
            DrawingObjectLineType::solid, 40, 12, QPointF(0.7, 0.6) },
        { "line type 2 is hidden", changedDictionary(storedPlayer(10, movePlayerKeys), { { "lineType", 2 } }), true,
            DrawingObjectLineType::hidden, 40, 12, QPointF(0.7, 0.6) },
        { "missing numbers and move point", changedDictionary(storedPlayer(10, movePlayerKeys),
            { { "intensity", QVariant() }, { "glowIntensity", QVariant() }, { "movePoint", "left" } }), true,
            DrawingObjectLineType::hidden, 30, 30, QPointF() },
        { "no line type", changedDictionary(storedPlayer(10, movePlayerKeys), { { "lineType", QVariant() } }), false, {}, 0, 0, {} },
        { "no line width", changedDictionary(storedPlayer(10, movePlayerKeys), { { "lineWidth", QVariant() } }), false, {}, 0, 0,
            {} },
        { "arrow type 4", changedDictionary(storedPlayer(10, movePlayerKeys), { { "arrowType", 4 } }), false, {}, 0, 0, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto read = std::dynamic_pointer_cast<DrawingObjectMovePlayer>(DrawingObject::make(c.dictionary));
        ASSERT_EQ(read != nullptr, c.readable);
        if (!read)
            continue;
        EXPECT_EQ(read->effectiveLineType(), c.lineType);
        EXPECT_EQ(read->intensity(), c.intensity);
        EXPECT_EQ(read->glowIntensity(), c.glow);
        EXPECT_EQ(read->movePoint(), c.movePoint);
    }
    // A call-out without its glow comes back with 30; one without a move playerPoint is written with line type 2.
    const auto plain = std::dynamic_pointer_cast<DrawingObjectCalloutPlayer>(DrawingObject::make(storedPlayer(12, {})));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->glowIntensity(), 30);
    const auto unplaced = DrawingObject::make(changedDictionary(storedPlayer(10, movePlayerKeys), { { "movePoint", QVariant() } }));
    ASSERT_TRUE(unplaced);
    EXPECT_EQ(unplaced->dictionary().value("lineType").toInt(), 2);
}

// The ghost's scale and its push back into the canvas; a drag inside the ghost moves only the move playerPoint.
TEST(DrawingPlayersGeometry, TheGhostScalesAndStaysInsideTheCanvas)
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, 1000, 1000));
    auto player = std::dynamic_pointer_cast<DrawingObjectMovePlayer>(
        DrawingObject::make(changedDictionary(storedPlayer(10, movePlayerKeys), { { "movePoint", QVariant() } })));
    ASSERT_TRUE(player);
    player->setDrawingTool(tool);
    EXPECT_FALSE(player->movedPlayerFrame());
    EXPECT_FALSE(player->moveToRect());
    EXPECT_EQ(player->lineType(), DrawingObjectLineType::hidden);

    player->moveMovePoint(QPointF(500, 700));
    EXPECT_DOUBLE_EQ(player->scale(), 0.5);
    ASSERT_TRUE(player->movedPlayerFrame());
    EXPECT_NEAR(player->movedPlayerFrame()->width(), 50, 1e-9);
    EXPECT_NEAR(player->movedPlayerFrame()->height(), 150, 1e-9);
    // Dragged to 0.1: the ghost, twice the size (3.5 capped), is pushed up by half its height.
    player->moveMovePoint(QPointF(500, 100));
    EXPECT_NEAR(player->movePoint().y(), 0.3, 1e-9);

    // Beyond the right edge: the ghost (0.1 × 2 wide) ends at 1; below 0: half a ghost from the edge.
    player->moveMovePoint(QPointF(1200, 300));
    const double k = player->scale();
    EXPECT_NEAR(player->movePoint().x() + 0.1 * k / 2, 1, 1e-9);
    player->moveMovePoint(QPointF(-40, 400));
    EXPECT_NEAR(player->movePoint().x(), 0.1 * player->scale() / 2, 1e-9);

    player->moveMovePoint(QPointF(700, 600));
    const QRectF rectBefore = player->rect();
    const QPointF ghostCentre = player->movedPlayerFrame()->center();
    player->move(20, 10, 0, 0, ghostCentre + QPointF(20, 10));
    EXPECT_EQ(player->rect(), rectBefore);
    EXPECT_NE(player->movePoint(), QPointF(0.7, 0.6));
    const QPointF placed = player->movePoint();
    player->move(20, 10, 0, 0, QPointF(450, 300));
    EXPECT_NEAR(player->rect().x(), rectBefore.x() + 0.02, 1e-9);
    EXPECT_EQ(player->movePoint(), placed);
}

// Blends between keyframes: glow intensities meet half-way, and another kind changes nothing.
TEST(DrawingPlayersGeometry, InterpolationBlendsOnlyTheSameKind)
{
    const auto a = DrawingObjectCalloutPlayer::make(Qt::red, QRectF(0.1, 0.1, 0.1, 0.2), 1, 10);
    const auto b = DrawingObjectCalloutPlayer::make(Qt::red, QRectF(0.3, 0.1, 0.1, 0.2), 1, 30);
    const auto shown = DrawingObjectCalloutPlayer::make(Qt::red, QRectF(), 1, 0);
    shown->interpolate(*a, *b, 0.5);
    EXPECT_EQ(shown->glowIntensity(), 20);
    EXPECT_NEAR(shown->rect().x(), 0.2, 1e-9);
    const auto move = DrawingObject::make(storedPlayer(10, movePlayerKeys));
    shown->interpolate(*a, *move, 0.5);
    EXPECT_EQ(shown->glowIntensity(), 20);
    // A copy takes rect, colour and alpha but keeps its glow.
    shown->copyValues(*b);
    EXPECT_EQ(shown->rect(), b->rect());
    EXPECT_EQ(shown->glowIntensity(), 20);
}

// The move-player filter cuts the square out, covers its place with the fieldGreen and puts it, scaled, on the move
// playerPoint; the call-out glow brightens only around the player.
TEST(MovePlayerFilterTest, MovesTheSquareAndGlowsAroundThePlayer)
{
    const QRect square(100, 150, 20, 40);
    const QImage picture = fieldWithSquare(square);
    const QRectF box = squareFractions(square.adjusted(-10, -10, 10, 10));

    MovePlayerFilter move;
    move.inputOriginalRect = box;
    move.inputScale = 1;
    move.inputIntensity = 100;
    move.inputMoveToRect = QRectF(0.7 - box.width() / 2, 0.6 - box.height() / 2, box.width(), box.height());
    QImage moved = picture.copy();
    ASSERT_TRUE(move.render(moved));
    const QPoint target(int(0.7 * frameWidth), int((1 - 0.6) * frameHeight));
    EXPECT_TRUE(isShirtRed(moved.pixel(target)));
    EXPECT_TRUE(isShirtRed(moved.pixel(target + QPoint(8, 18))));
    EXPECT_FALSE(isShirtRed(moved.pixel(target + QPoint(14, 0))));
    // The square's place shows the fieldGreen again.
    EXPECT_EQ(moved.pixel(square.center()), fieldGreen);

    // Nothing asked: the picture stays as it is.
    MovePlayerFilter idle;
    idle.inputOriginalRect = box;
    idle.inputScale = 0;
    idle.inputIntensity = 0;
    QImage untouched = picture.copy();
    EXPECT_FALSE(idle.render(untouched));
    EXPECT_EQ(untouched, picture);

    const auto callout = DrawingObjectCalloutPlayer::make(QColor(255, 255, 0), box, 1, 15);
    const auto glow = MovePlayerFilter::make(*callout, std::nullopt, QColor());
    EXPECT_FALSE(glow->inputMoveToRect);
    QImage lit = picture.copy();
    ASSERT_TRUE(glow->render(lit));
    // Beside the square brighter, far away and on the player unchanged.
    EXPECT_GT(pixelBrightness(lit.pixel(square.right() + 2, square.center().y())), pixelBrightness(fieldGreen) + 40);
    EXPECT_EQ(lit.pixel(square.center()), shirtRed);
    EXPECT_EQ(lit.pixel(400, 40), fieldGreen);
    // Without a glow the call-out has nothing to draw.
    const auto dark = DrawingObjectCalloutPlayer::make(QColor(255, 255, 0), box, 1, 0);
    EXPECT_FALSE(MovePlayerFilter::make(*dark, std::nullopt, QColor())->inputGlowIntensity);
}

// The tool renders the players shown at its time into the frame, and leaves the frame alone without them.
TEST(MovePlayerFilterTest, TheToolRendersThePlayersShownNow)
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, frameWidth, frameHeight));
    tool->presentationAnimatedDrawing = std::make_shared<AnimatedDrawing>();
    const QRect square(100, 150, 20, 40);
    const auto callout
        = DrawingObjectCalloutPlayer::make(QColor(255, 255, 0), squareFractions(square.adjusted(-10, -10, 10, 10)), 1, 15);
    tool->presentationAnimatedDrawing->add(callout, 2, 4);
    const QImage picture = fieldWithSquare(square);
    tool->currentTime = 3;
    EXPECT_NE(tool->updateBackgroundFilters(picture), picture);
    tool->currentTime = 5;
    EXPECT_EQ(tool->updateBackgroundFilters(picture).cacheKey(), picture.cacheKey());
}

// A click beside the square finds it; a click on empty fieldGreen finds nothing, so the drawing lands at the click.
TEST(PlayerSaliencyTest, AClickBesideThePlayerFindsItAndEmptyFieldNothing)
{
    const QRect square(200, 120, 12, 30);
    const QImage picture = fieldWithSquare(square);
    const QRectF expected = squareFractions(square);
    const QPointF beside(expected.right() + 0.015, expected.center().y());
    const auto found = PlayerSaliency::playerBox(picture, std::nullopt, beside);
    ASSERT_TRUE(found);
    EXPECT_NEAR(found->x(), expected.x(), 0.01);
    EXPECT_NEAR(found->y(), expected.y(), 0.01);
    EXPECT_NEAR(found->width(), expected.width(), 0.01);
    EXPECT_NEAR(found->height(), expected.height(), 0.02);
    EXPECT_FALSE(PlayerSaliency::playerBox(picture, std::nullopt, QPointF(0.85, 0.8)));

    // With a fieldGreen mask the square's own pixels count, whatever the colours around.
    QImage mask(frameWidth, frameHeight, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    for (int y = square.top(); y <= square.bottom(); ++y)
        for (int x = square.left(); x <= square.right(); ++x)
            mask.setPixel(x, y, qRgba(255, 0, 0, 255));
    const auto masked = PlayerSaliency::playerBox(picture, mask, beside);
    ASSERT_TRUE(masked);
    EXPECT_NEAR(masked->center().x(), expected.center().x(), 0.01);
}
