#include "drawing/AnimatedDrawing.h"
#include "drawing/AnimatedDrawingObject.h"
#include "drawing/DrawingObjectRect.h"
#include "drawing/DrawingObjectZoom.h"
#include "drawing/DrawingTool.h"
#include "drawing/DrawingToolBackgroundFilter.h"
#include "drawing/RemoveAlphaFilter.h"
#include "drawing/ZoomFilter.h"
#include "platform/LayerRenderer.h"
#include "services/PreferenceIdentifier.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/services/PreferencesTestSupport.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr int width = 400;
constexpr int height = 200;

// 20-pixel squares of near black and near white.
QImage checkerboard(int size = 20)
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, ((x / size + y / size) % 2) ? qRgb(230, 230, 230) : qRgb(20, 20, 20));
    return picture;
}

// Red along x, green along y, blue constant.
QImage gradient()
{
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x * 255 / (width - 1), y * 255 / (height - 1), 90));
    return picture;
}

cv::Mat matOf(const QImage& picture)
{
    return cv::Mat(picture.height(), picture.width(), CV_8UC4, const_cast<uchar*>(picture.constBits()),
        size_t(picture.bytesPerLine()));
}

int channelDistance(QRgb a, QRgb b)
{
    return std::max({ std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b)) });
}

ZoomFilter lensOver(const QImage& picture, const QRectF& rect, double level, int shape, double lineWidth = 0)
{
    ZoomFilter filter;
    filter.inputImage = picture;
    filter.inputOriginalRect = rect;
    filter.inputZoomLevel = level;
    filter.inputZoomShape = shape;
    filter.inputLineWidth = lineWidth;
    filter.inputLineColor = QColor(Qt::yellow);
    filter.inputDrawOnOriginal = true;
    return filter;
}

std::shared_ptr<DrawingObjectZoom> zoomAt(const QRectF& rect, double level = 2)
{
    auto zoom = DrawingObjectZoom::make();
    zoom->setRect(rect);
    zoom->setZoomLevel(level);
    zoom->finishInitialization();
    zoom->layoutDidChange();
    return zoom;
}

} // namespace

// The lens (0.25, 0.25, 0.5, 0.5) of a 400 × 200 picture is (100, 50, 200, 100) y down; at level 2 its source is
// the middle (150, 75, 100, 50), which a plain resize enlarges into it.
TEST(ZoomFilterTest, TheLensShowsItsSourceAreaEnlargedLikeAReferenceResize)
{
    for (const auto& [name, picture] : { std::pair { "checkerboard", checkerboard() }, { "gradient", gradient() } }) {
        SCOPED_TRACE(name);
        const auto output = lensOver(picture, QRectF(0.25, 0.25, 0.5, 0.5), 2, 1).outputImage();
        ASSERT_TRUE(output.has_value());
        cv::Mat reference;
        cv::resize(matOf(picture)(cv::Rect(150, 75, 100, 50)), reference, cv::Size(200, 100), 0, 0, cv::INTER_CUBIC);
        int worst = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 200; ++x) {
                const cv::Vec4b ref = reference.at<cv::Vec4b>(y, x);
                worst = std::max(worst, channelDistance(output->pixel(100 + x, 50 + y), qRgb(ref[2], ref[1], ref[0])));
            }
        EXPECT_LE(worst, 1);
        // Outside the lens the picture is untouched.
        EXPECT_EQ(output->pixel(20, 20), picture.pixel(20, 20));
        EXPECT_EQ(output->pixel(399, 199), picture.pixel(399, 199));
    }
}

TEST(ZoomFilterTest, AnOvalLensLeavesItsCornersAndDrawsItsBorder)
{
    const QImage picture = checkerboard();
    const auto output = lensOver(picture, QRectF(0.25, 0.25, 0.5, 0.5), 2, 0, 0.01).outputImage();
    ASSERT_TRUE(output.has_value());
    // The corner of the lens box lies outside the oval: untouched.
    EXPECT_EQ(output->pixel(102, 52), picture.pixel(102, 52));
    // The border ring (4 pixels wide) at the left end of the oval is yellow.
    const QColor ring = output->pixelColor(101, 100);
    EXPECT_GT(ring.red(), 200);
    EXPECT_GT(ring.green(), 200);
    EXPECT_LT(ring.blue(), 60);
    // At the centre the 20-pixel squares are 40 pixels wide: a square's middle (source 190, 90) at 180, 80.
    EXPECT_EQ(output->pixel(180, 80), picture.pixel(190, 90));
    EXPECT_EQ(output->pixel(220, 120), picture.pixel(210, 110));
}

