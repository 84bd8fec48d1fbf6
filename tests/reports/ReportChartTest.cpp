// Chart items: the stored dictionary, the order of the results, the pie and bar data, stacked segments and the
// chart views built from them.

#include "reports/Report.h"
#include "reports/ReportItemChart.h"
#include "reports/ui/ReportChartView.h"
#include "services/ColorExtensions.h"
#include "tests/reports/ReportGraphSupport.h"
#include "tests/reports/ReportTestSupport.h"

#include <QBarSet>
#include <QGraphicsSimpleTextItem>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QStackedBarSeries>
#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <utility>

namespace {

using Highlights = std::vector<std::shared_ptr<HighlightProtocol>>;

// Sets only what the ordering and the colours need. Filter, highlights and highlight colour keep
// their defaults, and a test that needs them sets them on the returned object.
std::shared_ptr<VPResultData> result(const QString& label, double value, std::optional<QColor> color = std::nullopt)
{
    auto data = std::make_shared<VPResultData>();
    data->label = label;
    data->value = value;
    data->color = color;
    return data;
}

// Puts the results into a single group of the default type and replaces the chart's data with it.
// The group is new on every call, so even equal values count as a new result, which the test of
// the kept picture relies on.
void chartResults(ReportItemChart& chart, const ReportItemChart::Results& results)
{
    VPEndPointResults groups;
    groups.push_back(std::make_shared<VPEndPointResult>(VPEndPointType::Default, nullptr));
    groups.front()->data = results;
    chart.setVpEndPointData(std::move(groups));
}

QStringList labelsOf(const ReportItemChart::Results& results)
{
    QStringList labels;
    for (const auto& data : results)
        labels.push_back(data->label);
    return labels;
}

// Builds a chart without a report or a view, which is enough to test ordering and data.
std::shared_ptr<ReportItemChart> chartOf(
    ReportItemChartType type, ReportItemResultOrder order, const ReportItemChart::Results& results)
{
    auto chart = ReportItemChart::create(type);
    chart->setResultOrder(order);
    chartResults(*chart, results);
    return chart;
}

} // namespace

TEST(ReportItemChart, StoredDictionariesFallBackKeyByKey)
{
    // Apart from the common item keys only the chart type is given, so each option below shows the
    // value used for an absent key.
    const auto bare = ReportItemChart::fromDictionary(
        jsonObject(R"({"type": 1, "x": 0, "y": 0, "width": 10, "height": 10, "chartType": "Bar"})"));
    ASSERT_NE(bare, nullptr);
    const auto& options = bare->options();
    for (bool flag : { options.showLegend, options.showValueLabels, options.barAlwaysStartAt0, options.barShowGrid,
             options.barShowAxis, options.barStacked, options.barShowTitles, options.barInverted })
        EXPECT_FALSE(flag);
    EXPECT_EQ(options.pieHoleRadius, 50);
    EXPECT_EQ(options.pieStartAngle, 270);
    EXPECT_EQ(options.pieMaxAngle, 360);
    EXPECT_EQ(options.legendFontSize, 10);

    struct Case {
        const char* extra;
        bool read;
        ReportItemResultOrder order;
    };
    // The type must be there and match the stored spelling exactly, or no chart is read at all.
    // The order is lenient: 6 is the last number shown to work, while 7 or the text "1" still
    // gives a chart, with the default order.
    const Case cases[] = {
        { R"("chartType": "Horizontal bar", "resultOrder": 6)", true, ReportItemResultOrder::ValueDesc },
        { R"("chartType": "Pie", "resultOrder": 7)", true, ReportItemResultOrder::Default },
        { R"("chartType": "Pie", "resultOrder": "1")", true, ReportItemResultOrder::Default },
        { R"("chartType": "pie")", false, {} },
        { R"("chartType": "HorizontalBar")", false, {} },
        { R"("resultOrder": 1)", false, {} },
    };
    for (const Case& entry : cases) {
        // The common part ends with a comma, so each case adds at least one key and then the
        // closing brace.
        const QByteArray text
            = QByteArray(R"({"type": 1, "x": 0, "y": 0, "width": 10, "height": 10, )") + entry.extra + "}";
        const auto chart = ReportItemChart::fromDictionary(jsonObject(text.constData()));
        EXPECT_EQ(chart != nullptr, entry.read) << entry.extra;
        // Where a chart was expected but not read, the line above has already failed; the check
        // keeps the null pointer from being used.
        if (chart && entry.read) {
            EXPECT_EQ(chart->resultOrder(), entry.order) << entry.extra;
        }
    }
}

