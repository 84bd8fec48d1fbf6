#include "platform/LayerRenderer.h"
#include "platform/BasicAnimation.h"
#include "platform/GradientLayer.h"
#include "platform/KeyframeAnimation.h"
#include "platform/Layer.h"
#include "platform/LayerFilter.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "tests/common/PictureDifference.h"

#include <QPainterPath>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <numbers>
#include <utility>
#include <vector>

namespace {

// A root of the picture's size holding one layer that draws in the root's coordinates.
std::shared_ptr<Layer> rootOf(const QSize& size, const std::shared_ptr<Layer>& content)
{
    auto root = Layer::make();
    root->setFrame(QRectF(QPointF(0, 0), size));
    root->setBounds(QRectF(QPointF(0, 0), size));
    root->addSublayer(content);
    return root;
}

std::shared_ptr<ShapeLayer> horizontalStroke(double y, double fromX, double toX, double width)
{
    auto stroke = ShapeLayer::make();
    stroke->path.moveTo(fromX, y);
    stroke->path.lineTo(toX, y);
    stroke->fillColor = QColor();
    stroke->strokeColor = Qt::red;
    stroke->lineWidth = width;
    return stroke;
}

bool painted(const QImage& image, int x, int yFromTop)
{
    return qAlpha(image.pixel(x, yFromTop)) > 128;
}

// Clears every pixel whose red exceeds its blue, and counts its calls.
class ClearRed : public LayerFilter {
public:
    mutable int calls = 0;
    mutable QTransform lastMap;
    void apply(QImage& picture, const Context& context) const override
    {
        ++calls;
        lastMap = context.toPicture;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (qRed(picture.pixel(x, y)) > qBlue(picture.pixel(x, y)))
                    picture.setPixel(x, y, 0);
    }
};

} // namespace

TEST(LayerRenderer, theYUpSpaceIsFlippedOnceAtTheRenderer)
{
    auto box = ShapeLayer::make();
    box->path.addRect(QRectF(0, 0, 20, 10));
    box->fillColor = Qt::blue;
    auto root = rootOf(QSize(100, 100), box);
    const QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    EXPECT_TRUE(painted(image, 5, 95));
    EXPECT_FALSE(painted(image, 5, 5));
    // A text reads upright: its ink lies in the top part of its box, which is the top of the picture.
    auto text = TextLayer::make();
    text->string = QStringLiteral("TT");
    text->fontSize = 40;
    text->foregroundColor = Qt::black;
    text->setFrame(QRectF(0, 50, 100, 50));
    text->setBounds(QRectF(0, 0, 100, 50));
    auto textRoot = rootOf(QSize(100, 100), text);
    const QImage words = LayerRenderer::renderImage(*textRoot, QSize(100, 100), 0);
    int top = -1;
    for (int y = 0; y < 100 && top < 0; ++y) {
        for (int x = 0; x < 100; ++x) {
            if (painted(words, x, y)) {
                top = y;
                break;
            }
        }
    }
    EXPECT_GE(top, 0);
    EXPECT_LT(top, 25);
}

TEST(LayerRenderer, anEntryAnimationIsHalfDrawnAtHalfItsTime)
{
    auto stroke = horizontalStroke(50, 0, 100, 6);
    auto entry = KeyframeAnimation::make(QStringLiteral("strokeEnd"), { 0.0, 1.0 }, 1.0);
    entry->beginTime = 2;
    stroke->addAnimation(entry, QStringLiteral("inAnimation"));
    auto root = rootOf(QSize(100, 100), stroke);
    const QImage half = LayerRenderer::renderImage(*root, QSize(100, 100), 2.5);
    EXPECT_TRUE(painted(half, 20, 50));
    EXPECT_TRUE(painted(half, 45, 50));
    EXPECT_FALSE(painted(half, 60, 50));
    // Before its begin nothing animates it (the model shows); once done it is removed.
    EXPECT_TRUE(painted(LayerRenderer::renderImage(*root, QSize(100, 100), 1), 90, 50));
    EXPECT_TRUE(painted(LayerRenderer::renderImage(*root, QSize(100, 100), 3.5), 90, 50));
    EXPECT_FALSE(stroke->animation(QStringLiteral("inAnimation")));
}