// Lenses partly or wholly outside the picture, and levels that would divide by nothing, draw what lies inside.
TEST(ZoomFilterTest, ClippedLensesAndUnusableLevelsAreSafe)
{
    const QImage picture = gradient();
    const struct {
        QRectF rect;
        double level;
    } cases[] = {
        { QRectF(0.8, 0.3, 0.4, 0.4), 2 },
        { QRectF(-0.2, -0.3, 0.5, 0.6), 3 },
        { QRectF(1.5, 1.5, 0.2, 0.2), 2 },
        { QRectF(0.1, 0.1, 0.5, 0.5), 0 },
        { QRectF(0.1, 0.1, 0.5, 0.5), std::numeric_limits<double>::quiet_NaN() },
        { QRectF(0.1, 0.1, 0.5, 0.5), -2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        for (const int shape : { 0, 1 }) {
            const auto output = lensOver(picture, c.rect, c.level, shape, 0.005).outputImage();
            ASSERT_TRUE(output.has_value());
            EXPECT_EQ(output->size(), picture.size());
        }
    }
    // Level 0 and NaN are held at 1: the rectangle lens shows the picture as it is.
    for (const double level : { 0.0, std::numeric_limits<double>::quiet_NaN() }) {
        const auto output = lensOver(picture, QRectF(0.1, 0.1, 0.5, 0.5), level, 1).outputImage();
        ASSERT_TRUE(output.has_value());
        EXPECT_LE(channelDistance(output->pixel(120, 100), picture.pixel(120, 100)), 1);
    }
    EXPECT_EQ(DrawingObjectZoom::usableZoomLevel(0), 1);
    EXPECT_EQ(DrawingObjectZoom::usableZoomLevel(std::numeric_limits<double>::infinity()), 1);
    EXPECT_EQ(DrawingObjectZoom::usableZoomLevel(2.5), 2.5);
}

TEST(ZoomFilterTest, MissingInputsGiveTheInputAndNoImageGivesNothing)
{
    const QImage picture = gradient();
    auto filter = lensOver(picture, QRectF(0.25, 0.25, 0.5, 0.5), 2, 2);
    EXPECT_EQ(filter.outputImage(), picture);
    filter.inputZoomShape = 1;
    filter.setDefaults();
    filter.inputZoomShape = 1;
    EXPECT_EQ(filter.outputImage(), picture);
    filter.inputImage = QImage();
    EXPECT_FALSE(filter.outputImage().has_value());
}

TEST(DrawingToolBackgroundFilterTest, BlurAndDarkeningActOnlyOutsideTheVisibleHoles)
{
    const QImage picture = checkerboard();
    auto lens = zoomAt(QRectF(0.25, 0.25, 0.5, 0.5));
    lens->setZoomShape(DrawingObjectZoomShape::rect);
    DrawingToolBackgroundFilter filter;
    filter.inputImage = picture;
    filter.inputZoomObjects = DrawingToolBackgroundFilterObjects({ lens });
    filter.inputBlur = 0.1;
    filter.inputDarken = 0.5;
    // Hidden as made: nothing happens.
    EXPECT_EQ(filter.outputImage(), picture);

    const QString key = lens->uniqueID.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("|visible");
    EXPECT_FALSE(filter.setValue(key.toLower(), true));
    EXPECT_FALSE(filter.setValue(key + QStringLiteral("|more"), true));
    EXPECT_FALSE(
        filter.setValue(lens->uniqueID.toString(QUuid::WithoutBraces).toUpper() + QStringLiteral("|rect"), 3.0));
    ASSERT_TRUE(filter.setValue(key, true));
    EXPECT_EQ(filter.value(key), QVariant(true));

    const auto output = filter.outputImage();
    ASSERT_TRUE(output.has_value());
    // Inside the rectangle hole (100, 50)–(300, 150), lens line width 0.005 × 400 = 2: the picture as it was.
    for (const QPoint inside : { QPoint(103, 53), QPoint(200, 100), QPoint(296, 146) })
        EXPECT_EQ(output->pixel(inside), picture.pixel(inside));
    // Outside, where four squares meet: they blur into a grey, darkened by one stop.
    for (const QPoint outside : { QPoint(40, 40), QPoint(360, 160), QPoint(60, 180) }) {
        const QColor shown = output->pixelColor(outside);
        EXPECT_GT(shown.red(), 60);
        EXPECT_LT(shown.red(), 130);
    }
    // Only darkening: the same squares, darker.
    filter.inputBlur = 0;
    const auto darker = filter.outputImage();
    ASSERT_TRUE(darker.has_value());
    EXPECT_LT(qRed(darker->pixel(30, 50)), qRed(picture.pixel(30, 50)) - 40);
    EXPECT_EQ(qRed(darker->pixel(200, 100)), qRed(picture.pixel(200, 100)));
    // Neither: the picture itself.
    filter.inputDarken = 0;
    EXPECT_EQ(filter.outputImage(), picture);
}

TEST(RemoveAlphaFilterTest, HueRangesPackAsFloatPairsAndNoRangesPassThrough)
{
    RemoveAlphaFilter filter;
    filter.setHueRanges(std::vector<QPointF> { { 0.2, 0.4 }, { 0.9, 1.0 } });
    ASSERT_TRUE(filter.dataHueRanges().has_value());
    ASSERT_EQ(filter.dataHueRanges()->size(), 16);
    float packed[4];
    std::memcpy(packed, filter.dataHueRanges()->constData(), sizeof packed);
    EXPECT_EQ(packed[0], 0.2f);
    EXPECT_EQ(packed[1], 0.4f);
    EXPECT_EQ(packed[2], 0.9f);
    EXPECT_EQ(packed[3], 1.0f);

    EXPECT_FALSE(filter.outputImage().has_value()); // no image
    filter.inputImage = gradient();
    filter.setHueRanges(std::vector<QPointF> {});
    EXPECT_FALSE(filter.dataHueRanges().has_value());
    EXPECT_EQ(filter.outputImage(), filter.inputImage);
    filter.setHueRanges(std::nullopt);
    EXPECT_EQ(filter.outputImage(), filter.inputImage);
}

TEST(DrawingObjectZoomTest, TheSourceAreaShrinksByTheLevelAboutTheLensCentre)
{
    auto zoom = zoomAt(QRectF(0.4, 0.4, 0.2, 0.2));
    const auto near = [](const QRectF& a, const QRectF& b) {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9
            && std::abs(a.width() - b.width()) < 1e-9 && std::abs(a.height() - b.height()) < 1e-9;
    };
    EXPECT_TRUE(near(zoom->zoomedRect(), QRectF(0.45, 0.45, 0.1, 0.1)));
    zoom->setZoomLevel(4);
    EXPECT_TRUE(near(zoom->zoomedRect(), QRectF(0.475, 0.475, 0.05, 0.05)));
    zoom->setZoomLevel(0);
    EXPECT_EQ(zoom->zoomLevel(), 1);
    EXPECT_TRUE(near(zoom->zoomedRect(), QRectF(0.4, 0.4, 0.2, 0.2)));
}

TEST(DrawingObjectZoomTest, TheStoredFormRoundTripsAndRejectsAnUnknownShape)
{
    auto zoom = zoomAt(QRectF(0.1, 0.2, 0.3, 0.4), 3);
    zoom->setZoomShape(DrawingObjectZoomShape::rect);
    zoom->setDarken(0.4);
    zoom->setBlur(0.05);
    const QVariantMap stored = zoom->dictionary();
    EXPECT_EQ(stored.value(QStringLiteral("type")).toInt(), 11);
    const auto back = std::dynamic_pointer_cast<DrawingObjectZoom>(DrawingObject::make(stored));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->zoomShape(), DrawingObjectZoomShape::rect);
    EXPECT_EQ(back->zoomLevel(), 3);
    EXPECT_EQ(back->darken(), 0.4);
    EXPECT_EQ(back->blur(), 0.05);
    EXPECT_EQ(back->uniqueID, zoom->uniqueID);
    EXPECT_EQ(back->dictionary(), stored);

    EXPECT_EQ(DrawingObject::make(changedDictionary(stored, { { QStringLiteral("zoomShape"), 2 } })), nullptr);
    EXPECT_EQ(DrawingObject::make(changedDictionary(stored, { { QStringLiteral("blur"), QVariant() } })), nullptr);
    // A stored level of 0 reads as no magnification.
    const auto flat = std::dynamic_pointer_cast<DrawingObjectZoom>(
        DrawingObject::make(changedDictionary(stored, { { QStringLiteral("zoomLevel"), 0.0 } })));
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->zoomLevel(), 1);
}

