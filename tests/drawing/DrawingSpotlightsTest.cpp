/*
 * Checks spotlights, the connectors between them and text objects, from their stored dictionaries
 * to their painted pixels. The helpers build minimal stored forms and ready spotlights; tests
 * change single keys, read the result with DrawingObject::make and compare what is read and
 * written back. Other tests place objects on a 1920 by 1080 canvas and look at geometry, fitted
 * sizes or rendered pictures. Stored rectangles are fractions of the canvas, while points,
 * ellipses and line ends are in canvas units, so many expected values are a fraction times 1920 or
 * 1080.
 */
#include "drawing/AnimatedDrawing.h"
#include "drawing/DrawingObjectSpotlight.h"
#include "drawing/DrawingObjectSpotlightConnector.h"
#include "drawing/DrawingObjectText.h"
#include "drawing/DrawingTool.h"
#include "drawing/ui/SpotlightFlagDialog.h"
#include "platform/GradientLayer.h"
#include "platform/LayerRenderer.h"
#include "platform/MediaClock.h"
#include "platform/ShapeLayer.h"
#include "platform/TextLayer.h"
#include "tests/common/DrawingTestSupport.h"
#include "tests/common/PictureDifference.h"
#include "tests/common/TestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

// Each call gives a fresh identity, so two objects built from the same minimal form never share
// one. A test that needs an identity twice has to keep it in a variable.
QString spotlightTestIdentity()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

QVariantMap spotlightTestRect(double x, double y, double width, double height)
{
    return { { "x", x }, { "y", y }, { "width", width }, { "height", height } };
}

// Holds the keys that the three minimal forms share; each form adds its own on top. The object
// lasts from 0 to 4 seconds.
QVariantMap storedCommon(int type, const QVariantMap& rect)
{
    return { { "uniqueID", spotlightTestIdentity() }, { "type", type }, { "color", "FF8000" }, { "alpha", 0.8 },
        { "rect", rect }, { "start", 0.0 }, { "end", 4.0 }, { "sortingOrderPrefered", 0 } };
}

// The smallest stored forms the readers accept.
QVariantMap minimalSpotlight()
{
    return changedDictionary(
        storedCommon(7, spotlightTestRect(0.4, 0.3, 0.06, 0.046)), { { "startAngle", -70.0 }, { "endAngle", 250.0 } });
}

QVariantMap minimalConnector(const QString& start, const QString& end)
{
    return changedDictionary(storedCommon(9, spotlightTestRect(0, 0, 0, 0)),
        { { "objectStart", start }, { "objectEnd", end }, { "lineWidth", 0.0025 } });
}

QVariantMap minimalText()
{
    return changedDictionary(storedCommon(1, spotlightTestRect(0.1, 0.8, 0.2, 0.08)),
        { { "font", "Verdana" }, { "fontSize", 0.02 }, { "text", "Press" }, { "alignment", "center" } });
}

std::shared_ptr<DrawingTool> spotlightCanvas()
{
    auto tool = DrawingTool::make();
    tool->setVideoRect(QRectF(0, 0, 1920, 1080));
    return tool;
}

// The rectangle is in fractions of the canvas. No tool is set here, so the caller has to put the
// spotlight on a canvas, by showOnTool or setDrawingTool, before asking for anything in canvas
// units.
std::shared_ptr<DrawingObjectSpotlight> spotlightAt(const QRectF& rect, double start, double end)
{
    DrawingObjectSpotlight::Values values;
    values.color = Qt::yellow;
    values.rect = rect;
    auto spotlight = DrawingObjectSpotlight::make(values);
    spotlight->setLineWidthFraction(0.0025);
    spotlight->start = start;
    spotlight->end = end;
    return spotlight;
}

// Turns a rectangle in fractions into its centre in canvas units: (0.1, 0.2, 0.06, 0.05) gives
// (0.13 * 1920, 0.225 * 1080) = (249.6, 243).
QPointF spotlightCentre(const QRectF& unit, double width = 1920, double height = 1080)
{
    return QPointF((unit.x() + unit.width() / 2) * width, (unit.y() + unit.height() / 2) * height);
}

} // namespace