TEST(LayerRenderer, drawingTimesInSecondsTimesTenToTheEighthRunOnAFastLayer)
{
    auto stroke = horizontalStroke(50, 0, 100, 6);
    stroke->speed = 1e8;
    auto entry = KeyframeAnimation::make(QStringLiteral("strokeEnd"), { 0.0, 1.0 }, 0.3e8);
    entry->beginTime = 2e8;
    entry->removedOnCompletion = false;
    stroke->addAnimation(entry, QStringLiteral("inAnimation"));
    auto root = rootOf(QSize(100, 100), stroke);
    const QImage half = LayerRenderer::renderImage(*root, QSize(100, 100), 2.15);
    EXPECT_TRUE(painted(half, 45, 50));
    EXPECT_FALSE(painted(half, 60, 50));
    // Kept after completion: the model value shows again.
    EXPECT_TRUE(painted(LayerRenderer::renderImage(*root, QSize(100, 100), 9), 90, 50));
    EXPECT_TRUE(stroke->animation(QStringLiteral("inAnimation")));
}

TEST(LayerRenderer, dashesAreGivenInLayerUnits)
{
    auto stroke = horizontalStroke(50, 0, 100, 4);
    stroke->lineDashPattern = { 10, 10 };
    auto root = rootOf(QSize(100, 100), stroke);
    const QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    for (int x : { 5, 25, 45, 65 })
        EXPECT_TRUE(painted(image, x, 50)) << x;
    for (int x : { 15, 35, 55, 75 })
        EXPECT_FALSE(painted(image, x, 50)) << x;
    stroke->lineDashPhase = 10;
    const QImage shifted = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    EXPECT_FALSE(painted(shifted, 5, 50));
    EXPECT_TRUE(painted(shifted, 15, 50));
}

