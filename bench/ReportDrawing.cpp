/*
 * Painting and chart building are each timed against plain Qt code that produces similar output.
 * Page holds the 30 items along with the host widget and picture, and both painters fill the same
 * kind of canvas from it, one through ReportItemDraw and the other through ReportDrawingDirect.
 * The chart benchmarks feed results() with a rising seed, either into a chart item followed by
 * ReportChartView::update or into series made by hand. The single benchmarks report times, while
 * the alternating ones compare both sides in one run and check them against goals.
 */
#include "bench/common/BenchmarkReport.h"
#include "reports/Report.h"
#include "reports/ReportItemChart.h"
#include "reports/ReportItemImage.h"
#include "reports/ReportItemLabel.h"
#include "reports/VPData.h"
#include "reports/ui/ReportChartView.h"
#include "reports/ui/ReportItemDraw.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChartView>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStackedBarSeries>
#include <QValueAxis>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

// A read-only report of 20 labels, 5 images and 5 bar charts of 12 results painted offscreen, against QPainter
// drawing the same texts, shapes and pictures directly (the charts as pictures of their size) in the same run; and
// a chart's series built from new results, against the same Qt Charts series made by hand from the plain values.
namespace {

constexpr int resultCount = 12;

// Makes one group of twelve results. As 7 and 13 share no factor, the values within a group all
// differ and lie between 1 and 13; seed 1 starts with 2, 9, 3. The next seed changes every value,
// and the values repeat after 13 seeds.
VPEndPointResults results(int seed)
{
    VPEndPointResults groups;
    groups.push_back(std::make_shared<VPEndPointResult>(VPEndPointType::Default, nullptr));
    for (int index = 0; index < resultCount; ++index) {
        auto data = std::make_shared<VPResultData>();
        data->label = QStringLiteral("Row %1").arg(index);
        data->value = (index * 7 + seed) % 13 + 1;
        data->color = QColor::fromHsvF(index / double(resultCount), 0.7, 0.8);
        groups.front()->data.push_back(data);
    }
    return groups;
}

// Six frames to a row with whole-number division for the row. Index 29 lies at (1010, 650) and
// ends at (1190, 790), inside the 1220 × 820 host.
QRectF frameAt(int index)
{
    return QRectF((index % 6) * 200 + 10, (index / 6) * 160 + 10, 180, 140);
}

// Indices 0 to 19 are labels, 20 to 24 images and 25 to 29 charts. ReportDrawingDirect::frame
// repeats these bounds, the texts and the label fill, so a change here has to be made there too.
struct Page {
    QWidget host;
    std::shared_ptr<Report> report = Report::create(nullptr);
    std::vector<std::shared_ptr<ReportItem>> items;
    QImage picture { 40, 40, QImage::Format_ARGB32_Premultiplied };

    Page()
    {
        host.resize(1220, 820);
        // A new QImage has undefined pixels until it is filled.
        picture.fill(QColor(30, 140, 60));
        for (int index = 0; index < 30; ++index) {
            std::shared_ptr<ReportItem> item;
            if (index < 20) {
                auto label = ReportItemLabel::create(ReportItemShapeType::RoundedRect);
                label->setStringValue(QStringLiteral("Shots %1").arg(index));
                label->setStringValueResult(false);
                label->setBackgroundColor(QColor(20, 70, 140));
                item = label;
            } else if (index < 25) {
                auto image = ReportItemImage::create();
                image->setImage(picture);
                image->setStringValue(QStringLiteral("Photo %1").arg(index));
                image->setStringValueResult(false);
                image->setTextColor(Qt::white);
                item = image;
            } else {
                auto chart = ReportItemChart::create(ReportItemChartType::Bar);
                chart->setVpEndPointData(results(index));
                item = chart;
            }
            item->setVpBlocks({});
            item->setPosition(frameAt(index).topLeft());
            item->setSize(frameAt(index).size());
            report->appendItem(item);
            items.push_back(item);
        }
    }
};

// Each frame as the read-only canvas paints it: every item by the item drawing, the charts as their views'
// pictures (the live views, painting nothing, only take the clicks). The goal is on the p99 of single frames.
void reportDrawingCanvasFrame(Page& page, QImage& canvas)
{
    // Clearing is part of each frame on both sides. The painter ends with this function, so its
    // finishing work falls within the caller's timing.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& item : page.items)
        benchmark::DoNotOptimize(ReportItemDraw::drawItem(painter, item, &page.host));
}

// The same texts, shapes and pictures drawn directly, the charts as pictures of their size.
struct ReportDrawingDirect {
    // Has the size of a chart's frame, 180 × 140, so drawing it needs no scaling, unlike the 40 ×
    // 40 picture of the image items.
    QImage chart { frameAt(0).size().toSize(), QImage::Format_ARGB32_Premultiplied };
    QFont font;

    ReportDrawingDirect()
    {
        chart.fill(Qt::lightGray);
        font.setPointSizeF(12);
    }

    void frame(const Page& page, QImage& canvas) const
    {
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setFont(font);
        for (int index = 0; index < 30; ++index) {
            const QRectF frame = frameAt(index);
            if (index < 20) {
                // A label: its rounded shape, filled and outlined, and its text.
                QPainterPath path;
                path.addRoundedRect(frame, 10, 10);
                painter.fillPath(path, QColor(20, 70, 140));
                painter.strokePath(path, QPen(QColor(71, 122, 191), 2));
                painter.setPen(Qt::white);
                painter.drawText(frame, Qt::AlignCenter, QStringLiteral("Shots %1").arg(index));
            } else if (index < 25) {
                // An image item: its picture and its caption, no shape.
                painter.drawImage(frame, page.picture);
                painter.setPen(Qt::white);
                painter.drawText(frame, Qt::AlignCenter, QStringLiteral("Photo %1").arg(index));
            } else {
                painter.drawImage(frame, chart);
            }
        }
    }
};

void BM_PaintReport30(benchmark::State& state)
{
    Page page;
    QImage canvas(page.host.size(), QImage::Format_ARGB32_Premultiplied);
    // Each frame is timed singly because percentiles need separate samples, not the library's
    // average. The canvas is allocated once, outside the loop.
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        reportDrawingCanvasFrame(page, canvas);
        frames.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, frames);
}

