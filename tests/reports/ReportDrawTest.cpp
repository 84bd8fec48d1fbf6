// Drawing report items offscreen: shapes and their outlines, rotation, text placement, faded hidden items, chart
// views and variable selectors on the designer and the read-only canvases.

#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemVariableSelector.h"
#include "reports/ReportTimeline.h"
#include "reports/VPExecute.h"
#include "reports/VPGraph.h"
#include "reports/ui/ReportChartView.h"
#include "reports/ui/ReportItemDraw.h"
#include "reports/ui/ReportShapePicture.h"
#include "services/ColorExtensions.h"
#include "tests/reports/ReportGraphSupport.h"

#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QImage whitePage()
{
    QImage page(300, 300, QImage::Format_ARGB32);
    page.fill(Qt::white);
    return page;
}

// The text is empty and is not taken from a result, so what shows on the page is the shape alone.
// The draw style is left as created, for a test to change.
std::shared_ptr<ReportItemLabel> shapeLabel(ReportItemShapeType shape, QColor background, QRectF frame)
{
    auto label = ReportItemLabel::create(shape);
    label->setStringValue(QString());
    label->setStringValueResult(false);
    label->setBackgroundColor(background);
    label->setPosition(frame.topLeft());
    label->setSize(frame.size());
    return label;
}

// The box around the pixels that are not white.
QRect inkBox(const QImage& page)
{
    // A default QRect is null, and uniting it with a pixel gives just that pixel. A page without
    // ink therefore returns a null box, which the tests check with isNull(). Faint edge pixels
    // count as ink too, so a box can be a pixel larger than its shape.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) != QColor(Qt::white))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Allows 3 steps in each of the three colour channels, for rounding: 230 and 228 match, 230 and
// 226 do not. Alpha is not compared.
bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3
        && std::abs(a.blue() - b.blue()) <= 3;
}

} // namespace

TEST(ReportItemDraw, ShapesAreFilledAndOutlinedByTheirStyle)
{
    struct Case {
        QColor background;
        ReportItemDrawStyle style;
        QColor inside;
        QColor edge;
    };
    const QColor darkBlue(0, 0, 128);
    const QColor lightYellow(255, 255, 200);
    // With both fill and outline, the outline is the background made lighter if dark and darker if
    // light. An outline alone takes the background colour unchanged and leaves the inside white.
    const Case cases[] = {
        { darkBlue, ReportItemDrawStyle::FillStroke, darkBlue, lighter(darkBlue, 0.2) },
        { lightYellow, ReportItemDrawStyle::FillStroke, lightYellow, darker(lightYellow, 0.2) },
        { darkBlue, ReportItemDrawStyle::Fill, darkBlue, darkBlue },
        { darkBlue, ReportItemDrawStyle::Stroke, Qt::white, darkBlue },
        { darkBlue, ReportItemDrawStyle::None, Qt::white, Qt::white },
    };
    for (const Case& entry : cases) {
        auto label = shapeLabel(ReportItemShapeType::Rect, entry.background, QRectF(50, 50, 100, 100));
        label->setDrawStyle(entry.style);
        QImage page = whitePage();
        QPainter painter(&page);
        ReportItemDraw::drawLabel(painter, *label);
        // The painter is handed back with full opacity, so that the next item on the canvas is not
        // faded by this one.
        EXPECT_EQ(painter.opacity(), 1);
        painter.end();
        EXPECT_TRUE(near(page.pixelColor(100, 100), entry.inside)) << static_cast<int>(entry.style);
        // The left edge at half height. An outline 2 wide centred on x = 50 covers 49 to 51, so
        // pixel 50 lies wholly in it; without an outline the same pixel belongs to the fill.
        EXPECT_TRUE(near(page.pixelColor(50, 100), entry.edge)) << static_cast<int>(entry.style);
    }
    // Without a shape a background colour paints nothing.
    QImage page = whitePage();
    QPainter painter(&page);
    ReportItemDraw::drawLabel(painter, *shapeLabel(ReportItemShapeType::None, Qt::blue, QRectF(50, 50, 100, 100)));
    painter.end();
    EXPECT_TRUE(inkBox(page).isNull());
}