TEST(LayerRenderer, timingRepeatsAutoreversesAndFills)
{
    auto pass = BasicAnimation::make(QStringLiteral("opacity"), 0.0, 1.0, 2);
    pass->autoreverses = true;
    pass->repeatCount = 2;
    EXPECT_NEAR(pass->valueAt(1)->toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(pass->valueAt(3)->toDouble(), 0.5, 1e-9);
    EXPECT_NEAR(pass->valueAt(5)->toDouble(), 0.5, 1e-9);
    EXPECT_FALSE(pass->valueAt(9));
    EXPECT_FALSE(pass->valueAt(-1));
    pass->removedOnCompletion = false;
    pass->fillMode = LayerAnimation::FillMode::both;
    EXPECT_NEAR(pass->valueAt(9)->toDouble(), 0, 1e-9);
    EXPECT_NEAR(pass->valueAt(-1)->toDouble(), 0, 1e-9);
    auto endless = BasicAnimation::make(QStringLiteral("opacity"), 0.0, 1.0, 2);
    endless->repeatCount = std::numeric_limits<float>::max();
    EXPECT_FALSE(endless->isCompleted(1e12));
    EXPECT_NEAR(endless->valueAt(1e6 + 1)->toDouble(), 0.5, 1e-6);
    endless->timingFunction = LayerTimingFunction(LayerTimingFunction::Name::easeInEaseOut);
    EXPECT_NEAR(endless->valueAt(1)->toDouble(), 0.5, 1e-6);
    EXPECT_LT(endless->valueAt(0.4)->toDouble(), 0.2);
    auto steps = KeyframeAnimation::make(QStringLiteral("opacity"), { 0.0, 0.0, 1.0 }, 1);
    steps->keyTimes = { 0, 0.8, 1 };
    EXPECT_NEAR(steps->valueAt(0.5)->toDouble(), 0, 1e-9);
    EXPECT_NEAR(steps->valueAt(0.9)->toDouble(), 0.5, 1e-9);
}

TEST(LayerRenderer, aGradientMaskedByAStrokeColoursOnlyTheStroke)
{
    auto gradient = GradientLayer::make();
    gradient->setFrame(QRectF(0, 0, 100, 100));
    gradient->setBounds(QRectF(0, 0, 100, 100));
    gradient->colors = { Qt::green, Qt::green };
    gradient->mask = horizontalStroke(50, 10, 90, 6);
    auto root = rootOf(QSize(100, 100), gradient);
    const QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    EXPECT_TRUE(painted(image, 50, 50));
    EXPECT_EQ(qGreen(image.pixel(50, 50)), 255);
    EXPECT_FALSE(painted(image, 50, 30));
    // A mask of a whole layer tree is painted offscreen, with the same result.
    auto container = Layer::make();
    container->setFrame(QRectF(0, 0, 100, 100));
    container->setBounds(QRectF(0, 0, 100, 100));
    auto filled = ShapeLayer::make();
    filled->path.addRect(QRectF(0, 0, 100, 100));
    filled->fillColor = Qt::green;
    container->addSublayer(filled);
    container->mask = horizontalStroke(50, 10, 90, 6);
    auto treeRoot = rootOf(QSize(100, 100), container);
    const QImage tree = LayerRenderer::renderImage(*treeRoot, QSize(100, 100), 0);
    EXPECT_TRUE(painted(tree, 50, 50));
    EXPECT_FALSE(painted(tree, 50, 30));
    EXPECT_FALSE(painted(tree, 5, 50));
}

TEST(LayerRenderer, strokeStartAndEndCutThePathByLength)
{
    QPainterPath corner;
    corner.moveTo(0, 0);
    corner.lineTo(100, 0);
    corner.lineTo(100, 100);
    const QPainterPath middle = ShapeLayer::trimmed(corner, 0.25, 0.75);
    const QRectF box = middle.boundingRect();
    EXPECT_NEAR(box.left(), 50, 1e-9);
    EXPECT_NEAR(box.bottom(), 50, 1e-9);
    EXPECT_TRUE(ShapeLayer::trimmed(corner, 0.6, 0.4).isEmpty());
}

TEST(LayerRenderer, aShadowIsABlurredCopyAtItsOffset)
{
    auto box = ShapeLayer::make();
    box->path.addRect(QRectF(40, 40, 20, 20));
    box->fillColor = Qt::white;
    box->shadowOpacity = 1;
    box->shadowRadius = 4;
    box->shadowOffset = QPointF(20, -20);
    auto root = rootOf(QSize(100, 100), box);
    const QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    // The layer itself, white; its shadow lower right (y up: −20 is down), black and soft at its edge.
    EXPECT_EQ(qRed(image.pixel(50, 50)), 255);
    EXPECT_GT(qAlpha(image.pixel(72, 72)), 200);
    EXPECT_EQ(qRed(image.pixel(72, 72)), 0);
    const int edge = qAlpha(image.pixel(80, 72));
    EXPECT_GT(edge, 20);
    EXPECT_LT(edge, 235);
}

TEST(LayerRenderer, aLayerIsDrawnOnlyWithinItsActiveTime)
{
    // A box that begins at 2 s, hidden by a kept opacity animation from 3 s of its own time on.
    auto box = Layer::make();
    box->setFrame(QRectF(0, 50, 100, 50));
    box->backgroundColor = Qt::red;
    box->beginTime = 2;
    auto hide = BasicAnimation::make(QStringLiteral("opacity"), 0.0, 0.0, 0);
    hide->beginTime = 3;
    hide->fillMode = LayerAnimation::FillMode::forwards;
    hide->removedOnCompletion = false;
    box->addAnimation(hide, QStringLiteral("hide"));
    // One at the time line's start, active for 1.5 s.
    auto first = Layer::make();
    first->setFrame(QRectF(0, 0, 10, 10));
    first->backgroundColor = Qt::blue;
    first->beginTime = LayerAnimation::beginTimeAtZero;
    first->duration = 1.5;
    auto root = rootOf(QSize(100, 100), box);
    root->addSublayer(first);
    // Nested in a root that also starts with the time line.
    root->beginTime = LayerAnimation::beginTimeAtZero;
    const struct {
        double time;
        bool box;
        bool first;
    } cases[] = { { 0, false, true }, { 1.49, false, true }, { 1.5, false, false }, { 2, true, false },
        { 4.9, true, false }, { 5, false, false }, { 60, false, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        const QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), c.time);
        EXPECT_EQ(painted(image, 50, 25), c.box);
        EXPECT_EQ(painted(image, 5, 95), c.first);
    }
}