void BM_PaintDirect30(benchmark::State& state)
{
    Page page;
    QImage canvas(page.host.size(), QImage::Format_ARGB32_Premultiplied);
    const ReportDrawingDirect direct;
    std::vector<double> frames;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        direct.frame(page, canvas);
        frames.push_back(millisecondsSince(start));
    }
    reportPercentiles(state, frames);
}

// The two above in turn in one benchmark, so that both meet the same load.
void BM_PaintReportAgainstDirect(benchmark::State& state)
{
    Page page;
    QImage canvas(page.host.size(), QImage::Format_ARGB32_Premultiplied);
    const ReportDrawingDirect direct;
    const auto runs = runAlternated(
        state, [&] { reportDrawingCanvasFrame(page, canvas); }, [&] { direct.frame(page, canvas); });
    // The ratio is given with a limit of 1.5: a p99 of 9 ms against 6 ms drawn directly would be
    // just at it.
    reportGoal(state, "A read-only report of 30 items painted, p99", "QPainter drawing the same directly",
        runs.p99Ratio(), 1.5);
    // Dividing by 16 turns the time into a ratio with the limit 1; a p99 of 12 ms gives 0.75.
    reportGoal(state, "A read-only report of 30 items painted, p99 (ms over 16 ms)", "16 ms",
        quantileOf(runs.ours, 0.99) / 16, 1);
}

// A bar chart's series made by hand from the plain values of new results.
void reportDrawingSeriesByHand(QChartView& view, int seed)
{
    const auto groups = results(seed);
    // removeAllSeries deletes the old series, but removeAxis hands the axis back to the caller, so
    // it is deleted here. Otherwise every rebuild would leave two axes behind.
    view.chart()->removeAllSeries();
    for (QAbstractAxis* axis : view.chart()->axes()) {
        view.chart()->removeAxis(axis);
        delete axis;
    }
    auto* series = new QStackedBarSeries();
    QStringList titles;
    int position = 0;
    for (const auto& result : groups.front()->data) {
        if (!result)
            continue;
        auto* set = new QBarSet(result->label);
        // Each result gets a set of its own, since the colour belongs to the set. The set is zero
        // except at its own place, so stacking shows one bar per category: the third result of
        // seed 1 gives 0, 0, 3 and then nine zeros.
        for (int at = 0; at < resultCount; ++at)
            set->append(at == position ? result->value : 0);
        set->setColor(*result->color);
        series->append(set);
        titles << result->label;
        // Moves on only for results that were used, which keeps the bars in step with the titles.
        ++position;
    }
    view.chart()->addSeries(series);
    auto* index = new QBarCategoryAxis();
    index->append(titles);
    auto* value = new QValueAxis();
    view.chart()->addAxis(index, Qt::AlignBottom);
    view.chart()->addAxis(value, Qt::AlignLeft);
    // Qt Charts attaches an axis only when the series and the axis are already in the same chart,
    // so this follows addSeries and addAxis. The chart owns all three from then on.
    series->attachAxis(index);
    series->attachAxis(value);
    benchmark::DoNotOptimize(series);
}

// The size is that of the QChartView used by the series made by hand.
std::shared_ptr<ReportItemChart> reportDrawingChart()
{
    auto chart = ReportItemChart::create(ReportItemChartType::Bar);
    chart->setPosition(QPointF(0, 0));
    chart->setSize(QSizeF(300, 200));
    return chart;
}

void BM_ChartSeriesFromResults(benchmark::State& state)
{
    QWidget host;
    const auto chart = reportDrawingChart();
    int seed = 0;
    for (auto _ : state) {
        // A new seed gives new values each time, so every update has changed data to take in.
        // Making the results is timed here and in the series by hand alike.
        chart->setVpEndPointData(results(++seed));
        benchmark::DoNotOptimize(ReportChartView::update(*chart, &host));
    }
}

void BM_ChartSeriesByHand(benchmark::State& state)
{
    QChartView view;
    view.resize(300, 200);
    int seed = 0;
    for (auto _ : state)
        reportDrawingSeriesByHand(view, ++seed);
}

void BM_ChartSeriesAgainstByHand(benchmark::State& state)
{
    QWidget host;
    const auto chart = reportDrawingChart();
    QChartView view;
    view.resize(300, 200);
    int seed = 0;
    const auto runs = runAlternated(
        state,
        [&] {
            // Only this side advances the seed; the other reads it, so both build from the same
            // numbers.
            chart->setVpEndPointData(results(++seed));
            benchmark::DoNotOptimize(ReportChartView::update(*chart, &host));
        },
        [&] { reportDrawingSeriesByHand(view, seed); });
    reportGoal(state, "A chart's series built from new results, p50", "the same Qt Charts series made by hand",
        runs.p50Ratio(), 1.5);
    // As a ratio to 5 ms: a p99 of 4 ms gives 0.8.
    reportGoal(state, "A chart's series built from new results, p99 (ms over 5 ms)", "5 ms",
        quantileOf(runs.ours, 0.99) / 5, 1);
}

} // namespace

BENCHMARK(BM_PaintReport30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintDirect30)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSeriesFromResults)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSeriesByHand)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintReportAgainstDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartSeriesAgainstByHand)->Unit(benchmark::kMillisecond);