TEST(ReportItemDraw, RotatedLabelsTurnAboutTheirCentre)
{
    // The frame is centred on (150, 150). Turned by a quarter, its 100 by 20 become 20 by 100
    // about that same point; turning about a corner would move the centre.
    auto label = shapeLabel(ReportItemShapeType::Rect, Qt::black, QRectF(100, 140, 100, 20));
    label->setDrawStyle(ReportItemDrawStyle::Fill);
    label->setRotation(M_PI / 2);
    QImage page = whitePage();
    QPainter painter(&page);
    ReportItemDraw::drawLabel(painter, *label);
    painter.end();
    const QRect box = inkBox(page);
    EXPECT_NEAR(box.center().x(), 150, 1);
    EXPECT_NEAR(box.center().y(), 150, 1);
    EXPECT_NEAR(box.width(), 20, 1);
    EXPECT_NEAR(box.height(), 100, 1);
}

TEST(ReportItemDraw, TextSitsAtTheCornerOfItsAlignmentAndFontSizesAreBounded)
{
    // The two opposite corners of a frame from 50 to 250 both ways. The text has to stay in the
    // quarter nearest its corner and not cross the frame's side.
    for (TextContextAlignment alignment : { TextContextAlignment::minYLeft, TextContextAlignment::maxYRight }) {
        auto label = ReportItemLabel::create(ReportItemShapeType::None);
        label->setStringValue(QStringLiteral("MMMM"));
        label->setTextColor(QColor(200, 0, 0));
        label->setAlignment(alignment);
        label->setPosition(QPointF(50, 50));
        label->setSize(QSizeF(200, 200));
        QImage page = whitePage();
        QPainter painter(&page);
        ReportItemDraw::drawLabel(painter, *label);
        painter.end();
        const QRect box = inkBox(page);
        // Comes first because the comparisons below would mean nothing on the null box of an empty
        // page.
        ASSERT_FALSE(box.isNull());
        if (alignment == TextContextAlignment::minYLeft) {
            EXPECT_LT(box.right(), 150);
            EXPECT_LT(box.bottom(), 100);
            EXPECT_GE(box.left(), 50);
        } else {
            EXPECT_GT(box.left(), 150);
            EXPECT_GT(box.top(), 200);
            EXPECT_LE(box.right(), 250);
        }
        EXPECT_TRUE(label->cacheText()) << "a read-only canvas keeps the layout";
    }

    auto huge = ReportItemLabel::create(ReportItemShapeType::None);
    huge->setStringValue(QStringLiteral("Big"));
    // Far beyond the bound. The font kept after drawing shows which size was really used.
    huge->setFontSize(100000);
    QImage page = whitePage();
    QPainter painter(&page);
    ReportItemDraw::drawLabel(painter, *huge);
    painter.end();
    ASSERT_TRUE(huge->cacheTextFont());
    EXPECT_EQ(huge->cacheTextFont()->pointSizeF(), ReportItemDraw::maximumFontSize);
}