TEST(LayerRenderer, aRasterizedLayerLooksTheSameAndFollowsWhatMovesBelowIt)
{
    auto makeBox = [](bool rasterized) {
        auto box = Layer::make();
        box->setFrame(QRectF(10, 10, 60, 30));
        box->backgroundColor = QColor(255, 0, 0, 80);
        auto text = TextLayer::make();
        text->setFrame(QRectF(4, -4, 52, 30));
        text->string = QStringLiteral("Pass, Goal");
        text->fontSize = 12;
        text->shadowOpacity = 1;
        text->shadowOffset = QPointF(0, -2);
        box->addSublayer(text);
        box->shouldRasterize = rasterized;
        return box;
    };
    auto plain = rootOf(QSize(100, 60), makeBox(false));
    auto rasterized = rootOf(QSize(100, 60), makeBox(true));
    const QImage expected = LayerRenderer::renderImage(*plain, QSize(100, 60), 0);
    EXPECT_EQ(LayerRenderer::renderImage(*rasterized, QSize(100, 60), 0), expected);
    EXPECT_EQ(LayerRenderer::renderImage(*rasterized, QSize(100, 60), 1), expected); // from the picture kept

    // A sublayer that animates is painted anew each time.
    auto fade = BasicAnimation::make(QStringLiteral("opacity"), 1.0, 0.0, 1.0);
    fade->removedOnCompletion = false;
    fade->fillMode = LayerAnimation::FillMode::forwards;
    rasterized->sublayers()[0]->sublayers()[0]->addAnimation(fade, QStringLiteral("fade"));
    const QImage faded = LayerRenderer::renderImage(*rasterized, QSize(100, 60), 2);
    EXPECT_NE(faded, expected);
    plain->sublayers()[0]->sublayers()[0]->addAnimation(fade, QStringLiteral("fade"));
    EXPECT_EQ(faded, LayerRenderer::renderImage(*plain, QSize(100, 60), 2));
}

// Pulses and bounces: the position, its y alone and the shadow's blur radius follow their animations.
TEST(LayerRenderer, positionAndShadowRadiusFollowTheirAnimations)
{
    auto box = ShapeLayer::make();
    box->setFrame(QRectF(40, 10, 20, 20));
    box->path.addRect(QRectF(0, 0, 20, 20));
    box->fillColor = Qt::white;
    auto root = rootOf(QSize(100, 100), box);
    // y up: the box's centre rises from 20 to 80 over 10 s, so at 5 s it stands at 50.
    box->addAnimation(BasicAnimation::make(QStringLiteral("position.y"), 20.0, 80.0, 10), QStringLiteral("bounce"));
    QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), 5);
    EXPECT_TRUE(painted(image, 50, 50));
    EXPECT_FALSE(painted(image, 50, 80));
    box->removeAllAnimations();
    box->addAnimation(BasicAnimation::make(QStringLiteral("position"), QPointF(20, 50), QPointF(80, 50), 10),
        QStringLiteral("slide"));
    image = LayerRenderer::renderImage(*root, QSize(100, 100), 5);
    EXPECT_TRUE(painted(image, 50, 50));
    EXPECT_FALSE(painted(image, 50, 80));

    box->removeAllAnimations();
    box->shadowOpacity = 1;
    box->shadowRadius = 0;
    box->shadowOffset = QPointF(0, 0);
    box->addAnimation(BasicAnimation::make(QStringLiteral("shadowRadius"), 0.0, 8.0, 10), QStringLiteral("glow"));
    const QImage sharp = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    const QImage soft = LayerRenderer::renderImage(*root, QSize(100, 100), 10 - 1e-6);
    // Beside the box (at y 20 up: row 80), the glow reaches out only once its radius grew.
    EXPECT_EQ(qAlpha(sharp.pixel(64, 80)), 0);
    EXPECT_GT(qAlpha(soft.pixel(64, 80)), 10);
}