TEST(ReportItemChart, OrdersResultsStablyByEachOrder)
{
    // "c" and "a" tie at 9, which shows how equal values are ordered. With ValueAsc the bar chart
    // puts the largest first and the tie reversed: a, c, b. ValueDesc gives exactly the opposite:
    // b, then c and a in their given order.
    const auto fresh = [] { return ReportItemChart::Results { result("b", 5), result("c", 9), result("a", 9) }; };
    struct Case {
        ReportItemChartType type;
        ReportItemResultOrder order;
        QStringList labels;
    };
    const Case cases[] = {
        { ReportItemChartType::Bar, ReportItemResultOrder::Default, { "b", "c", "a" } },
        { ReportItemChartType::Bar, ReportItemResultOrder::ValueAsc, { "a", "c", "b" } },
        { ReportItemChartType::Bar, ReportItemResultOrder::ValueDesc, { "b", "c", "a" } },
        { ReportItemChartType::Pie, ReportItemResultOrder::NameAsc, { "a", "b", "c" } },
        { ReportItemChartType::Pie, ReportItemResultOrder::NameDesc, { "c", "b", "a" } },
        // The first result sits at the top of a horizontal chart.
        { ReportItemChartType::HorizontalBar, ReportItemResultOrder::NameAsc, { "c", "b", "a" } },
    };
    // The results are made anew for each case, so no chart shares its data with another.
    for (const Case& entry : cases) {
        const auto chart = chartOf(entry.type, entry.order, fresh());
        EXPECT_EQ(labelsOf(*chart->orderedResults()), entry.labels) << static_cast<int>(entry.order);
    }

    // An empty label is replaced by the text meant for charts, in the ordered results as well as
    // in the titles of the bars, so both show "Other".
    auto blank = result("", 1);
    blank->emptyLabelCharts = QStringLiteral("Other");
    const auto named = chartOf(ReportItemChartType::Bar, ReportItemResultOrder::NameAsc, { result("Zone", 2), blank });
    EXPECT_EQ(labelsOf(*named->orderedResults()), QStringList({ "Other", "Zone" }));
    EXPECT_EQ(named->barChartData()->titles, QStringList({ "Other", "Zone" }));

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN does not compare with numbers and would make a sort unpredictable. Here both NaN results
    // rank where 0 would, between 3 and -1, and as ties they come reversed: m before n.
    const auto withNaN = chartOf(ReportItemChartType::Bar, ReportItemResultOrder::ValueAsc,
        { result("x", 3), result("n", nan), result("y", -1), result("m", nan) });
    EXPECT_EQ(labelsOf(*withNaN->orderedResults()), QStringList({ "x", "m", "n", "y" }));

    // A chart without data has no list at all, which is different from an empty one.
    EXPECT_FALSE(ReportItemChart::create(ReportItemChartType::Pie)->orderedResults());
}

TEST(ReportItemChart, OrdersColoursByHueWithColoursWithoutSrgbLast)
{
    // A default QColor is invalid. It is still passed as a colour that is set, so this covers a
    // colour without a hue, not a missing colour.
    const QColor invalid;
    const auto results = [&] {
        return ReportItemChart::Results { result("i1", 0, invalid), result("blue", 0, QColor(Qt::blue)),
            result("i2", 0, invalid), result("red", 0, QColor(Qt::red)), result("green", 0, QColor(Qt::green)),
            result("y", 0, QColor(Qt::yellow)), result("x", 0, QColor(Qt::yellow)) };
    };
    // The hues are 240 for blue, 120 for green, 60 for yellow and 0 for red, and ColourAsc runs
    // from the highest to the lowest. The two yellows tie and come reversed, x before y.
    const auto ascending = chartOf(ReportItemChartType::Pie, ReportItemResultOrder::ColourAsc, results());
    EXPECT_EQ(labelsOf(*ascending->orderedResults()), QStringList({ "blue", "green", "x", "y", "red", "i1", "i2" }));
    // The hues run the other way and the ties are mirrored, but the invalid colours still stay at
    // the end instead of moving to the front.
    const auto descending = chartOf(ReportItemChartType::Pie, ReportItemResultOrder::ColourDesc, results());
    EXPECT_EQ(labelsOf(*descending->orderedResults()), QStringList({ "red", "y", "x", "green", "blue", "i2", "i1" }));
}