// What each of the three kinds reads, its defaults, what it refuses, and that it writes back what it read.
TEST(DrawingSpotlightsDictionary, requiredKeysDefaultsAndRefusals)
{
    const QString a = spotlightTestIdentity();
    const QString b = spotlightTestIdentity();
    // Each refused case differs from an accepted minimal form in one value, so a refusal can be
    // put down to that value. Cases that lack a key pass an invalid QVariant for it.
    const struct {
        const char* name;
        QVariantMap dictionary;
        bool readable;
    } cases[] = {
        { "spotlight", minimalSpotlight(), true },
        { "spotlight without an end angle", changedDictionary(minimalSpotlight(), { { "endAngle", QVariant() } }),
            false },
        { "spotlight with an angle as text", changedDictionary(minimalSpotlight(), { { "startAngle", "-70" } }),
            false },
        { "connector", minimalConnector(a, b), true },
        { "connector without an end", changedDictionary(minimalConnector(a, b), { { "objectEnd", QVariant() } }),
            false },
        { "connector with an end that is no identity", minimalConnector(a, QStringLiteral("B")), false },
        { "connector without a line width", changedDictionary(minimalConnector(a, b), { { "lineWidth", QVariant() } }),
            false },
        { "text", minimalText(), true },
        { "text without a font", changedDictionary(minimalText(), { { "font", QVariant() } }), false },
        { "text without its text", changedDictionary(minimalText(), { { "text", QVariant() } }), false },
        { "text with a capital alignment", changedDictionary(minimalText(), { { "alignment", "Center" } }), false },
        { "text with a size as text", changedDictionary(minimalText(), { { "fontSize", "12" } }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = DrawingObject::make(c.dictionary);
        // A refused dictionary gives a null pointer, so the round trip is tried only on what was
        // read.
        EXPECT_EQ(read != nullptr, c.readable);
        if (read) {
            // Compares the first written form with the one written after reading it again, not
            // with the input: the writer may add keys that the minimal form leaves out.
            EXPECT_EQ(DrawingObject::make(read->dictionary())->dictionary(), read->dictionary());
        }
    }

    // The minimal form has none of the optional keys, so the values expected from here on are the
    // reader's own defaults.
    const auto spotlight = std::dynamic_pointer_cast<DrawingObjectSpotlight>(DrawingObject::make(minimalSpotlight()));
    ASSERT_TRUE(spotlight);
    EXPECT_TRUE(spotlight->beam());
    EXPECT_FALSE(spotlight->pillar());
    EXPECT_TRUE(spotlight->fill());
    EXPECT_FALSE(spotlight->flag());
    EXPECT_FALSE(spotlight->flagInfo());
    EXPECT_FALSE(spotlight->animate);
    EXPECT_EQ(spotlight->textSize(), 1);
    EXPECT_EQ(spotlight->fontFamilyName(), QStringLiteral("Verdana"));
    EXPECT_TRUE(spotlight->text().isEmpty());
    EXPECT_FALSE(spotlight->dictionary().contains("flagInfo"));
}

// The flag shows only with lines; the lines are kept (and written) either way.
TEST(DrawingSpotlightsDictionary, flagInformationPresentOrAbsent)
{
    // A missing list and an empty one are kept apart: the first reads as nullopt and writes no
    // key, the second reads as an empty list and is written again. Neither lets the flag show,
    // although the stored flag is true. Entries that are not texts become empty lines and keep
    // their place, so 7 and "Wing" read as "" and "Wing".
    const struct {
        const char* name;
        QVariantMap changes;
        bool flag;
        std::optional<QStringList> info;
    } cases[] = {
        { "flag with lines", { { "flag", true }, { "flagInfo", QVariantList { "Keeper", "1", "" } } }, true,
            QStringList { "Keeper", "1", "" } },
        { "flag without lines", { { "flag", true } }, false, std::nullopt },
        { "flag with an empty list", { { "flag", true }, { "flagInfo", QVariantList {} } }, false, QStringList {} },
        { "lines without the flag", { { "flag", false }, { "flagInfo", QVariantList { "9" } } }, false,
            QStringList { "9" } },
        { "lines that are no texts", { { "flag", true }, { "flagInfo", QVariantList { 7, "Wing" } } }, true,
            QStringList { "", "Wing" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = std::dynamic_pointer_cast<DrawingObjectSpotlight>(
            DrawingObject::make(changedDictionary(minimalSpotlight(), c.changes)));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->flag(), c.flag);
        EXPECT_EQ(read->flagInfo(), c.info);
        EXPECT_EQ(read->dictionary().contains("flagInfo"), c.info.has_value());
    }
    // Of the first three lines only those with text show, each in its own place.
    auto spotlight = spotlightAt(QRectF(0.4, 0.3, 0.06, 0.046), 0, 4);
    spotlight->setFlagInfo(QStringList { "", "10", "", "extra" });
    spotlight->setFlag(true);
    ASSERT_EQ(spotlight->shownFlagLines().size(), 1u);
    // The number in the pair is the line's index in the full list, so "10" keeps place 1 although
    // the line before it is blank. "extra" is at index 3, past the three lines that can show.
    EXPECT_EQ(spotlight->shownFlagLines().front(), std::make_pair(1, QStringLiteral("10")));
}

TEST(DrawingSpotlightsDictionary, connectorLineTypesAndTextAlignments)
{
    const QString a = spotlightTestIdentity();
    const QString b = spotlightTestIdentity();
    // The dashed key decides when lineType is absent or has a number the reader doesn't know: 5
    // with dashed set reads as dashed, 5 alone as solid. With neither key the line is solid.
    const struct {
        QVariantMap changes;
        DrawingObjectLineType lineType;
    } lineTypes[] = {
        { {}, DrawingObjectLineType::solid },
        { { { "lineType", 1 } }, DrawingObjectLineType::dashed },
        { { { "dashed", true } }, DrawingObjectLineType::dashed },
        { { { "lineType", 5 }, { "dashed", true } }, DrawingObjectLineType::dashed },
        { { { "lineType", 5 } }, DrawingObjectLineType::solid },
        { { { "lineType", 2 } }, DrawingObjectLineType::hidden },
    };
    for (const auto& c : lineTypes) {
        const auto read = std::dynamic_pointer_cast<DrawingObjectSpotlightConnector>(
            DrawingObject::make(changedDictionary(minimalConnector(a, b), c.changes)));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->lineType, c.lineType);
        EXPECT_EQ(read->dictionary().value("objectStart"), a);
        EXPECT_EQ(read->dictionary().value("objectEnd"), b);
    }
    for (const auto alignment :
        { DrawingObjectTextAlignment::left, DrawingObjectTextAlignment::center, DrawingObjectTextAlignment::right }) {
        const auto read = std::dynamic_pointer_cast<DrawingObjectText>(
            DrawingObject::make(changedDictionary(minimalText(), { { "alignment", rawValue(alignment) } })));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->alignment(), alignment);
        EXPECT_EQ(read->dictionary().value("alignment"), rawValue(alignment));
    }
    // A size that is no number is written as 0.2; one of 0 or below is fitted to the box once there is a canvas.
    auto text = DrawingObjectText::make(QStringLiteral("Press"), QStringLiteral("Verdana"),
        DrawingObjectTextAlignment::left, Qt::white, QRectF(0.1, 0.8, 0.2, 0.08), std::nan(""), 0.8);
    EXPECT_EQ(text->dictionary().value("fontSize").toDouble(), 0.2);
    const auto zero = std::dynamic_pointer_cast<DrawingObjectText>(
        DrawingObject::make(changedDictionary(minimalText(), { { "fontSize", -1.0 } })));
    ASSERT_TRUE(zero);
    // Fitting needs the canvas, since the box is stored in fractions: the negative size is
    // replaced only after the tool is set and updateFrame has run. The size written back must then
    // be positive too.
    zero->setDrawingTool(spotlightCanvas());
    zero->updateFrame();
    EXPECT_GT(zero->fontSize(), 4);
    EXPECT_GT(zero->dictionary().value("fontSize").toDouble(), 0);
}

// Two spotlights moving through two keyframes each and a connector between them, shown on a canvas: at every time
// the connector's ends are the centres of the spotlights as they are shown then.
TEST(DrawingSpotlightsConnector, followsBothSpotlightsThroughTheirAnimation)
{
    auto tool = spotlightCanvas();
    auto drawing = std::make_shared<AnimatedDrawing>();
    tool->presentationAnimatedDrawing = drawing;
    const QRectF fromA(0.1, 0.2, 0.06, 0.05), toA(0.3, 0.4, 0.06, 0.05);
    const QRectF fromB(0.7, 0.6, 0.06, 0.05), toB(0.5, 0.2, 0.06, 0.05);
    // The first keyframe ends testGap before the second starts at 2, so the two don't overlap in
    // time.
    auto a0 = spotlightAt(fromA, 0, 2 - testGap);
    // The second keyframe is made through the stored form of the first and then moved and retimed,
    // so it begins with the same properties.
    auto a1 = std::dynamic_pointer_cast<DrawingObjectSpotlight>(DrawingObject::make(a0->dictionary()));
    a1->setRect(toA);
    a1->start = 2;
    a1->end = 4;
    auto b0 = spotlightAt(fromB, 0, 2 - testGap);
    auto b1 = std::dynamic_pointer_cast<DrawingObjectSpotlight>(DrawingObject::make(b0->dictionary()));
    b1->setRect(toB);
    b1->start = 2;
    b1->end = 4;
    drawing->objects.push_back(
        std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { a0, a1 }));
    drawing->objects.push_back(
        std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { b0, b1 }));
    // The connector knows its ends by identity only; no spotlight is handed to it. It has to find
    // them through the drawing set on its tool.
    auto connector = DrawingObjectSpotlightConnector::make(
        a0->uniqueID, b0->uniqueID, DrawingObjectLineType::solid, Qt::yellow, false, 0.0025, 0.8);
    connector->setDrawingTool(tool);
    connector->start = 0;
    connector->end = 4;
    drawing->objects.push_back(
        std::make_shared<AnimatedDrawingObject>(std::vector<std::shared_ptr<DrawingObject>> { connector }));
    for (const auto& keyframe : { a0, a1, b0, b1 })
        keyframe->setDrawingTool(tool);

    // The move runs from 0 to the second keyframe's start at 2, so time 0.5 is a quarter of the
    // way and 1.0 is half. Time 3.0 is past that start and stays at the second position. At 1.0
    // the first spotlight's centre goes from (249.6, 243) halfway to (633.6, 459), which is
    // (441.6, 351).
    const struct {
        double time;
        double fraction; // of the way from the first keyframes to the second
    } cases[] = { { 0.5, 0.25 }, { 1.0, 0.5 }, { 3.0, 1.0 } };
    const auto between = [](const QRectF& from, const QRectF& to, double t) {
        return spotlightCentre(from) + (spotlightCentre(to) - spotlightCentre(from)) * t;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        // Index 2 is the connector, pushed after the two spotlights. This call has to come before
        // the end points are read, as the time is passed here and startPoint and endPoint take
        // none.
        const auto shown = drawing->objects[2]->drawingObject(c.time);
        ASSERT_EQ(shown.object, connector);
        const QPointF start = connector->startPoint();
        const QPointF end = connector->endPoint();
        const QPointF expectedStart = between(fromA, toA, c.fraction);
        const QPointF expectedEnd = between(fromB, toB, c.fraction);
        EXPECT_NEAR(start.x(), expectedStart.x(), 0.5);
        EXPECT_NEAR(start.y(), expectedStart.y(), 0.5);
        EXPECT_NEAR(end.x(), expectedEnd.x(), 0.5);
        EXPECT_NEAR(end.y(), expectedEnd.y(), 0.5);
        // One move and one line: the path stays a single straight segment while its ends travel.
        EXPECT_EQ(connector->pathLayer()->path.elementCount(), 2);
    }

    // Once one spotlight is no longer shown, neither is the connector.
    drawing->objects[1]->objects.back()->end = 3;
    EXPECT_EQ(drawing->objects[2]->drawingObject(3.5).object, nullptr);
}