// A layer's filters work on what it and its sublayers painted; a background filter on what its superlayer painted
// beneath it, within its bounds: cleared there, the picture shows what lies below the superlayer.
TEST(LayerRenderer, filtersChangeTheLayersPictureAndBackgroundFiltersItsSuperlayersBeneathThem)
{
    const auto filled = [](const QRectF& rect, const QColor& colour) {
        auto shape = ShapeLayer::make();
        shape->path.addRect(rect);
        shape->fillColor = colour;
        return shape;
    };
    auto filter = std::make_shared<ClearRed>();
    auto group = Layer::make();
    group->setFrame(QRectF(0, 0, 100, 100));
    group->addSublayer(filled(QRectF(0, 0, 50, 100), Qt::red));
    group->addSublayer(filled(QRectF(50, 0, 50, 100), Qt::blue));
    group->filters = { filter };
    auto root = rootOf(QSize(100, 100), filled(QRectF(0, 0, 100, 100), Qt::green));
    root->addSublayer(group);
    QImage image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    EXPECT_EQ(image.pixelColor(20, 50), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(80, 50), QColor(Qt::blue));
    EXPECT_EQ(filter->calls, 1);

    // Over the red half a layer keys its backdrop: the red of the group goes, the green below shows; the blue half
    // and the red outside the keying layer stay.
    group->filters.clear();
    auto key = Layer::make();
    key->setFrame(QRectF(0, 50, 100, 50));
    key->backgroundFilters = { filter };
    group->addSublayer(key);
    image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::green));
    EXPECT_EQ(image.pixelColor(20, 80), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(80, 20), QColor(Qt::blue));
    EXPECT_EQ(filter->calls, 2);
    // The filter is told where the keying layer's bounds lie in its picture: their top left at the picture's.
    EXPECT_EQ(filter->lastMap.map(QPointF(0, 50)), QPointF(0, 0));
    // Outside its active time the keying layer keys nothing.
    key->beginTime = 5;
    image = LayerRenderer::renderImage(*root, QSize(100, 100), 0);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(filter->calls, 2);
}

// A gradient masked by an outline (a glint on its arc) follows the outline's own animated turn and place, frame
// after frame, as the offscreen mask paints them.
TEST(LayerRenderer, aMaskedGradientFollowsItsOutlinesTurnAndPlace)
{
    const auto scene = [](bool offscreen) {
        auto gradient = GradientLayer::make();
        gradient->setFrame(QRectF(0, 0, 100, 100));
        gradient->colors = { Qt::green, Qt::blue };
        // Clipped to its bounds (which hold everything) it is painted through the offscreen mask.
        gradient->masksToBounds = offscreen;
        auto arc = horizontalStroke(50, 55, 85, 6);
        arc->setFrame(QRectF(0, 0, 100, 100));
        arc->addAnimation(BasicAnimation::make(QStringLiteral("transform.rotation"), 0.0, std::numbers::pi, 10),
            QStringLiteral("turn"));
        arc->addAnimation(BasicAnimation::make(QStringLiteral("position"), QPointF(50, 50), QPointF(40, 50), 10),
            QStringLiteral("slide"));
        gradient->mask = arc;
        return rootOf(QSize(100, 100), gradient);
    };
    const auto fast = scene(false);
    const auto offscreen = scene(true);
    for (const double time : { 0.0, 5.0, 7.5 }) {
        const QImage reference = LayerRenderer::renderImage(*offscreen, QSize(100, 100), time);
        // Painted directly, then into the kept picture, then from it.
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_LE(largestChannelDifference(LayerRenderer::renderImage(*fast, QSize(100, 100), time), reference), 2)
                << "at " << time << " s, frame " << frame;
    }
    // Half way the stroke has turned a quarter (counterclockwise, y up) about the centre, moved left by 5.
    const QImage before = LayerRenderer::renderImage(*fast, QSize(100, 100), 0);
    const QImage turned = LayerRenderer::renderImage(*fast, QSize(100, 100), 5);
    EXPECT_TRUE(painted(before, 70, 50));
    EXPECT_FALSE(painted(turned, 70, 50));
    EXPECT_TRUE(painted(turned, 45, 30));
    EXPECT_FALSE(painted(before, 45, 30));
}