TEST(ReportItemChart, PieDataCarriesColoursValueTextAndHoleRadii)
{
    // The three results cover the choice of a slice's colour: its own colour, else the highlight
    // colour, else red. The value text follows the slice: white on dark blue, black on yellow.
    auto dark = result("dark", 2, QColor(0, 0, 128));
    auto light = result("light", 3);
    light->highlightColor = QColor(Qt::yellow);
    auto plain = result("plain", 4);
    const auto chart = chartOf(ReportItemChartType::Pie, ReportItemResultOrder::Default, { dark, light, plain });
    const auto pie = chart->pieData();
    ASSERT_TRUE(pie);
    ASSERT_EQ(pie->slices.size(), 3u);
    EXPECT_EQ(pie->slices[0].valueTextColor, QColor(Qt::white));
    EXPECT_EQ(pie->slices[1].color, QColor(Qt::yellow));
    EXPECT_EQ(pie->slices[1].valueTextColor, QColor(Qt::black));
    EXPECT_EQ(pie->slices[2].color, QColor(Qt::red));
    EXPECT_FALSE(pie->formatter) << "the Number form keeps the library's numbers";
    chart->setValueFormatter(ReportValueFormatterType::Percentage);
    EXPECT_TRUE(chart->pieData()->formatter);

    struct Radii {
        double hole;
        double fraction;
        double circle;
    };
    // The radius is a percentage, so 50 gives a fraction of 0.5, with the transparent circle 0.05
    // further out at 0.55. There is no circle without a hole, nor at 95, where it would reach the
    // edge of the pie.
    for (const Radii& radii : { Radii { 0, 0, 0 }, Radii { 50, 0.5, 0.55 }, Radii { 95, 0.95, 0 } }) {
        auto options = chart->options();
        options.pieHoleRadius = radii.hole;
        chart->setOptions(options);
        EXPECT_DOUBLE_EQ(chart->pieHoleFraction(), radii.fraction);
        EXPECT_DOUBLE_EQ(chart->pieTransparentCircleFraction(), radii.circle);
    }
}

namespace {

// G: three highlights named G with the events L, L and H; S: two named S with L and R; all counted.
struct StackedMatch {
    // The timeline member is created before this body runs, so rows can be added to it here. The
    // third event "H" is placed last on purpose: the keys must be sorted by name, not by first
    // appearance.
    StackedMatch()
    {
        auto gRow = addRow(*timeline, "G", { { 0, 10 }, { 10, 20 }, { 20, 30 } });
        auto sRow = addRow(*timeline, "S", { { 40, 50 }, { 50, 60 } });
        const char* gEvents[] = { "L", "L", "H" };
        for (size_t index = 0; index < 3; ++index)
            gRow->highlights()[index]->addEvent(QString::fromLatin1(gEvents[index]));
        sRow->highlights()[0]->addEvent("L");
        sRow->highlights()[1]->addEvent("R");
        g = measured("G", gRow->highlights());
        s = measured("S", sRow->highlights());
    }
    // Makes a result that counts the given highlights, with their number as its value. It is
    // static, so that tests can measure rows of their own, and a template, so that it takes any
    // list with iterators; the highlights go into a new vector.
    template <typename List> static std::shared_ptr<VPResultData> measured(const char* label, const List& list)
    {
        auto data = result(QString::fromLatin1(label), static_cast<double>(list.size()));
        data->filter = VPEndPointFilterType::Count;
        data->highlights = Highlights(list.begin(), list.end());
        return data;
    }
    // The chart holds the same two results that are passed in. Both are shared pointers, so a test
    // can change g or s before the call and the change shows in the bars.
    ReportItemChart::BarData stacked() const
    {
        const auto chart = chartOf(ReportItemChartType::Bar, ReportItemResultOrder::Default, { g, s });
        return chart->stackedBarData({ g, s });
    }

    // Kept as a member so that the rows live as long as the results made from them, and so that
    // tests can add further rows.
    std::shared_ptr<Timeline> timeline = Timeline::create(nullptr);
    std::shared_ptr<VPResultData> g;
    std::shared_ptr<VPResultData> s;
};

} // namespace