// A spotlight removed takes its connectors along; a connector whose spotlights are elsewhere stays readable, draws
// nothing and writes its stored ends back.
TEST(DrawingSpotlightsConnector, aDeletedEndTakesTheConnectorAlong)
{
    auto tool = spotlightCanvas();
    auto a = spotlightAt(QRectF(0.1, 0.2, 0.06, 0.05), 0, 4);
    auto b = spotlightAt(QRectF(0.6, 0.2, 0.06, 0.05), 0, 4);
    auto c = spotlightAt(QRectF(0.4, 0.6, 0.06, 0.05), 0, 4);
    for (const auto& spotlight : { a, b, c })
        showOnTool(*tool, spotlight);
    // This form of make takes the spotlights themselves, not their identities, so the connectors
    // are linked from the start.
    auto ab = DrawingObjectSpotlightConnector::make(tool, a, b);
    auto bc = DrawingObjectSpotlightConnector::make(tool, b, c);
    for (const auto& connector : { ab, bc })
        showOnTool(*tool, connector);
    EXPECT_EQ(ab->startPoint(), spotlightCentre(a->rect()));
    EXPECT_EQ(ab->endPoint(), spotlightCentre(b->rect()));
    // A linked spotlight moved moves its end at once.
    a->move(100, 50, 0, 0, std::nullopt);
    EXPECT_EQ(ab->startPoint(), spotlightCentre(a->rect()));

    // The second spotlight is an end of both connectors, so one removal takes three of the five
    // objects and leaves two.
    tool->presentationAnimatedDrawing->remove(*b);
    EXPECT_EQ(tool->presentationAnimatedDrawing->objects.size(), 2u) << "a and c are left, without connectors";
    for (const auto& object : tool->objects())
        EXPECT_NE(object->type(), DrawingObjectType::spotlightConnector);

    // Taken after the removal, so the connector must still write the identities of both ends
    // although one of them has left the drawing.
    const QVariantMap stored = ab->dictionary();
    auto alone = DrawingObject::make(stored);
    ASSERT_TRUE(alone);
    // A new canvas holds neither spotlight, so the stored identities lead nowhere. Updating the
    // layers must still work.
    alone->setDrawingTool(spotlightCanvas());
    alone->updateLayers(false);
    // Index 2 is the line's shape layer. Drawing nothing may mean that it hangs in no layer or
    // that its path is empty; either is accepted.
    EXPECT_TRUE(alone->allLayers()[2]->superlayer() == nullptr
        || std::static_pointer_cast<ShapeLayer>(alone->allLayers()[2])->path.isEmpty());
    EXPECT_EQ(alone->dictionary().value("objectStart"), stored.value("objectStart"));
    EXPECT_EQ(alone->dictionary().value("objectEnd"), stored.value("objectEnd"));
}