TEST(DrawingObjectZoomTest, BetweenKeyframesOnlyTheLevelMovesSmoothly)
{
    auto from = zoomAt(QRectF(0.1, 0.1, 0.2, 0.2), 2);
    from->setDarken(0.3);
    auto to = zoomAt(QRectF(0.5, 0.5, 0.2, 0.2), 4);
    to->setZoomShape(DrawingObjectZoomShape::rect);
    to->setDarken(0.7);
    auto shown = zoomAt(QRectF(), 1);
    shown->interpolate(*from, *to, 0.5);
    EXPECT_DOUBLE_EQ(shown->zoomLevel(), 3);
    EXPECT_EQ(shown->zoomShape(), DrawingObjectZoomShape::oval);
    EXPECT_EQ(shown->darken(), 0.3);
    // A level of 0 on one side counts as 1.
    to->setZoomLevel(0);
    shown->interpolate(*from, *to, 0.5);
    EXPECT_DOUBLE_EQ(shown->zoomLevel(), 1.5);
}

using DrawingZoomDefaultsTest = PreferencesFixture;

TEST_F(DrawingZoomDefaultsTest, ANewLensTakesTheStoredDefaultsAndALevelThatIsNoNumberEnlarges)
{
    using Keys = PreferenceIdentifier::DrawingTool::Zoom;
    const struct {
        QVariant shape;
        QVariant level;
        DrawingObjectZoomShape expectedShape;
        double expectedLevel;
    } cases[] = {
        { QVariant(qint64(1)), QVariant(3.0f), DrawingObjectZoomShape::rect, 3 },
        { QVariant(qint64(2)), QVariant(std::numeric_limits<float>::quiet_NaN()), DrawingObjectZoomShape::oval, 2 },
        { QVariant(qint64(0)), QVariant(-1.0f), DrawingObjectZoomShape::oval, 1 },
    };
    for (const auto& c : cases) {
        Preferences::set(QLatin1String(Keys::DrawingToolZoomShapeV2), c.shape);
        Preferences::set(QLatin1String(Keys::DrawingToolZoomLevelV2), c.level);
        auto zoom = DrawingObjectZoom::make();
        zoom->applyToolDefaults();
        EXPECT_EQ(zoom->zoomShape(), c.expectedShape);
        EXPECT_DOUBLE_EQ(zoom->zoomLevel(), c.expectedLevel);
        EXPECT_EQ(zoom->darken(), 0.2);
        EXPECT_DOUBLE_EQ(zoom->lineWidth(), 5 * 0.0005);
    }
}