TEST(ReportStackedBars, EventNamesShareTheKeysOfEveryBar)
{
    StackedMatch match;
    const auto bars = match.stacked();
    ASSERT_EQ(bars.sets.size(), 2u);
    EXPECT_EQ(bars.titles, QStringList({ "G", "S" }));
    // The keys are the sorted union over both bars, so a key means the same segment in each. G has
    // no R and S has no H; both get a 0 there instead of a shorter list.
    EXPECT_EQ(bars.sets[0].stackLabels, QStringList({ "H", "L", "R" }));
    EXPECT_EQ(bars.sets[0].values, std::vector<double>({ 1, 2, 0 }));
    EXPECT_EQ(bars.sets[1].values, std::vector<double>({ 0, 1, 1 }));
    // The place of the bar on the axis, counted from 0 in the order of the results.
    EXPECT_EQ(bars.sets[1].x, 1);
    ASSERT_EQ(bars.sets[0].highlights.size(), 3u);
    // The highlights are stored by segment, parallel to the labels: index 1 is "L", which two of
    // G's highlights carry.
    EXPECT_EQ(bars.sets[0].highlights[1]->size(), 2u);
}

TEST(ReportStackedBars, TwoHighlightNamesInOneResultSplitByHighlightName)
{
    StackedMatch match;
    auto renamed = addRow(*match.timeline, "A", { { 70, 80 } });
    // A copy of the list is changed and then put back. Replacing the third highlight leaves two
    // named G and one named A, still three in all.
    auto highlights = *match.g->highlights;
    highlights[2] = renamed->highlights()[0];
    match.g->highlights = highlights;
    const auto bars = match.stacked();
    // With two names in one result the split goes by highlight name and the events no longer
    // matter. The keys are then each bar's own: S gets the single key "S" and no zeros for A and
    // G.
    EXPECT_EQ(bars.sets[0].stackLabels, QStringList({ "A", "G" }));
    EXPECT_EQ(bars.sets[0].values, std::vector<double>({ 1, 2 }));
    EXPECT_EQ(bars.sets[1].stackLabels, QStringList({ "S" }));
    EXPECT_EQ(bars.sets[1].values, std::vector<double>({ 2 }));
}

TEST(ReportStackedBars, SharesKeysAndShades)
{
    StackedMatch match;
    // One of four highlights, 10 s of 40 s, has the event "b"; the keys sort in plain string order.
    auto row = addRow(*match.timeline, "P", { { 0, 10 }, { 10, 20 }, { 20, 30 }, { 30, 40 } });
    row->highlights()[0]->addEvent("b");
    row->highlights()[0]->addEvent("b");
    // "B" and "b" are different events. In plain string order capitals come before small letters,
    // hence B, a, b.
    row->highlights()[1]->addEvent("B");
    row->highlights()[2]->addEvent("a");
    auto share = StackedMatch::measured("P", row->highlights());
    share->color = QColor(Qt::red);
    const auto chart = chartOf(ReportItemChartType::Bar, ReportItemResultOrder::Default, { share });
    // The results are shared, so changing the filter here also changes what the chart holds. Each
    // event is on one of four highlights, which makes 25 percent; the fourth has no event and
    // counts only in the total, so the segments add up to 75.
    share->filter = VPEndPointFilterType::CountPercentage;
    auto bars = chart->stackedBarData({ share });
    EXPECT_EQ(bars.sets[0].stackLabels, QStringList({ "B", "a", "b" }));
    EXPECT_EQ(bars.sets[0].values, std::vector<double>({ 25, 25, 25 })) << "two events of one name count once";
    share->filter = VPEndPointFilterType::DurationPercentage;
    // Index 2 is "b": its highlight lasts 10 s of the 40 s in all, again 25 percent.
    EXPECT_DOUBLE_EQ(chart->stackedBarData({ share }).sets[0].values[2], 25);

    const auto& colors = bars.sets[0].colors;
    ASSERT_EQ(colors.size(), 3u);
    // The first segment has the result's own colour and each further one is darker by half of an
    // equal share. With three segments red falls from 1 to about 0.833 and 0.667, while green
    // stays 0, so the hue is kept.
    EXPECT_EQ(colors[0], QColor(Qt::red));
    EXPECT_NEAR(colors[1].redF(), 1 - 0.5 / 3, 1e-3);
    EXPECT_NEAR(colors[2].redF(), 1 - 1.0 / 3, 1e-3);
    EXPECT_EQ(colors[2].greenF(), 0);

    // Highlights lasting 0 s give 0, not NaN.
    auto instants = addRow(*match.timeline, "Q", { { 5, 5 } });
    instants->highlights()[0]->addEvent("b");
    auto empty = StackedMatch::measured("Q", instants->highlights());
    empty->filter = VPEndPointFilterType::DurationPercentage;
    EXPECT_EQ(chart->stackedBarData({ empty }).sets[0].values, std::vector<double>({ 0 }));
}