TEST(DrawingSpotlightsConnector, maskEllipsesDashesAndHits)
{
    auto tool = spotlightCanvas();
    auto a = spotlightAt(QRectF(0.1, 0.5, 0.1, 0.2), 0, 4);
    auto b = spotlightAt(QRectF(0.6, 0.5, 0.1, 0.2), 0, 4);
    showOnTool(*tool, a);
    showOnTool(*tool, b);
    auto connector = DrawingObjectSpotlightConnector::make(tool, a, b);
    connector->setLineWidthFraction(0.0025);
    connector->lineType = DrawingObjectLineType::dashed;
    showOnTool(*tool, connector);
    connector->updateLayers(false);
    // In canvas units the spotlight's box is 192 wide from x = 192, with its centre at (288, 648).
    // The ellipse reaches one line width, 0.0025 * 1920 = 4.8, further on each side: 192 - 4.8 =
    // 187.2 and 192 + 9.6 = 201.6. Its height is 0.3 of that width, 60.48, not the box's 216. Its
    // centre is at y = 616.56 + 30.24 = 646.8, a little off the box's 648.
    const QRectF ellipse = connector->endEllipse(*a);
    EXPECT_NEAR(ellipse.x(), 187.2, 1e-6);
    EXPECT_NEAR(ellipse.y(), 616.56, 1e-6);
    EXPECT_NEAR(ellipse.width(), 201.6, 1e-6);
    EXPECT_NEAR(ellipse.height(), 60.48, 1e-6);
    // Dash and gap of one and two line widths; computed, so compared within rounding.
    const std::vector<double> dashes = connector->pathLayer()->lineDashPattern;
    ASSERT_EQ(dashes.size(), 2u);
    EXPECT_NEAR(dashes[0], 4.8, 1e-5);
    EXPECT_NEAR(dashes[1], 9.6, 1e-5);
    // Hit anywhere along the line, also inside a spotlight's ellipse; a move does nothing.
    EXPECT_TRUE(connector->contains(QPointF(300, 648)));
    EXPECT_TRUE(connector->contains(QPointF(900, 648)));
    EXPECT_FALSE(connector->contains(QPointF(900, 700)));
    connector->move(50, 50, 0, 0, std::nullopt);
    // The start is still the first spotlight's centre, since a connector takes its place from its
    // ends.
    EXPECT_EQ(connector->startPoint(), QPointF(288, 648));
}