TEST(ReportItemDraw, HiddenItemsFade)
{
    auto image = ReportItemImage::create();
    QImage black(10, 10, QImage::Format_ARGB32);
    black.fill(Qt::black);
    image->setImage(black);
    image->setStringValueResult(false);
    image->setPosition(QPointF(0, 0));
    image->setSize(QSizeF(100, 100));
    image->setIsVisible(false);
    QImage page = whitePage();
    QPainter painter(&page);
    ReportItemDraw::drawImage(painter, *image);
    EXPECT_EQ(painter.opacity(), 1);
    painter.end();
    // Black at an opacity of 0.1 over white leaves 0.9 of 255, about 230.
    EXPECT_NEAR(page.pixelColor(50, 50).red(), 230, 3) << "a hidden picture at 0.1 on every canvas";

    // A designed hidden label fades its frame and shape too; a hidden chart shows no view.
    ReportDocument document;
    auto label = shapeLabel(ReportItemShapeType::Rect, Qt::black, QRectF(150, 150, 100, 100));
    label->setDrawStyle(ReportItemDrawStyle::Fill);
    label->setIsVisible(false);
    auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    chart->setIsVisible(false);
    // Belonging to a document's report is what makes an item a designed one here. The picture
    // above is in none and counts as read-only.
    document.report()->appendItem(label);
    document.report()->appendItem(chart);
    QImage designed = whitePage();
    QPainter designer(&designed);
    ReportItemDraw::drawLabel(designer, *label);
    QWidget host;
    // For a hidden chart there is no widget to return, and the check further down shows that no
    // view was created on the item either.
    EXPECT_EQ(ReportItemDraw::drawChart(designer, *chart, &host), nullptr);
    designer.end();
    EXPECT_NEAR(designed.pixelColor(200, 200).red(), 230, 3);
    EXPECT_EQ(chart->view(ReportItemChartType::Pie), nullptr);
    chart->setIsVisible(true);
    QPainter again(&designed);
    // Once visible again, the same chart gets its view from drawItem(), which picks the drawing by
    // the item's kind.
    EXPECT_NE(ReportChartView::of(ReportItemDraw::drawItem(again, chart, &host)), nullptr);
}

TEST(ReportItemDraw, VariableSelectorsArePlaceholdersInTheDesignerAndBoxesElsewhere)
{
    auto selector = ReportItemVariableSelector::create();
    selector->setPosition(QPointF(10, 10));
    selector->setSize(QSizeF(150, 25));
    // Without a variable name the text says so. With one it is the name in brackets and then the
    // value.
    EXPECT_EQ(ReportItemDraw::placeholderText(*selector), "[Not set]");
    selector->setVariableName(QStringLiteral("Team"));
    selector->setVariableValue(QStringLiteral("Home"));
    EXPECT_EQ(ReportItemDraw::placeholderText(*selector), "[Team] = Home");

    QWidget host;
    QImage page = whitePage();
    {
        // The braces around this painter end it before the page is examined.
        QPainter painter(&page);
        QWidget* box = ReportItemDraw::drawVariableSelector(painter, selector, &host);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), &host);
        EXPECT_EQ(box->geometry(), QRect(10, 10, 150, 25));
    }
    // In the read-only case the selector is a real widget in the host, so nothing is painted on
    // the page itself.
    EXPECT_TRUE(inkBox(page).isNull());

    ReportDocument document;
    // The same selector now belongs to a document's report. That alone turns it from a live box
    // into a painted placeholder, and no widget comes back.
    document.report()->appendItem(selector);
    QPainter painter(&page);
    EXPECT_EQ(ReportItemDraw::drawVariableSelector(painter, selector, &host), nullptr);
    painter.end();
    // A spot just inside the lower left corner of the box, which runs from 10 to 160 across and
    // from 10 to 35 down. The background is expected there without any text over it.
    EXPECT_EQ(page.pixelColor(12, 30), QColor(Qt::darkGray));
    // The ink has to fill the box to within 2 pixels of each side, which leaves room for how its
    // edge is drawn.
    EXPECT_TRUE(inkBox(page).contains(QRect(10, 10, 150, 25).adjusted(2, 2, -2, -2)));
}

namespace {

// End-point data of one result of the kind.
VPEndPointResults oneResult(VPEndPointType type, double value, std::optional<QColor> color)
{
    auto data = std::make_shared<VPResultData>();
    data->label = QStringLiteral("G");
    data->value = value;
    data->color = color;
    data->filter = VPEndPointFilterType::Count;
    // A list of one, the shape in which items take their computed results.
    return { std::make_shared<VPEndPointResult>(type, data) };
}

// Counts with the tolerance of near(), so blended edge pixels mostly drop out and the number
// stands for the solid area of a colour.
int pixelsNear(const QImage& page, const QColor& color)
{
    int count = 0;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (near(page.pixelColor(x, y), color))
                ++count;
        }
    }
    return count;
}