TEST(ReportChartView, PieSeriesHoldsSlicesAndTheirHighlights)
{
    StackedMatch match;
    match.g->color = QColor(0, 0, 128);
    const auto chart = chartOf(ReportItemChartType::Pie, ReportItemResultOrder::Default, { match.g, match.s });
    // Declared after the chart; the views are shown inside this widget, and it is passed to each
    // update so that the view in use can be placed in it.
    QWidget host;
    auto* view = ReportChartView::update(*chart, &host);
    ASSERT_EQ(view->chart()->series().size(), 2) << "the slices and the ring around the hole";
    auto* pie = qobject_cast<QPieSeries*>(view->chart()->series().front());
    ASSERT_NE(pie, nullptr);
    ASSERT_EQ(pie->count(), 2);
    EXPECT_EQ(pie->slices()[0]->value(), 3);
    EXPECT_EQ(pie->slices()[0]->color(), QColor(0, 0, 128));
    EXPECT_EQ(pie->slices()[0]->labelColor(), QColor(Qt::white));
    EXPECT_EQ(pie->slices()[1]->color(), QColor(Qt::red));
    // The option counts from three o'clock and Qt from twelve, a quarter turn apart: 270 plus 90
    // is a full turn, which is 0.
    EXPECT_DOUBLE_EQ(pie->pieStartAngle(), 0) << "270 starts at twelve o'clock";
    EXPECT_DOUBLE_EQ(pie->pieEndAngle(), 360);
    // Qt measures the hole against the plot area, like the pie itself, and not against the pie.
    // The hole fraction therefore has to be multiplied by the pie's size.
    EXPECT_DOUBLE_EQ(pie->holeSize(), pie->pieSize() * 0.5);
    // Asked for the pie alone, so the ring around the hole adds no markers to the count.
    const auto markers = view->chart()->legend()->markers(pie);
    ASSERT_EQ(markers.size(), 2);
    EXPECT_EQ(markers[1]->label(), "S");
    // For a pie the last number is the slice, here S with its two highlights.
    EXPECT_EQ(view->highlightsAt(pie, 0, 1)->size(), 2u);
    EXPECT_TRUE(view->highlightsOnTap());

    // Bar, then Pie again: the pie view comes back, the bar view leaves the host.
    chart->setChartType(ReportItemChartType::Bar);
    // The chart keeps one view per type, so a change of type swaps the view in the host rather
    // than rebuilding one view.
    auto* bars = ReportChartView::update(*chart, &host);
    EXPECT_NE(bars, view);
    chart->setChartType(ReportItemChartType::Pie);
    EXPECT_EQ(ReportChartView::update(*chart, &host), view);
    // Leaving the host does not delete the view. The chart still holds it and can show it again.
    EXPECT_EQ(bars->parentWidget(), nullptr);
    EXPECT_EQ(chart->view(ReportItemChartType::Bar), bars);

    chart->setVpEndPointData(std::nullopt);
    ReportChartView::update(*chart, &host);
    EXPECT_TRUE(view->showsNoData());
    EXPECT_EQ(view->noDataText(), "No data available");
}