// A long text in a narrow box gets a small size that fits it; alignment moves the lines without refitting.
TEST(DrawingSpotlightsText, fitsItsBoxAndAlignsItsLines)
{
    auto tool = spotlightCanvas();
    // The box is 192 by 54 canvas units. The size of 0.2 asked for is far too large for this text,
    // so the size checked next comes from the fitting.
    auto text = DrawingObjectText::make(QStringLiteral("A long counter-attack down the left wing"),
        QStringLiteral("Verdana"), DrawingObjectTextAlignment::left, Qt::white, QRectF(0.1, 0.5, 0.1, 0.05), 0.2, 1);
    text->setDrawingTool(tool);
    text->updateFrame();
    const double fitted = text->fontSize();
    EXPECT_GT(fitted, 4);
    EXPECT_LT(fitted, 20);
    // Measured as the canvas measures: a point is a unit.
    QImage points(1, 1, QImage::Format_ARGB32_Premultiplied);
    // 72 dots to the inch of 0.0254 metres makes one point one pixel, so the metrics can be
    // compared with the box width in canvas units.
    points.setDotsPerMeterX(qRound(72 / 0.0254));
    points.setDotsPerMeterY(qRound(72 / 0.0254));
    const QFontMetricsF metrics(DrawingObject::drawingFont(text->fontFamilyName(), fitted), &points);
    // Fitting stops one step of 0.1 above the last size that fits, which hinting may widen by a few per cent.
    EXPECT_LE(metrics.horizontalAdvance(text->text()), 192 * 1.08);
    EXPECT_GT(metrics.horizontalAdvance(text->text()), 150) << "as large as fits";

    // Renders a single "9" and returns the column of its leftmost opaque pixel, or -1 when nothing
    // is painted. It changes the shared text object, so the order of the calls matters.
    const auto leftmostInk = [&](DrawingObjectTextAlignment alignment) {
        text->setText(QStringLiteral("9"));
        text->setAlignment(alignment);
        auto root = Layer::make();
        root->setFrame(QRectF(0, 0, 1920, 1080));
        root->addSublayer(text->internalLayer());
        const QImage picture = LayerRenderer::renderImage(*root, QSize(1920, 1080), 0);
        // The same internal layer is hung in a new root at each call, so it is taken out of this
        // one before the root goes away.
        text->internalLayer()->removeFromSuperlayer();
        // Columns are the outer loop, so the first hit is already the leftmost one and the scan
        // can stop there.
        for (int x = 0; x < picture.width(); ++x) {
            for (int y = 0; y < picture.height(); ++y) {
                if (qAlpha(picture.pixel(x, y)) > 128)
                    return x;
            }
        }
        return -1;
    };
    const int left = leftmostInk(DrawingObjectTextAlignment::left);
    // Read after the first call, because that call changed the text and with it the fitted size.
    // The two later calls set the same text and differ only in alignment, so the size must stay
    // exactly this.
    const double size = text->fontSize();
    const int centre = leftmostInk(DrawingObjectTextAlignment::center);
    const int right = leftmostInk(DrawingObjectTextAlignment::right);
    EXPECT_EQ(text->fontSize(), size);
    // The box spans columns 192 to 384. The two steps of more than 40 columns show that the line
    // really moves, and don't depend on the exact width of the glyph.
    EXPECT_GE(left, 192);
    EXPECT_GT(centre, left + 40);
    EXPECT_GT(right, centre + 40);
    EXPECT_LE(right, 384);
}