// Two lenses shown together share darkening and blur; one lying strictly inside the changed lens's time keeps
// its own. The tool renders every lens with the first one's blur and darkening.
TEST(DrawingZoomToolTest, LensesShownTogetherShareDarkenAndBlur)
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, width, height));
    tool->presentationAnimatedDrawing = std::make_shared<AnimatedDrawing>();
    auto first = zoomAt(QRectF(0.05, 0.3, 0.3, 0.4));
    auto second = zoomAt(QRectF(0.6, 0.3, 0.3, 0.4));
    auto inside = zoomAt(QRectF(0.4, 0.1, 0.1, 0.1));
    tool->presentationAnimatedDrawing->add(first, 0, 10);
    tool->presentationAnimatedDrawing->add(second, 5, 20);
    tool->presentationAnimatedDrawing->add(inside, 2, 3);
    // A line in the lower drawing layer; the upper one stays empty.
    tool->presentationAnimatedDrawing->add(testLine(), 0, 20);
    first->setDrawingTool(tool);
    first->setDarken(0.6);
    EXPECT_EQ(second->darken(), 0.6);
    EXPECT_EQ(second->blur(), first->blur());
    EXPECT_EQ(inside->darken(), 0.2);

    tool->currentTime = 6;
    tool->refreshBackground();
    const QImage picture = checkerboard();
    const QImage lensed = tool->updateBackgroundFilters(picture);
    // The drawings outside the lenses are blurred and darkened with the picture, by the first lens's settings
    // (its blur in the frame's pixels, the layers' in canvas points), and cut open under the lenses.
    const double radius = first->blur() * 100 * tool->canvasWidth() / picture.width();
    for (const auto& layer : { tool->layerUnder(), tool->layerAbove() }) {
        EXPECT_NEAR(layer->blurRadius, radius, 1e-6);
        EXPECT_NEAR(layer->exposure, -1.2, 1e-9);
        EXPECT_FALSE(layer->filters.empty());
    }
    EXPECT_NE(tool->layerUnder()->mask, nullptr);
    EXPECT_EQ(tool->layerAbove()->mask, nullptr);
    // Both lenses enlarge their centres (on square corners): 20 pixels off the centre shows the middle of the
    // square 10 pixels off it. Between them the picture is grey.
    for (const auto& lens : { first, second }) {
        const QRectF box = lens->rect();
        const QPoint centre(
            int(std::lround(box.center().x() * width)), int(std::lround((1 - box.center().y()) * height)));
        for (const QPoint offset : { QPoint(20, 20), QPoint(-20, 20), QPoint(20, -20) })
            EXPECT_LE(channelDistance(lensed.pixel(centre + offset), picture.pixel(centre + offset / 2)), 2);
    }
    const QColor between = lensed.pixelColor(195, 190);
    EXPECT_GT(between.red(), 40);
    EXPECT_LT(between.red(), 180);

    // With no lens shown the frame comes back as it is and the layers' effects are cleared.
    tool->currentTime = 30;
    tool->refreshBackground();
    const QImage none = tool->updateBackgroundFilters(picture);
    EXPECT_EQ(none.cacheKey(), picture.cacheKey());
}