// A stroke cut by a mask outline (a connector between two rings) is kept as a picture while it stays the same:
// every frame has the pixels of a layer tree painted through the whole mask, whatever changed before it.
TEST(LayerRenderer, aShapeCutByAMaskOutlineKeepsItsPixelsAndFollowsEveryChange)
{
    struct Cut {
        std::shared_ptr<ShapeLayer> line = horizontalStroke(50, 10, 190, 8);
        std::shared_ptr<ShapeLayer> mask = ShapeLayer::make();
        std::shared_ptr<Layer> root = rootOf(QSize(200, 100), line);
        explicit Cut(bool tree)
        {
            // A box with a ring cut out: the ring's winding against the box's makes it a hole.
            QPainterPath hole;
            hole.addEllipse(QRectF(20, 30, 40, 40));
            mask->path.addRect(QRectF(0, 0, 200, 100));
            mask->path.addPath(hole.toReversed());
            mask->setFrame(QRectF(0, 0, 200, 100));
            line->mask = mask;
            // With a sublayer the line is a layer tree: painted through the mask's whole picture every time.
            if (tree)
                line->addSublayer(Layer::make());
        }
    };
    Cut kept(false);
    Cut tree(true);
    const std::vector<std::pair<const char*, std::function<void(Cut&)>>> changes {
        { "as made", [](Cut&) {} },
        { "colour", [](Cut& cut) { cut.line->strokeColor = Qt::blue; } },
        { "width", [](Cut& cut) { cut.line->lineWidth = 4; } },
        { "mask moved", [](Cut& cut) { cut.mask->setPosition(QPointF(130, 50)); } },
        { "mask turning", [](Cut& cut) {
             cut.mask->addAnimation(BasicAnimation::make(QStringLiteral("transform.rotation"), 0.0, 1.0, 100),
                 QStringLiteral("turn"));
         } },
        { "faded", [](Cut& cut) { cut.line->opacity = 0.5; } },
    };
    double time = 0;
    for (const auto& [name, change] : changes) {
        change(kept);
        change(tree);
        time += 10;
        const QImage expected = LayerRenderer::renderImage(*tree.root, QSize(200, 100), time);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_EQ(LayerRenderer::renderImage(*kept.root, QSize(200, 100), time), expected) << name << ", frame " << frame;
    }
    // The hole cuts the line; the rest shows.
    const Cut made(false);
    const QImage cut = LayerRenderer::renderImage(*made.root, QSize(200, 100), 0);
    EXPECT_EQ(qAlpha(cut.pixel(40, 50)), 0);
    EXPECT_GT(qAlpha(cut.pixel(15, 50)), 100);
    EXPECT_GT(qAlpha(cut.pixel(150, 50)), 100);
}

// Kept pictures are cut to the pixels they paint. Over a painted background a short glint on a large gradient,
// kept, has the pixels of the same painted through the offscreen mask, and follows when it paints nothing, then
// more than before; a rasterized layer whose cut picture was kept over one composition is painted anew for another.
TEST(LayerRenderer, aKeptPictureCutToWhatItPaintsDrawsTheSameAndFollowsEveryChange)
{
    const auto scene = [](bool offscreen) {
        auto gradient = GradientLayer::make();
        gradient->setFrame(QRectF(0, 0, 100, 100));
        gradient->colors = { Qt::green, Qt::blue };
        gradient->masksToBounds = offscreen;
        auto glint = horizontalStroke(70, 40, 52, 4);
        glint->setFrame(QRectF(0, 0, 100, 100));
        gradient->mask = glint;
        return std::pair { rootOf(QSize(100, 100), gradient), std::pair { gradient, glint } };
    };
    auto [kept, keptLayers] = scene(false);
    auto [offscreen, offscreenLayers] = scene(true);
    const std::vector<std::pair<const char*, std::function<void(GradientLayer&, ShapeLayer&)>>> changes {
        { "as made", [](GradientLayer&, ShapeLayer&) {} },
        { "nothing painted", [](GradientLayer& gradient, ShapeLayer&) {
             gradient.colors = { QColor(0, 0, 0, 0), QColor(0, 0, 0, 0) };
         } },
        { "painted again, longer", [](GradientLayer& gradient, ShapeLayer& glint) {
             gradient.colors = { Qt::red, Qt::yellow };
             glint.path = QPainterPath();
             glint.path.moveTo(10, 70);
             glint.path.lineTo(90, 70);
         } },
    };
    const QColor background(30, 60, 90);
    for (const auto& [name, change] : changes) {
        change(*keptLayers.first, *keptLayers.second);
        change(*offscreenLayers.first, *offscreenLayers.second);
        const QImage reference = LayerRenderer::renderImage(*offscreen, QSize(100, 100), 0, background);
        for (int frame = 0; frame < 3; ++frame)
            EXPECT_LE(largestChannelDifference(LayerRenderer::renderImage(*kept, QSize(100, 100), 0, background),
                          reference), 2)
                << name << ", frame " << frame;
    }
    EXPECT_TRUE(painted(LayerRenderer::renderImage(*kept, QSize(100, 100), 0), 15, 30));

    const auto rasterizedRoot = [] {
        auto box = Layer::make();
        box->setFrame(QRectF(10, 10, 60, 30));
        auto mark = Layer::make();
        mark->setFrame(QRectF(20, 10, 10, 10));
        mark->backgroundColor = Qt::red;
        box->addSublayer(mark);
        box->shouldRasterize = true;
        return rootOf(QSize(100, 60), box);
    };
    const auto renderWith = [](Layer& root, QPainter::CompositionMode mode) {
        QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::blue);
        QPainter painter(&image);
        painter.setCompositionMode(mode);
        LayerRenderer::render(painter, root, 0, 60);
        return image;
    };
    auto reused = rasterizedRoot();
    auto fresh = rasterizedRoot();
    renderWith(*reused, QPainter::CompositionMode_SourceOver);
    EXPECT_EQ(renderWith(*reused, QPainter::CompositionMode_Source),
        renderWith(*fresh, QPainter::CompositionMode_Source));
}

