#pragma once

#include "reports/ReportItem.h"
#include "reports/ReportItemChartType.h"
#include "reports/ReportValueFormatter.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include <array>

// An item that shows its results as a pie or bar chart, with its legend, value-label, bar and pie options. Its
// chart views (made by the canvas that draws it) belong to the item and are kept across changes of the type. A stored
// chart whose "chartType" names no type is refused; the other keys fall back to false, the default order and the
// default sizes and angles.
class ReportItemChart : public ReportItem {
public:
    // A new chart of the type with the default options and graph (a timeline and a text end point).
    static std::shared_ptr<ReportItemChart> create(ReportItemChartType chartType);
    static std::shared_ptr<ReportItemChart> fromDictionary(const QJsonObject& dictionary);

    ReportItemChart(Construction construction, ReportItemChartType chartType);
    ~ReportItemChart() override;

    QJsonObject dictionary() const override;

    ReportItemChartType chartType() const { return m_chartType; }
    void setChartType(ReportItemChartType type) { m_chartType = type; }
    ReportItemResultOrder resultOrder() const { return m_resultOrder; }
    void setResultOrder(ReportItemResultOrder order) { m_resultOrder = order; }

    struct Options {
        bool showLegend = true;
        bool showValueLabels = true;
        double legendFontSize = 10;
        double valueFontSize = 10;
        double titlesFontSize = 10;
        bool barAlwaysStartAt0 = true;
        bool barShowGrid = true;
        bool barShowAxis = true;
        bool barStacked = false;
        bool barShowTitles = true;
        bool barInverted = false;
        double pieHoleRadius = 50;
        double pieStartAngle = 270;
        double pieMaxAngle = 360;
        bool operator==(const Options&) const = default;
    };
    const Options& options() const { return m_options; }
    void setOptions(const Options& options) { m_options = options; }

    // The chart view of each type, once a canvas made it; deleted with the item.
    QObject* view(ReportItemChartType type) const { return m_views[static_cast<size_t>(type)].data(); }
    void setView(ReportItemChartType type, QObject* view);
    // Hides every chart view the item has (the item left its report); the next drawing shows the current one again.
    void hideViews();

    // --- what the chart shows (ReportChartData.cpp)
    using Results = std::vector<std::shared_ptr<VPResultData>>;
    // The first result group in the item's order, empty labels replaced by their chart text; none without
    // end-point data. Horizontal bars come reversed, so that the first result is drawn at the top.
    std::optional<Results> orderedResults();

    struct Slice {
        double value = 0;
        QString label;
        QColor color;
        // White on dark slices, black on light ones.
        QColor valueTextColor;
        std::optional<std::vector<std::shared_ptr<HighlightProtocol>>> highlights;
    };
    struct PieData {
        std::vector<Slice> slices;
        // None: the chart library's own number form.
        std::optional<ReportValueFormatter> formatter;
    };
    // None without end-point data.
    std::optional<PieData> pieData();
    // Fractions of the pie's radius: the hole, and the ring drawn around it (0: none).
    double pieHoleFraction() const;
    double pieTransparentCircleFraction() const;

    // One bar at index position x: one value per segment (one for unstacked bars), the highlights of each.
    struct BarSet {
        int x = 0;
        QString label;
        std::vector<double> values;
        std::vector<QColor> colors;
        QStringList stackLabels;
        std::vector<std::optional<std::vector<std::shared_ptr<HighlightProtocol>>>> highlights;
        std::optional<ReportValueFormatter> formatter;
    };
    struct BarData {
        std::vector<BarSet> sets;
        // The index-axis title of each position.
        QStringList titles;
    };
    // None without end-point data; stacked when barStacked.
    std::optional<BarData> barChartData();
    // The segments of each bar: by highlight names when a result holds two or more, else by the event names.
    BarData stackedBarData(const Results& results) const;

private:
    ReportItemChartType m_chartType;
    ReportItemResultOrder m_resultOrder = ReportItemResultOrder::Default;
    Options m_options;
    std::array<QPointer<QObject>, 3> m_views;
};

// The colour a result is charted in: its own, else its highlights', else red.
QColor chartColor(const VPResultData& result);