// A drawing under a lens shows enlarged inside it; the drawing layers are cut open there.
TEST(DrawingZoomToolTest, DrawingsUnderALensShowEnlargedInIt)
{
    auto root = Layer::make();
    root->setFrame(QRectF(0, 0, width, height));
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, width, height));
    root->addSublayer(tool->layer());
    tool->presentationAnimatedDrawing = std::make_shared<AnimatedDrawing>();
    // A filled 20 × 20 square at the canvas centre, and a rectangle lens of 200 × 100 around it.
    auto square = DrawingObjectRect::make();
    square->setRect(QRectF(190.0 / width, 90.0 / height, 20.0 / width, 20.0 / height));
    square->color = Qt::red;
    square->alpha = 1;
    square->drawType = DrawingObjectDrawType::filled;
    square->finishInitialization();
    auto lens = zoomAt(QRectF(0.25, 0.25, 0.5, 0.5));
    lens->setZoomShape(DrawingObjectZoomShape::rect);
    tool->presentationAnimatedDrawing->add(square, 0, 10);
    tool->presentationAnimatedDrawing->add(lens, 0, 10);
    tool->holdInAnimation = true;
    tool->refreshBackground();
    ASSERT_EQ(tool->zoomObjects.size(), 1u);
    ASSERT_NE(tool->layerUnder()->mask, nullptr);

    const QImage picture = LayerRenderer::renderImage(*root, QSize(width, height), 0);
    const auto red = [&](int x, int y) { return qAlpha(picture.pixel(x, y)) > 200 && qRed(picture.pixel(x, y)) > 200; };
    // 40 × 40 now: (180, 80)–(220, 120) y down.
    EXPECT_TRUE(red(183, 83));
    EXPECT_TRUE(red(216, 116));
    EXPECT_FALSE(red(175, 100));
    EXPECT_FALSE(red(225, 100));

    // The lens gone, the square is itself again.
    tool->presentationAnimatedDrawing->remove(*lens);
    tool->refreshBackground();
    EXPECT_EQ(tool->layerUnder()->mask, nullptr);
    const QImage plain = LayerRenderer::renderImage(*root, QSize(width, height), 0);
    EXPECT_FALSE(qAlpha(plain.pixel(183, 83)) > 200);
    EXPECT_TRUE(qAlpha(plain.pixel(200, 100)) > 200);
}
