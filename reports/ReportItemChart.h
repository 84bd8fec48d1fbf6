#pragma once

#include "reports/ReportItem.h"
#include "reports/ReportItemChartType.h"

// An item that shows its results as a pie or bar chart, with its legend, value-label, bar and pie options. Its
// chart views belong to the canvas that draws it. A stored chart whose "chartType" names no type is refused;
// the other keys fall back to false, the default order and the default sizes and angles.
class ReportItemChart : public ReportItem {
public:
    // A new chart of the type with the default options and graph (a timeline and a text end point).
    static std::shared_ptr<ReportItemChart> create(ReportItemChartType chartType);
    static std::shared_ptr<ReportItemChart> fromDictionary(const QJsonObject& dictionary);

    ReportItemChart(Construction construction, ReportItemChartType chartType);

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
    };
    const Options& options() const { return m_options; }
    void setOptions(const Options& options) { m_options = options; }

private:
    ReportItemChartType m_chartType;
    ReportItemResultOrder m_resultOrder = ReportItemResultOrder::Default;
    Options m_options;
};