// A shape of one outline and nothing else keeps its picture while it is painted the same way: frame after frame it
// has the pixels of the same shape painted directly (a new layer's first frame), whatever changed before it.
TEST(LayerRenderer, aStrokeOfOneOutlineKeepsItsPictureAndFollowsEveryChange)
{
    const std::vector<std::pair<const char*, std::function<void(ShapeLayer&)>>> changes {
        { "as made", [](ShapeLayer&) {} },
        { "colour, half transparent", [](ShapeLayer& shape) { shape.strokeColor = QColor(0, 0, 255, 128); } },
        { "width", [](ShapeLayer& shape) { shape.lineWidth = 9; } },
        { "dashed", [](ShapeLayer& shape) { shape.lineDashPattern = { 4, 3 }; } },
        { "moved", [](ShapeLayer& shape) { shape.setPosition(shape.position() + QPointF(7, -5)); } },
        { "faded", [](ShapeLayer& shape) { shape.opacity = 0.4; } },
        { "cut short", [](ShapeLayer& shape) { shape.strokeEnd = 0.5; } },
        { "growing", [](ShapeLayer& shape) {
             shape.addAnimation(BasicAnimation::make(QStringLiteral("strokeEnd"), 0.2, 1.0, 100), QStringLiteral("grow"));
         } },
    };
    const auto made = [](const std::vector<std::function<void(ShapeLayer&)>>& applied) {
        auto shape = horizontalStroke(50, 20, 180, 4);
        shape->setFrame(QRectF(0, 0, 200, 100));
        for (const auto& change : applied)
            change(*shape);
        return std::pair { rootOf(QSize(200, 100), shape), shape };
    };
    auto [kept, shape] = made({});
    std::vector<std::function<void(ShapeLayer&)>> applied;
    const QColor background(200, 200, 40);
    double time = 0;
    for (const auto& [name, change] : changes) {
        change(*shape);
        applied.push_back(change);
        time += 10;
        for (int frame = 0; frame < 3; ++frame) {
            const QImage reference = LayerRenderer::renderImage(*made(applied).first, QSize(200, 100), time, background);
            EXPECT_LE(largestChannelDifference(LayerRenderer::renderImage(*kept, QSize(200, 100), time, background),
                          reference), 2)
                << name << ", frame " << frame;
            time += 0.5;
        }
    }
    for (int frame = 0; frame < 2; ++frame)
        LayerRenderer::renderImage(*kept, QSize(200, 100), time, background);
    EXPECT_FALSE(shape->maskedPicture().image.isNull()) << "a short stroke painted the same way keeps its picture";

    // A long diagonal is stroked directly: its picture would be its whole box.
    auto diagonal = ShapeLayer::make();
    diagonal->path.moveTo(10, 10);
    diagonal->path.lineTo(790, 690);
    diagonal->fillColor = QColor();
    diagonal->strokeColor = Qt::red;
    diagonal->lineWidth = 3;
    diagonal->setFrame(QRectF(0, 0, 800, 700));
    const auto long_ = rootOf(QSize(800, 700), diagonal);
    const QImage first = LayerRenderer::renderImage(*long_, QSize(800, 700), 0, background);
    EXPECT_EQ(LayerRenderer::renderImage(*long_, QSize(800, 700), 0, background), first);
    EXPECT_TRUE(diagonal->maskedPicture().image.isNull());
}