// The flag dialog counts a line of spaces as empty: all blank gives no flag, blanks beside text are kept empty.
TEST(DrawingSpotlightsFlag, linesOfSpacesCountAsEmpty)
{
    // One line is passed in, so the first field is filled and the second starts empty.
    SpotlightFlagDialog dialog(QStringList { "Keeper" }, nullptr);
    EXPECT_EQ(dialog.field(0)->text(), QStringLiteral("Keeper"));
    EXPECT_TRUE(dialog.field(1)->text().isEmpty());
    dialog.field(0)->setText(QStringLiteral("   "));
    // An unset result means no flag at all, which differs from a list of empty lines.
    EXPECT_FALSE(dialog.enteredLines());
    dialog.field(1)->setText(QStringLiteral("10"));
    // The result has three entries once one line has text. The spaces in the first field come back
    // as an empty string, so "10" keeps its place.
    EXPECT_EQ(dialog.enteredLines(), (QStringList { "", "10", "" }));
}

// The flag's lines keep their pictures between redraws, and a changed line shows at once.
TEST(DrawingSpotlightsFlag, aChangedLineShowsAtTheNextPicture)
{
    auto tool = spotlightCanvas();
    auto spotlight = spotlightAt(QRectF(0.3, 0.3, 0.08, 0.06), 0, 10);
    spotlight->setBeam(false);
    spotlight->setFlagInfo(QStringList { "Keeper" });
    spotlight->setFlag(true);
    showOnTool(*tool, spotlight);
    spotlight->updateLayers(false);
    // Each call reads the clock again and so renders at a later time; equal pictures also show
    // that nothing here changes with time.
    const auto picture
        = [&] { return LayerRenderer::renderImage(*tool->layer(), QSize(1920, 1080), currentMediaTime() + 5); };
    const QImage keeper = picture();
    // Kept pictures of still outlines may differ from the first paint by rounding at their edges.
    EXPECT_LE(largestChannelDifference(picture(), keeper), 2) << "the same picture while nothing changed";
    // No updateLayers follows, here or at the next change: setting the lines has to be enough for
    // the next picture to show them.
    spotlight->setFlagInfo(QStringList { "Winger" });
    EXPECT_NE(picture(), keeper);
    spotlight->setFlagInfo(QStringList { "Keeper" });
    EXPECT_LE(largestChannelDifference(picture(), keeper), 2);
}