// The largest difference of a colour channel between two pictures of one size.
int largestChannelDifference(const QImage& drawn, const QImage& expected)
{
    // Runs over the size of the first picture and reads the second at the same places, so both
    // need the same size. A single bad pixel decides the result, which an average would hide.
    int worst = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor a = drawn.pixelColor(x, y);
            const QColor b = expected.pixelColor(x, y);
            worst = std::max(
                { worst, std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue()) });
        }
    }
    return worst;
}

} // namespace

TEST(ReportItemDraw, OpaqueFilledAndOutlinedShapesDrawThePixelsOfAFillAndAStroke)
{
    // Filling the grown shape in the stroke colour and then the shrunk one gives what fill-then-stroke gives, at
    // whole and fractional places; a translucent fill or a faded painter still strokes.
    for (ReportItemShapeType shape : { ReportItemShapeType::Rect, ReportItemShapeType::RoundedRect }) {
        for (const QRectF frame : { QRectF(40, 40, 200, 120), QRectF(40.5, 30.25, 120.6, 80.3) }) {
            // The third colour is half transparent. Laid over a shape filled with the stroke
            // colour it would let that colour show through, so the method of two fills cannot
            // serve for it.
            for (const QColor background : { QColor(20, 70, 140), QColor(255, 255, 200), QColor(20, 70, 140, 128) }) {
                auto label = shapeLabel(shape, background, frame);
                QImage drawn = whitePage();
                QPainter painter(&drawn);
                painter.setRenderHint(QPainter::Antialiasing);
                ReportItemDraw::drawLabel(painter, *label);
                painter.end();
                // The expected picture is made here with plain QPainter calls, so it shares no
                // drawing code with the label.
                QImage expected = whitePage();
                QPainter direct(&expected);
                direct.setRenderHint(QPainter::Antialiasing);
                QPainterPath path;
                if (shape == ReportItemShapeType::Rect)
                    path.addRect(frame);
                else
                    path.addRoundedRect(frame, 10, 10);
                const QColor stroke = brightness(background) < 0.5 ? lighter(background, 0.2) : darker(background, 0.2);
                direct.fillPath(path, background);
                // Half of the 2 wide pen falls outside the path and half inside. That is why
                // growing and shrinking by 1 gives the same band: a side at 40 has its outline
                // from 39 to 41.
                direct.strokePath(path, QPen(stroke, 2));
                direct.end();
                // Straight edges match to rounding; at the corner arcs the stroker's offset curves and the exact
                // arcs of radius 10 ± 1 differ by a few percent of one pixel.
                EXPECT_LE(largestChannelDifference(drawn, expected), 20)
                    << static_cast<int>(shape) << " " << frame.x() << " " << background.alpha();
            }
        }
    }
}

// A shape on whole pixels is copied from a picture of its look and size: the pixels of drawing it, to rounding.
// Elsewhere it is drawn.
TEST(ReportItemDraw, AShapeOnWholePixelsIsCopiedWithThePixelsOfDrawingIt)
{
    using Shape = ReportItemShapeType;
    using Style = ReportItemDrawStyle;
    // The pictures have no alpha channel, and the largest rectangle, ending at x = 210.5 and y =
    // 170.25, fits with room for its outline.
    const auto page = [] {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    };
    for (const Shape shape : { Shape::RoundedRect, Shape::Rect, Shape::Oval, Shape::TriangleUp }) {
        for (const Style style : { Style::FillStroke, Style::Fill, Style::Stroke }) {
            for (const QColor fill : { QColor(20, 70, 140), QColor(255, 255, 200), QColor(20, 70, 140, 128) }) {
                // Three situations: whole place and whole size, whole place with a fractional
                // size, and a fractional place.
                for (const QRectF rect :
                    { QRectF(40, 30, 110, 40), QRectF(10, 50, 200.5, 120.25), QRectF(40.5, 30.25, 110, 40) }) {
                    const ReportShapePicture::Look look { shape, style, fill };
                    const auto outline = [&] { return ReportShapePicture::outline(shape, rect); };
                    QImage drawn = page();
                    QPainter direct(&drawn);
                    direct.setRenderHint(QPainter::Antialiasing);
                    // paint() is the reference that draws the shape directly; draw() further down
                    // may copy a kept picture instead.
                    ReportShapePicture::paint(direct, look, rect, outline);
                    direct.end();
                    QImage copied = page();
                    QImage again = page();
                    // Drawn twice on fresh pages, so that the second round can use what the first
                    // has kept.
                    for (QImage* target : { &copied, &again }) {
                        QPainter painter(target);
                        painter.setRenderHint(QPainter::Antialiasing);
                        ReportShapePicture::draw(painter, look, rect, outline);
                    }
                    EXPECT_EQ(copied, again) << "the kept picture draws the same";
                    // The place alone decides, not the size: the rectangle 200.5 wide at (10, 50)
                    // counts as whole. On whole places copying may be off by 2 from rounding. At
                    // (40.5, 30.25) the shape is drawn directly, so no difference at all is
                    // allowed.
                    const bool whole = rect.x() == std::floor(rect.x()) && rect.y() == std::floor(rect.y());
                    EXPECT_LE(largestChannelDifference(drawn, copied), whole ? 2 : 0)
                        << int(shape) << " " << int(style) << " " << fill.alpha() << " " << rect.width();
                }
            }
        }
    }
}

