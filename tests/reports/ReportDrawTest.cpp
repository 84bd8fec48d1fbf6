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
#include "services/ColorExtensions.h"
#include "tests/reports/ReportGraphSupport.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>

namespace {

QImage whitePage()
{
    QImage page(300, 300, QImage::Format_ARGB32);
    page.fill(Qt::white);
    return page;
}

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
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            if (page.pixelColor(x, y) != QColor(Qt::white))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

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
        EXPECT_EQ(painter.opacity(), 1);
        painter.end();
        EXPECT_TRUE(near(page.pixelColor(100, 100), entry.inside)) << static_cast<int>(entry.style);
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
    EXPECT_NEAR(page.pixelColor(50, 50).red(), 230, 3) << "a hidden picture at 0.1 on every canvas";

    // A designed hidden label fades its frame and shape too; a hidden chart shows no view.
    ReportDocument document;
    auto label = shapeLabel(ReportItemShapeType::Rect, Qt::black, QRectF(150, 150, 100, 100));
    label->setDrawStyle(ReportItemDrawStyle::Fill);
    label->setIsVisible(false);
    auto chart = ReportItemChart::create(ReportItemChartType::Pie);
    chart->setIsVisible(false);
    document.report()->appendItem(label);
    document.report()->appendItem(chart);
    QImage designed = whitePage();
    QPainter designer(&designed);
    ReportItemDraw::drawLabel(designer, *label);
    QWidget host;
    EXPECT_EQ(ReportItemDraw::drawChart(designer, *chart, &host), nullptr);
    designer.end();
    EXPECT_NEAR(designed.pixelColor(200, 200).red(), 230, 3);
    EXPECT_EQ(chart->view(ReportItemChartType::Pie), nullptr);
    chart->setIsVisible(true);
    QPainter again(&designed);
    EXPECT_NE(qobject_cast<ReportChartView*>(ReportItemDraw::drawItem(again, chart, &host)), nullptr);
}

TEST(ReportItemDraw, VariableSelectorsArePlaceholdersInTheDesignerAndBoxesElsewhere)
{
    auto selector = ReportItemVariableSelector::create();
    selector->setPosition(QPointF(10, 10));
    selector->setSize(QSizeF(150, 25));
    EXPECT_EQ(ReportItemDraw::placeholderText(*selector), "[Not set]");
    selector->setVariableName(QStringLiteral("Team"));
    selector->setVariableValue(QStringLiteral("Home"));
    EXPECT_EQ(ReportItemDraw::placeholderText(*selector), "[Team] = Home");

    QWidget host;
    QImage page = whitePage();
    {
        QPainter painter(&page);
        QWidget* box = ReportItemDraw::drawVariableSelector(painter, selector, &host);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->parentWidget(), &host);
        EXPECT_EQ(box->geometry(), QRect(10, 10, 150, 25));
    }
    EXPECT_TRUE(inkBox(page).isNull());

    ReportDocument document;
    document.report()->appendItem(selector);
    QPainter painter(&page);
    EXPECT_EQ(ReportItemDraw::drawVariableSelector(painter, selector, &host), nullptr);
    painter.end();
    EXPECT_EQ(page.pixelColor(12, 30), QColor(Qt::darkGray));
    EXPECT_TRUE(inkBox(page).contains(QRect(10, 10, 150, 25).adjusted(2, 2, -2, -2)));
}

namespace {

// A plain window that draws a report's items as the read-only canvas does.
class PlainCanvas : public QWidget {
public:
    explicit PlainCanvas(std::vector<std::shared_ptr<ReportItem>> items)
        : items(std::move(items))
    {
        resize(860, 560);
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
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
        for (size_t at = 0; at < row->highlights().size(); ++at)
            row->highlights()[at]->addEvent(at % 2 ? QStringLiteral("Left") : QStringLiteral("Right"));
    }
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
    const std::pair<ReportItemChartType, bool> charts[] = { { ReportItemChartType::Pie, false },
        { ReportItemChartType::Bar, false }, { ReportItemChartType::Bar, true } };
    double x = 20;
    for (const auto& [type, stacked] : charts) {
        auto chart = rowChart(type, stacked, { "Goal", "Shot", "Corner" }, QRectF(x, 110, 260, 420));
        chart->setVpEndPointData(VPExecute(source, VPGraph::of(*chart)).run());
        ASSERT_TRUE(chart->orderedResults());
        EXPECT_EQ(chart->orderedResults()->size(), 3u);
        items.push_back(chart);
        x += 280;
    }
    PlainCanvas canvas(items);
    canvas.show();
    const QImage shot = canvas.grab().toImage();
    if (const QByteArray path = qgetenv("QUORLANE_REPORT_SCREENSHOT"); !path.isEmpty())
        shot.save(QString::fromLocal8Bit(path));
    for (const auto& item : items) {
        if (const auto chart = std::dynamic_pointer_cast<ReportItemChart>(item)) {
            EXPECT_TRUE(qobject_cast<ReportChartView*>(chart->view(chart->chartType())));
        }
    }
    EXPECT_TRUE(near(shot.pixelColor(40, 50), QColor(0, 60, 120)));
}