namespace {

// Beams, pillars, rings and glints (one ring filled, one not) on a small canvas, mid-animation at `seconds` after
// the loops began.
struct LitScene {
    explicit LitScene(const QColor& firstColor = Qt::yellow)
    {
        // The tool comes from spotlightCanvas with a 1920 by 1080 canvas. It gets its small size
        // here, before the spotlights are made and laid out on it.
        tool->setVideoRect(QRectF(0, 0, 480, 270));
        for (int index = 0; index < 3; ++index) {
            DrawingObjectSpotlight::Values values;
            // Only the first colour can be chosen; the other two have hues of 120 and 240 degrees.
            values.color = index == 0 ? firstColor : QColor::fromHsv(index * 120, 200, 240);
            // The spotlights step from (0.15, 0.55) over (0.45, 0.35) to (0.75, 0.15). Each is
            // 0.14 wide, so they don't overlap sideways.
            values.rect = QRectF(0.15 + index * 0.3, 0.55 - index * 0.2, 0.14, 0.1);
            values.fill = index != 1;
            values.animate = true;
            auto spotlight = DrawingObjectSpotlight::make(values);
            spotlight->setLineWidthFraction(0.01);
            spotlight->start = 0;
            spotlight->end = 10;
            showOnTool(*tool, spotlight);
            spotlight->updateLayers(false);
            spotlights.push_back(spotlight);
        }
    }
    QImage picture(double seconds) const
    {
        // The time of the root's superlayer at which the first spotlight's loops begin.
        const Layer* layer = spotlights[0]->pillarLayer().get();
        // The pillar layer must carry an animation under this key, as the pointer is used
        // unchecked; the constructor sets animate for each spotlight.
        double begin = layer->animation(QStringLiteral("opacity"))->beginTime;
        // Each pass turns a time inside a layer into the time of the layer above it, up to and
        // including the topmost one. With a begin of 6, an offset of 2, a speed of 2 and a layer
        // that begins at 10, the result is (6 - 2) / 2 + 10 = 12. The speed must not be 0 on any
        // layer of the chain.
        for (; layer; layer = layer->superlayer())
            begin = (begin - layer->timeOffset) / layer->speed + layer->effectiveBeginTime();
        return LayerRenderer::renderImage(*tool->layer(), QSize(480, 270), begin + seconds);
    }
    std::shared_ptr<DrawingTool> tool = spotlightCanvas();
    std::vector<std::shared_ptr<DrawingObjectSpotlight>> spotlights;
};

} // namespace