TEST(ReportItemDraw, AReadOnlyLabelDrawsEachNewResult)
{
    auto label = shapeLabel(ReportItemShapeType::RoundedRect, QColor(20, 70, 140), QRectF(50, 50, 200, 100));
    // Both the text and the background now follow the results, which take the place of the colour
    // given above.
    label->setStringValueResult(true);
    label->setBackgroundColorResult(true);
    label->setTextColor(QColor(250, 250, 0));
    const auto draw = [&] {
        QImage page = whitePage();
        QPainter painter(&page);
        ReportItemDraw::drawLabel(painter, *label);
        return page;
    };
    label->setVpEndPointData(oneResult(VPEndPointType::Background, 1, QColor(200, 0, 0)));
    const QImage red = draw();
    // Ten pixels in from the left side at half height, which is clear of the rounded corners and
    // the outline.
    EXPECT_TRUE(near(red.pixelColor(60, 100), QColor(200, 0, 0)));
    EXPECT_EQ(draw(), red) << "the kept outline and text draw the same";
    label->setVpEndPointData(oneResult(VPEndPointType::Background, 1, QColor(0, 160, 0)));
    const QImage green = draw();
    EXPECT_TRUE(near(green.pixelColor(60, 100), QColor(0, 160, 0))) << "a new result is drawn, never the kept one";

    // The text of a new result replaces the kept layout; the same text keeps it.
    label->setVpEndPointData(oneResult(VPEndPointType::Default, 3, std::nullopt));
    const QImage three = draw();
    const auto kept = label->cacheText();
    ASSERT_TRUE(kept);
    EXPECT_EQ(draw(), three);
    // Equal pictures could also come from laying the text out again. Comparing what cacheText()
    // returns shows that the layout was really kept.
    EXPECT_EQ(label->cacheText(), kept);
    label->setVpEndPointData(oneResult(VPEndPointType::Default, 7, std::nullopt));
    const QImage seven = draw();
    EXPECT_NE(label->cacheText(), kept);
    EXPECT_NE(seven, three);
    label->setVpEndPointData(oneResult(VPEndPointType::Default, 3, std::nullopt));
    // Going back to an earlier value must give its picture again, with nothing left over from the
    // 7.
    EXPECT_EQ(draw(), three);

    // A label moved, given another shape or a larger text draws them, not what it kept.
    label->setVpEndPointData(oneResult(VPEndPointType::Background, 1, QColor(0, 160, 0)));
    // Moves the frame down by 130, to 180 to 280. The pixel at (60, 230) is the same spot within
    // the frame as (60, 100) was before, and the old spot must now be white.
    label->setPosition(QPointF(50, 180));
    const QImage moved = draw();
    EXPECT_TRUE(near(moved.pixelColor(60, 230), QColor(0, 160, 0)));
    EXPECT_EQ(moved.pixelColor(60, 100), QColor(Qt::white));
    label->setShape(ReportItemShapeType::Oval);
    // Two right and five down from the frame's corner. A rounded rectangle of radius 10 would
    // cover it, being about 9.4 from the centre of the corner's arc, while the oval's edge is
    // still far off there. A kept outline would therefore show.
    EXPECT_EQ(draw().pixelColor(52, 185), QColor(Qt::white)) << "an oval leaves the corner";
    label->setFontSize(40);
    // Setting the size alone does not update the kept font as far as this test assumes, so the
    // label is drawn once before the font is read.
    draw();
    ASSERT_TRUE(label->cacheTextFont());
    EXPECT_EQ(label->cacheTextFont()->pointSizeF(), 40);
}