TEST(ReportChartView, BarSeriesHoldOneSetPerResultAtItsPosition)
{
    StackedMatch match;
    // S has no colour of its own, so its bar takes the highlight colour.
    match.s->highlightColor = QColor(Qt::green);
    const auto chart = chartOf(ReportItemChartType::Bar, ReportItemResultOrder::Default, { match.g, match.s });
    QWidget host;
    auto* view = ReportChartView::update(*chart, &host);
    // value(0) gives null for an empty list, so a chart without series fails at the check below
    // instead of reading past the end.
    auto* series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    ASSERT_EQ(series->count(), 2);
    EXPECT_EQ(series->barSets()[0]->label(), "G");
    // A set has a value for each position, with 0 everywhere but at its own: G is 3, 0 and S is 0,
    // 2. This is also why no highlights are found for S at position 0.
    EXPECT_EQ(series->barSets()[1]->at(0), 0);
    EXPECT_EQ(series->barSets()[1]->at(1), 2);
    EXPECT_EQ(series->barSets()[1]->color(), QColor(Qt::green));
    EXPECT_EQ(view->highlightsAt(series, 1, 1)->size(), 2u);
    EXPECT_FALSE(view->highlightsAt(series, 1, 0));
    EXPECT_TRUE(series->isLabelsVisible()) << "the library's own numbers";

    // Another value form: each bar's value reads as that form says, in place of the library's numbers.
    chart->setValueFormatter(ReportValueFormatterType::Percentage);
    view = ReportChartView::update(*chart, &host);
    // The series is fetched again after each update, because a change of the chart builds new ones
    // and the old pointer may no longer be valid.
    series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    EXPECT_FALSE(series->isLabelsVisible());
    QStringList texts;
    // The formatted values are text items directly below the chart. Hidden ones are skipped, so
    // only what a user would see is compared, in the order of the bars.
    for (QGraphicsItem* child : view->chart()->childItems()) {
        if (auto* text = dynamic_cast<QGraphicsSimpleTextItem*>(child); text && text->isVisible())
            texts << text->text();
    }
    const QStringList formatted { ReportValueFormatter(ReportValueFormatterType::Percentage, match.g->filter).string(3),
        ReportValueFormatter(ReportValueFormatterType::Percentage, match.s->filter).string(2) };
    EXPECT_EQ(texts, formatted);
    chart->setValueFormatter(ReportValueFormatterType::Number);

    auto options = chart->options();
    options.barStacked = true;
    chart->setOptions(options);
    view = ReportChartView::update(*chart, &host);
    series = qobject_cast<QAbstractBarSeries*>(view->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    // The sets run bar by bar, and within a bar in the order H, L, R. Set 1 is therefore L of G,
    // with 2 at position 0, and set 4 is L of S, with 1 at position 1.
    ASSERT_EQ(series->count(), 6) << "three keys for each of two bars";
    EXPECT_EQ(series->barSets()[1]->label(), "L");
    EXPECT_EQ(series->barSets()[1]->at(0), 2);
    EXPECT_EQ(series->barSets()[4]->at(1), 1);
    EXPECT_EQ(view->highlightsAt(series, 1, 0)->size(), 2u);
}

TEST(ReportChartView, SeriesAndPictureAreKeptUntilTheResultOrTheItemChanges)
{
    auto chart = chartOf(ReportItemChartType::Bar, ReportItemResultOrder::Default, { result("G", 3, QColor(Qt::red)) });
    chart->setPosition(QPointF(0, 0));
    chart->setSize(QSizeF(200, 150));
    // The chart belongs to a report here, because one of the changes below reaches it only through
    // the report.
    const auto report = Report::create(nullptr);
    report->appendItem(chart);
    QWidget host;
    auto* view = ReportChartView::update(*chart, &host);
    const quint64 built = view->buildCount();
    QAbstractSeries* series = view->chart()->series().value(0);
    // The cache key identifies one stored image. Equal keys prove that the picture was kept, which
    // a comparison of pixels could not tell from one rendered again.
    const qint64 picture = view->picture(1).cacheKey();
    EXPECT_EQ(ReportChartView::update(*chart, &host), view);
    EXPECT_EQ(view->buildCount(), built) << "nothing changed: the same series";
    EXPECT_EQ(view->chart()->series().value(0), series);
    EXPECT_EQ(view->picture(1).cacheKey(), picture) << "and the same picture";
    EXPECT_EQ(view->picture(2).size(), QSize(400, 300)) << "another pixel ratio renders again";

    // Each of these builds the series again and renders a new picture: a new result (even of the same values),
    // an option, the value form, the order, the type and back, the size, and any change the report tells.
    const std::pair<const char*, std::function<void()>> changes[] = {
        { "result", [&] { chartResults(*chart, { result("G", 3, QColor(Qt::red)) }); } },
        { "option",
            [&] {
                auto options = chart->options();
                options.showLegend = false;
                chart->setOptions(options);
            } },
        { "value form", [&] { chart->setValueFormatter(ReportValueFormatterType::Percentage); } },
        { "order", [&] { chart->setResultOrder(ReportItemResultOrder::NameDesc); } },
        { "size", [&] { chart->setSize(QSizeF(220, 150)); } },
        { "report", [&] { report->setVariable(QStringLiteral("Team"), QStringLiteral("Home")); } },
    };
    // The changes build on one another, so the numbers are read anew before each. The count must
    // rise by exactly one: a change that is missed and one that builds twice both fail.
    for (const auto& [name, change] : changes) {
        const quint64 before = view->buildCount();
        const qint64 shown = view->picture(1).cacheKey();
        change();
        EXPECT_EQ(ReportChartView::update(*chart, &host), view) << name;
        EXPECT_EQ(view->buildCount(), before + 1) << name;
        EXPECT_NE(view->picture(1).cacheKey(), shown) << name;
        // At a pixel ratio of 1 the picture is as large as the view, which after the "size" step
        // is 220 x 150.
        EXPECT_EQ(view->picture(1).size(), view->size()) << name;
    }
    chart->setChartType(ReportItemChartType::Pie);
    auto* pie = ReportChartView::update(*chart, &host);
    chart->setChartType(ReportItemChartType::Bar);
    // Read before the bar view is used again. The pie was built in a view of its own, so the bar
    // view's count must not have moved.
    const quint64 before = view->buildCount();
    EXPECT_EQ(ReportChartView::update(*chart, &host), view);
    EXPECT_EQ(view->buildCount(), before) << "the bar view was built from what it shows still";
    EXPECT_NE(pie, view);
}

TEST(ReportChartView, HugeFramesKeepNoPictureAndAreRenderedIntoThePainter)
{
    auto chart = chartOf(ReportItemChartType::Pie, ReportItemResultOrder::Default, { result("G", 3, QColor(Qt::red)) });
    chart->setPosition(QPointF(0, 0));
    chart->setSize(QSizeF(5000, 5000));
    QWidget host;
    auto* view = ReportChartView::update(*chart, &host);
    EXPECT_TRUE(view->picture(1).isNull()) << "no picture of 25 million pixels";
    // The whole frame of 5000 points is scaled down to these 64 pixels, so the test needs little
    // memory although the chart is huge.
    QImage page(64, 64, QImage::Format_ARGB32_Premultiplied);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.scale(64 / 5000.0, 64 / 5000.0);
    view->drawPicture(painter, QRectF(0, 0, 5000, 5000));
    // Painting has to end before the pixels of the page are read.
    painter.end();
    int red = 0;
    for (int y = 0; y < page.height(); ++y) {
        // White fails the test for green and soft edges mostly do too, so this counts pixels that
        // are clearly the slice's red, out of 4096 in all.
        for (int x = 0; x < page.width(); ++x)
            red += page.pixelColor(x, y).red() > 200 && page.pixelColor(x, y).green() < 60 ? 1 : 0;
    }
    EXPECT_GT(red, 300) << "the pie, rendered into the page";

    // Back at a modest size the same chart gets a picture again: 300 x 200 at a ratio of 2 makes
    // 600 x 400.
    chart->setSize(QSizeF(300, 200));
    view = ReportChartView::update(*chart, &host);
    EXPECT_EQ(view->picture(2).size(), QSize(600, 400));
}

TEST(ReportChartView, ATappedSliceIsDrawnPulledOut)
{
    auto chart = chartOf(ReportItemChartType::Pie, ReportItemResultOrder::Default,
        { result("G", 3, QColor(Qt::red)), result("S", 1, QColor(Qt::blue)) });
    chart->setPosition(QPointF(0, 0));
    chart->setSize(QSizeF(200, 200));
    QWidget host;
    auto* view = ReportChartView::update(*chart, &host);
    // Held as a value of its own, so rendering a new picture later does not change it.
    const QImage before = view->picture(1);
    auto* pie = qobject_cast<QPieSeries*>(view->chart()->series().value(0));
    ASSERT_NE(pie, nullptr);
    // The slice's signal is sent directly, which tests the reaction to a tap without having to
    // find the slice's place on the screen.
    emit pie->slices()[0]->clicked();
    EXPECT_TRUE(pie->slices()[0]->isExploded());
    const QImage after = view->picture(1);
    // Images compare by their pixels, so this asks for a visible difference, not just for a new
    // image.
    EXPECT_NE(after, before) << "the picture shows the slice as it is now";
    // The tap leads to one new rendering, and the next request gets that same image back.
    EXPECT_EQ(view->picture(1).cacheKey(), after.cacheKey());
}