// The lit scene keeps the pixels of its reference (each glint turned with its arc) frame after frame, and follows
// what moves or changes at once.
TEST(DrawingSpotlightsPaint, theLitSceneKeepsItsPixelsAndFollowsEveryChange)
{
    // Converted to a premultiplied format so that the channels of translucent pixels can be
    // compared with those of the painted picture. A file that fails to load gives a null image,
    // which the assertion catches.
    const QImage reference = QImage(fixturesDir() + QStringLiteral("/pictures/lit-spotlights.png"))
                                 .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    ASSERT_FALSE(reference.isNull());
    LitScene scene;
    // The same moment is painted three times, so a picture kept from an earlier frame has to match
    // the reference as well as the first paint does.
    for (int frame = 0; frame < 3; ++frame) {
        const QImage painted = scene.picture(0.5);
        ASSERT_EQ(painted.size(), reference.size());
        EXPECT_LE(largestChannelDifference(painted, reference), 2) << "frame " << frame;
    }
    // The pillars faded back in: not the kept picture.
    const QImage later = scene.picture(1.0);
    // A difference of 10 or more is well above the 2 allowed for rounding, so the scene has really
    // changed between the two times.
    EXPECT_GE(largestChannelDifference(later, scene.picture(0.5)), 10);
    // A new scene has nothing kept from earlier frames, so matching it shows that no old picture
    // was reused at the later time.
    EXPECT_LE(largestChannelDifference(later, LitScene().picture(1.0)), 2);
    // A changed colour shows at the next picture, as a scene made with it paints it.
    for (int frame = 0; frame < 2; ++frame)
        scene.picture(0.5);
    // The colour is assigned directly, and updateLayers then carries it into the layers. The two
    // pictures painted just before it still had the old colour.
    scene.spotlights[0]->color = Qt::cyan;
    scene.spotlights[0]->updateLayers(false);
    EXPECT_LE(largestChannelDifference(scene.picture(0.5), LitScene(Qt::cyan).picture(0.5)), 2);
}