TEST(ReportItemDraw, ReadOnlyCanvasesDrawTheChartOfItsCurrentResult)
{
    auto chart = ReportItemChart::create(ReportItemChartType::Bar);
    // A copy of the options, so it has to be set back below. With legend, labels, axis, grid and
    // titles off, the pixels counted belong to the bar.
    auto options = chart->options();
    options.showLegend = false;
    options.showValueLabels = false;
    options.barShowAxis = false;
    options.barShowGrid = false;
    options.barShowTitles = false;
    chart->setOptions(options);
    chart->setPosition(QPointF(0, 0));
    chart->setSize(QSizeF(300, 300));
    QWidget host;
    // Draws onto a fresh page each time, so a picture cannot owe anything to the one before. The
    // returned view lives in the host; the page gets its own picture of it.
    const auto draw = [&] {
        QImage page = whitePage();
        QPainter painter(&page);
        QWidget* live = ReportItemDraw::drawChart(painter, *chart, &host);
        painter.end();
        EXPECT_NE(live, nullptr);
        return page;
    };
    chart->setVpEndPointData(oneResult(VPEndPointType::Default, 4, QColor(220, 0, 0)));
    const QImage red = draw();
    // The page has 90000 pixels, so 5000 is a low bar that a solid bar of colour passes easily and
    // scattered pixels do not.
    EXPECT_GT(pixelsNear(red, QColor(220, 0, 0)), 5000) << "the picture of the view, drawn at once";
    auto* view = ReportChartView::of(chart->view(ReportItemChartType::Bar));
    ASSERT_NE(view, nullptr);
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view->viewport()->graphicsEffect());
    ASSERT_NE(effect, nullptr) << "the live view takes the clicks and paints nothing";
    EXPECT_EQ(effect->opacity(), 0);
    // Taken after the first drawing. The count must not move when the same chart is drawn again,
    // which shows more than equal pictures do.
    const quint64 built = view->buildCount();
    EXPECT_EQ(draw(), red);
    EXPECT_EQ(view->buildCount(), built) << "an unchanged chart is drawn from what was built";

    // The value stays 4 and only the colour changes, so a check on the value alone would not
    // notice the new result.
    chart->setVpEndPointData(oneResult(VPEndPointType::Default, 4, QColor(0, 0, 220)));
    const QImage blue = draw();
    EXPECT_EQ(pixelsNear(blue, QColor(220, 0, 0)), 0) << "never the old result";
    EXPECT_GT(pixelsNear(blue, QColor(0, 0, 220)), 5000);

    // A changed item too: hidden, it shows nothing; shown again, its new type.
    chart->setIsVisible(false);
    QImage hidden = whitePage();
    {
        QPainter painter(&hidden);
        // Hidden means no widget and also no picture: the blue drawn a moment ago must not come
        // back from what was kept.
        EXPECT_EQ(ReportItemDraw::drawChart(painter, *chart, &host), nullptr);
    }
    EXPECT_EQ(pixelsNear(hidden, QColor(0, 0, 220)), 0);
    chart->setIsVisible(true);
    // No new result is set here. The pie has to be made from the blue result that the bar already
    // used.
    chart->setChartType(ReportItemChartType::Pie);
    const QImage pie = draw();
    EXPECT_GT(pixelsNear(pie, QColor(0, 0, 220)), 5000);
    EXPECT_NE(pie, blue);
}

namespace {

// A plain window that draws a report's items as the read-only canvas does.
class PlainCanvas : public QWidget {
public:
    // Shares ownership of the items, so they live at least as long as the window that paints them.
    explicit PlainCanvas(std::vector<std::shared_ptr<ReportItem>> items)
        : items(std::move(items))
    {
        // Large enough for the charts of the test below: they start at x = 20, 300 and 580 and are
        // 260 wide, so the last ends at 840, and the lowest point is at 530.
        resize(860, 560);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // Painted white first, so that the picture does not depend on the background of the
        // platform's style.
        painter.fillRect(rect(), Qt::white);
        for (const auto& item : items)
            ReportItemDraw::drawItem(painter, item, this);
    }
    std::vector<std::shared_ptr<ReportItem>> items;
};

} // namespace

TEST(ReportItemDraw, DrawsAReportComputedOverATimeline)
{
    const auto timeline = Timeline::create(nullptr);
    const char* rows[] = { "Goal", "Shot", "Corner" };
    for (int index = 0; index < 3; ++index) {
        auto row = addRow(*timeline, QString::fromLatin1(rows[index]), spaced(2 + 2 * index, 100 * index),
            QColor::fromHsvF(0.3 * index, 0.7, 0.8));
        // Within a row the events take turns: Right for the first highlight, Left for the second
        // and so on.
        for (size_t at = 0; at < row->highlights().size(); ++at)
            row->highlights()[at]->addEvent(at % 2 ? QStringLiteral("Left") : QStringLiteral("Right"));
    }
    // The charts are computed from a snapshot of the timeline, taken once the rows and their
    // events are complete.
    const auto source = ReportTimeline::withTimeline(timeline)->snapshot();

    auto label = ReportItemLabel::create(ReportItemShapeType::RoundedRect);
    label->setStringValue(QStringLiteral("Match report"));
    label->setBackgroundColor(QColor(0, 60, 120));
    label->setPosition(QPointF(20, 20));
    label->setSize(QSizeF(300, 60));
    label->setFontSize(24);
    auto image = ReportItemImage::create();
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(QColor(30, 140, 60));
    image->setImage(picture);
    image->setPosition(QPointF(340, 20));
    image->setSize(QSizeF(60, 60));
    std::vector<std::shared_ptr<ReportItem>> items { label, image };
    // The flag says whether the chart is stacked, so the bar type appears in both forms.
    const std::pair<ReportItemChartType, bool> charts[] = { { ReportItemChartType::Pie, false },
        { ReportItemChartType::Bar, false }, { ReportItemChartType::Bar, true } };
    double x = 20;
    for (const auto& [type, stacked] : charts) {
        auto chart = rowChart(type, stacked, { "Goal", "Shot", "Corner" }, QRectF(x, 110, 260, 420));
        // The result is computed and set here, before the window exists. Drawing does not run the
        // computation, so a chart without this step would have nothing to show.
        chart->setVpEndPointData(VPExecute(source, VPGraph::of(*chart)).run());
        ASSERT_TRUE(chart->orderedResults());
        // One result for each of the three rows named in the chart.
        EXPECT_EQ(chart->orderedResults()->size(), 3u);
        items.push_back(chart);
        x += 280;
    }
    PlainCanvas canvas(items);
    canvas.show();
    // grab() renders the widget itself, so the picture does not depend on the window having
    // appeared on a screen.
    const QImage shot = canvas.grab().toImage();
    // The picture is written out only if this variable holds a path. A normal run leaves no file
    // behind.
    if (const QByteArray path = qgetenv("QUORLANE_REPORT_SCREENSHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    for (const auto& item : items) {
        if (const auto chart = std::dynamic_pointer_cast<ReportItemChart>(item)) {
            // The view is created by drawing, so finding one of the chart's own type shows that
            // each chart was reached.
            EXPECT_TRUE(ReportChartView::of(chart->view(chart->chartType())));
        }
    }
    // A spot in the left part of the label, 20 from its side and at half height, showing its
    // background.
    EXPECT_TRUE(near(shot.pixelColor(40, 50), QColor(0, 60, 120)));
}
